// SPDX-License-Identifier: GPL-2.0-or-later
// The web page around the game: one run of the game at a time (the module made by tcgame.js), its
// picture on the canvas, the keyboard, touch controls and game controllers as the game's scan codes,
// the speaker through an AudioWorklet, the player's own data files and settings, the page's layout
// for every screen, and the service worker that lets the game start offline.
// window.tcgame offers the page's state to the page test (web/test/), to the page's own extensions
// (key handlers, the page's lifecycle) and to curious players.
'use strict';

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const MAX_DATA_FILE_BYTES = 16 * 1024 * 1024;  // far above any data file of the game
  const TRACE_LINES_KEPT = 20000;
  const LOG_LINES_KEPT = 200;

  const params = new URLSearchParams(location.search);
  const $ = function (id) { return document.getElementById(id); };
  const canvas = $('screen');
  const stage = $('stage');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);

  // --- Messages and the log -----------------------------------------------------------------------

  const messages = [];
  function say(text, kind) {
    messages.push({ text: text, kind: kind || 'note' });
    logLine(text);
    const item = document.createElement('li');
    item.className = kind || 'note';
    item.textContent = text;
    const close = document.createElement('button');
    close.textContent = '\u00d7';
    close.title = 'Dismiss';
    close.addEventListener('click', function () { item.remove(); canvas.focus(); });
    item.appendChild(close);
    $('messages').appendChild(item);
    // Notes fade by themselves; what went wrong stays until dismissed.
    if (kind !== 'error') setTimeout(function () { item.remove(); }, 8000);
  }

  // The game's console lines and the page's notes, newest last.
  const logLines = [];
  function logLine(text) {
    logLines.push(text);
    const list = $('log-lines');
    const item = document.createElement('li');
    item.textContent = text;
    list.appendChild(item);
    while (list.childElementCount > LOG_LINES_KEPT) list.firstElementChild.remove();
    if (logLines.length > LOG_LINES_KEPT) logLines.splice(0, logLines.length - LOG_LINES_KEPT);
    list.scrollTop = list.scrollHeight;
  }

  // --- Settings, kept in the browser --------------------------------------------------------------

  // The game's seven keys, by the desktop's names, in the page's words.
  const GAME_KEYS = ['up', 'down', 'left', 'right', 'fire', 'pause', 'quit'];
  const GAME_KEY_WORDS = ['Steer up', 'Steer down', 'Steer left', 'Steer right', 'Fire',
    'Pause, start a game', 'Quit, resume from the pause'];
  // The desktop's default bindings, by SDL's key names.
  const DEFAULT_KEYS = {
    up: ['Up', 'Keypad 8'], down: ['Down', 'Keypad 2'], left: ['Left', 'Keypad 4'],
    right: ['Right', 'Keypad 6'], fire: ['Space'], pause: ['Return', 'Keypad Enter'], quit: ['Escape'],
  };
  const FILTERS = ['sharp', 'nearest', 'smooth'];
  const TOUCH_MODES = ['auto', 'on', 'off'];
  const SETTINGS_KEY = 'tcgame.settings';

  function defaultSettings() {
    const keys = {};
    for (const k of GAME_KEYS) keys[k] = DEFAULT_KEYS[k].slice();
    return { volume: 100, filter: 'nearest', touch: 'auto', keys: keys };
  }

  // What the browser kept, each value checked; anything unusable falls back to its default.
  function loadSettings() {
    const s = defaultSettings();
    let kept = null;
    try {
      kept = JSON.parse(localStorage.getItem(SETTINGS_KEY) || 'null');
      const oldVolume = localStorage.getItem('tcgame.volume');  // the loudness of earlier pages
      if (!kept && oldVolume !== null) kept = { volume: Number(oldVolume) };
    } catch (e) { /* nothing kept, or not readable */ }
    if (!kept || typeof kept !== 'object') return s;
    if (Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100) s.volume = kept.volume;
    if (FILTERS.indexOf(kept.filter) >= 0) s.filter = kept.filter;
    if (TOUCH_MODES.indexOf(kept.touch) >= 0) s.touch = kept.touch;
    if (kept.keys && typeof kept.keys === 'object') {
      for (const k of GAME_KEYS) {
        const list = kept.keys[k];
        if (Array.isArray(list)) s.keys[k] = list.filter(bindableName).slice(0, MAX_KEYS_PER_GAME_KEY);
      }
    }
    return s;
  }

  function saveSettings() {
    try { localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings)); } catch (e) { /* not kept */ }
  }

  // --- Picture ----------------------------------------------------------------------------------

  // The game's pictures are drawn at the display's next frame, and only when the game showed a
  // changed one. "sharp" draws each pixel as an even block on a canvas a whole multiple of the
  // picture's size, which the browser then scales smoothly by the little that is left, so no block
  // is wider than its neighbour; "nearest" and "smooth" leave the scaling to the browser.
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d', { alpha: false });

  const picture = {
    retrace: -1,        // the latest retrace the game showed
    first: null,        // the first picture that was not all black: {retrace, time, rgba}
    aspect: 4 / 3,      // of the picture on the page
    opened: null,       // when the run's graphics started: {retrace, time}
    filter: 'sharp',
    blocks: 1,          // sharp: the canvas is this many times the picture's size
    pending: false,     // a changed picture waits for the next frame
    frameRequest: 0,
    drawn: 0,           // pictures drawn onto the canvas
    changed: 0,         // changed pictures the game showed
    unchangedRun: 0,    // retraces since the last changed picture
  };

  function allBlack(rgba) {
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return false;
    }
    return true;
  }

  function present(rgba, retrace) {
    picture.retrace = retrace;
    if (rgba === null) { picture.unchangedRun += 1; return; }
    picture.unchangedRun = 0;
    picture.changed += 1;
    image.data.set(rgba);
    if (!picture.pending) {
      picture.pending = true;
      picture.frameRequest = requestAnimationFrame(drawPicture);
    }
    if (picture.first === null && !allBlack(rgba)) {
      picture.first = { retrace: retrace, time: performance.now(), rgba: new Uint8Array(rgba) };
    }
  }

  // The canvas that holds the picture at its own size, 320 x 200.
  function pictureCanvas() { return picture.blocks > 1 ? source : canvas; }

  function drawPicture() {
    picture.pending = false;
    picture.frameRequest = 0;
    if (picture.blocks > 1) {
      sourceContext.putImageData(image, 0, 0);
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
    } else {
      context.putImageData(image, 0, 0);
    }
    picture.drawn += 1;
  }

  // Draws a waiting picture now (for a screenshot, or the test's look at the canvas).
  function flushPicture() {
    if (!picture.pending) return;
    cancelAnimationFrame(picture.frameRequest);
    drawPicture();
  }

  function setFilter(filter) {
    picture.filter = FILTERS.indexOf(filter) >= 0 ? filter : 'sharp';
    canvas.classList.toggle('smooth', picture.filter !== 'nearest');
    layout();
  }

  // The canvas's own size for the filter at this size on the screen.
  function sizeCanvas(cssWidth, cssHeight) {
    const ratio = window.devicePixelRatio || 1;
    const blocks = picture.filter === 'sharp' ?
      Math.max(1, Math.min(4, Math.ceil(Math.max(cssWidth * ratio / WIDTH, cssHeight * ratio / HEIGHT) - 0.01))) : 1;
    canvas.classList.toggle('smooth', picture.filter === 'smooth' || blocks > 1);
    if (blocks === picture.blocks) return;
    flushPicture();
    const was = pictureCanvas();
    if (blocks > 1 && was === canvas) sourceContext.drawImage(canvas, 0, 0);
    picture.blocks = blocks;
    canvas.width = WIDTH * blocks;
    canvas.height = HEIGHT * blocks;
    if (blocks > 1) {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
    } else {
      context.drawImage(source, 0, 0);
    }
  }

  // --- Layout -----------------------------------------------------------------------------------

  // Landscape: the picture as tall as the screen (letterboxed), the touch controls beside it and
  // the header folded away while playing (and on touch screens, where Menu offers what it holds).
  // Portrait: the picture as wide as the screen, the touch controls and the help under it.
  const TOUCH_ROW = 170;      // portrait: the height the touch controls take under the picture
  const INFO_WIDTH = 170;     // landscape: the letterbox holds the help from this width on
  const view = { touchSeen: false, playing: false, headerShown: false };

  function touchScreen() {
    return view.touchSeen || navigator.maxTouchPoints > 0 ||
      (window.matchMedia && matchMedia('(any-pointer: coarse)').matches);
  }
  function touchShown() {
    return settings.touch === 'on' || (settings.touch === 'auto' && touchScreen());
  }

  function layout() {
    const body = document.body;
    const landscape = innerWidth >= innerHeight;
    const touch = touchShown();
    body.classList.toggle('landscape', landscape);
    body.classList.toggle('portrait', !landscape);
    body.classList.toggle('touch', touch);
    body.classList.toggle('folded', landscape && (touch || view.playing));
    body.classList.toggle('header-shown', view.headerShown);
    const w = stage.clientWidth, h = stage.clientHeight;
    let cw = w, ch = Math.floor(w / picture.aspect);
    const room = landscape ? h : h - (touch ? TOUCH_ROW : 0);
    if (ch > room) { ch = Math.max(0, room); cw = Math.floor(ch * picture.aspect); }
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    sizeCanvas(cw, ch);
    const side = Math.floor((w - cw) / 2);
    // Landscape centres the picture in the stage (portrait's column does it there).
    const box = $('screen-box').style;
    box.left = landscape ? side + 'px' : '';
    box.top = landscape ? Math.floor((h - ch) / 2) + 'px' : '';
    const info = $('info');
    info.style.width = landscape ? side + 'px' : '';
    body.classList.toggle('no-room', landscape && side < INFO_WIDTH);
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  document.addEventListener('fullscreenchange', layout);

  // The game has the player's hands: the header folds away (in landscape) until the run ends.
  function setPlaying(on) {
    if (view.playing === on) return;
    view.playing = on;
    if (on) view.headerShown = false;
    layout();
  }
  function showHeader(on) {
    if (view.headerShown === on) return;
    view.headerShown = on;
    document.body.classList.toggle('header-shown', on);
  }
  // A folded header comes back while the pointer is at the top of the page, or when asked.
  window.addEventListener('mousemove', function (e) {
    if (!document.body.classList.contains('folded')) return;
    const header = document.querySelector('header');
    if (e.clientY <= 4) showHeader(true);
    else if (view.headerShown && e.clientY > header.offsetHeight + 24) showHeader(false);
  });
  document.querySelector('header').addEventListener('focusin', function () { showHeader(true); });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        // Phones may turn the game to landscape while it fills the screen.
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }, function (e) {
        say('Full screen is not available here: ' + e.message, 'note');
      });
    }
    canvas.focus();
  }

  // --- Screenshots --------------------------------------------------------------------------------

  // The picture as a PNG download at 4:3 (each pixel 5 x 6, 1600 x 1200), or at square pixels when
  // the page shows those (1600 x 1000).
  let screenshots = 0;
  function screenshot() {
    flushPicture();
    const out = document.createElement('canvas');
    out.width = WIDTH * 5;
    out.height = picture.aspect === 4 / 3 ? HEIGHT * 6 : HEIGHT * 5;
    const c = out.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    c.drawImage(pictureCanvas(), 0, 0, WIDTH, HEIGHT, 0, 0, out.width, out.height);
    const now = new Date();
    const two = function (n) { return String(n).padStart(2, '0'); };
    const name = 'tcgame-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
      two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
    out.toBlob(function (blob) {
      if (!blob) { say('The screenshot could not be made.', 'error'); return; }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
      screenshots += 1;
      logLine('screenshot ' + name);
    }, 'image/png');
  }

  // --- The game's keys ----------------------------------------------------------------------------

  // Set 1 make codes by KeyboardEvent.code, as the window sends them; 0x100 marks the E0h prefix.
  const E0 = 0x100;
  const SCAN_CODES = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C,
    Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1A,
    BracketRight: 0x1B, Enter: 0x1C, ControlLeft: 0x1D, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20,
    KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27,
    Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2A, Backslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D,
    KeyC: 0x2E, KeyV: 0x2F, KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34,
    Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39,
    CapsLock: 0x3A, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41,
    F8: 0x42, F9: 0x43, F10: 0x44, NumLock: 0x45, ScrollLock: 0x46, Numpad7: 0x47, Numpad8: 0x48,
    Numpad9: 0x49, NumpadSubtract: 0x4A, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    NumpadAdd: 0x4E, Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52,
    NumpadDecimal: 0x53, IntlBackslash: 0x56, F11: 0x57,
    ControlRight: E0 | 0x1D, AltRight: E0 | 0x38, MetaLeft: E0 | 0x5B, MetaRight: E0 | 0x5C,
    ContextMenu: E0 | 0x5D, NumpadEnter: E0 | 0x1C, NumpadDivide: E0 | 0x35,
    Home: E0 | 0x47, ArrowUp: E0 | 0x48, PageUp: E0 | 0x49, ArrowLeft: E0 | 0x4B,
    ArrowRight: E0 | 0x4D, End: E0 | 0x4F, ArrowDown: E0 | 0x50, PageDown: E0 | 0x51,
    Insert: E0 | 0x52, Delete: E0 | 0x53,
  };
  // What each game key sends: the codes of its own key (the grey arrows, Space, Enter, Esc).
  const GAME_CODES = [E0 | 0x48, E0 | 0x50, E0 | 0x4B, E0 | 0x4D, 0x39, 0x1C, 0x01];
  const [UP, DOWN, LEFT, RIGHT, FIRE, PAUSE, QUIT] = [0, 1, 2, 3, 4, 5, 6];

  const input = { queue: [], holders: [0, 0, 0, 0, 0, 0, 0] };

  function send(code, pressed) {
    if (code & E0) input.queue.push(0xE0);
    input.queue.push(pressed ? code & 0xFF : (code & 0xFF) | 0x80);
    wakeForInput();
  }

  // One more or one fewer holder (a key, a touch control, a controller) of game key k: the make
  // code goes out when the first takes hold, the break code when the last lets go.
  function hold(k, on) {
    if (on) {
      input.holders[k] += 1;
      if (input.holders[k] === 1) send(GAME_CODES[k], true);
      if (run.state === 'running') setPlaying(true);
    } else if (input.holders[k] > 0) {
      input.holders[k] -= 1;
      if (input.holders[k] === 0) send(GAME_CODES[k], false);
    }
  }

  // A press and release, long enough for the game, which looks at its keys once a frame.
  function tap(k) {
    hold(k, true);
    setTimeout(function () { hold(k, false); }, SHORTEST_TAP_MS * 2);
  }

  // --- The keyboard -----------------------------------------------------------------------------

  // SDL's names of the keys that name no character, by KeyboardEvent.code.
  const KEY_NAMES = {
    Escape: 'Escape', Enter: 'Return', NumpadEnter: 'Keypad Enter', Space: 'Space', Tab: 'Tab',
    Backspace: 'Backspace', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    Insert: 'Insert', Delete: 'Delete', Home: 'Home', End: 'End', PageUp: 'PageUp', PageDown: 'PageDown',
    ShiftLeft: 'Left Shift', ShiftRight: 'Right Shift', ControlLeft: 'Left Ctrl', ControlRight: 'Right Ctrl',
    AltLeft: 'Left Alt', AltRight: 'Right Alt', MetaLeft: 'Left GUI', MetaRight: 'Right GUI',
    ContextMenu: 'Application', CapsLock: 'CapsLock', NumLock: 'Numlock', ScrollLock: 'ScrollLock',
    PrintScreen: 'PrintScreen', Pause: 'Pause', NumpadDecimal: 'Keypad .', NumpadAdd: 'Keypad +',
    NumpadSubtract: 'Keypad -', NumpadMultiply: 'Keypad *', NumpadDivide: 'Keypad /',
  };
  for (let i = 0; i <= 9; ++i) KEY_NAMES['Numpad' + i] = 'Keypad ' + i;
  for (let i = 1; i <= 12; ++i) KEY_NAMES['F' + i] = 'F' + i;
  // The characters of the other keys on a US layout, for when the layout's own is not at hand.
  const US_CHARACTERS = {
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';',
    Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/', IntlBackslash: '<',
  };
  const MAX_KEYS_PER_GAME_KEY = 4;
  const SCREENSHOT_KEY = 'F12';

  // The key's name as the desktop's settings give it: what the key means in the keyboard's layout
  // (the key marked Z on AZERTY is "Z"), by SDL's names.
  function keyName(event) {
    const code = event.code;
    if (KEY_NAMES[code]) return KEY_NAMES[code];
    const ch = event.key && event.key.length === 1 && !event.shiftKey && !event.altKey ? event.key : '';
    if (/^Key[A-Z]$/.test(code)) return /^[a-z]$/i.test(ch) ? ch.toUpperCase() : code.slice(3);
    if (/^Digit\d$/.test(code)) return code.slice(5);
    if (ch && ch !== ' ') return ch.toUpperCase();
    return US_CHARACTERS[code] || '';
  }

  const NAMES_KNOWN = new Set(Object.values(KEY_NAMES).map(function (n) { return n.toLowerCase(); }));
  // A name a game key may be bound to: a named key or one character, and not the screenshot key.
  function bindableName(name) {
    if (typeof name !== 'string' || name.toLowerCase() === SCREENSHOT_KEY.toLowerCase()) return false;
    if (window.tcgameStates && window.tcgameStates.keyNames.includes(name)) return false;  // the host's
    return NAMES_KNOWN.has(name.toLowerCase()) || [...name].length === 1;
  }

  // The game keys a key stands for, as bits.
  function gameKeysOf(name) {
    const lower = name.toLowerCase();
    let bits = 0;
    GAME_KEYS.forEach(function (k, i) {
      if (settings.keys[k].some(function (n) { return n.toLowerCase() === lower; })) bits |= 1 << i;
    });
    return bits;
  }

  function actsAsGameKey(code) {
    return GAME_CODES.some(function (g) { return (g & 0xFF) === (code & 0xFF); });
  }

  // The keys held now, by position: the game keys each holds, or the code of a key bound to
  // nothing, which passes on as itself unless its code would act as one of the game keys.
  const heldKeys = new Map();
  // Handlers of the page's extensions, asked first about every key; true takes the key.
  const keyHandlers = [];

  // Keys typed into the page's own controls and panels stay theirs.
  function forThePage(event) {
    const t = event.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA')) return true;
    return !!document.querySelector('dialog[open]');
  }

  function keyDown(event, name) {
    let h = heldKeys.get(event.code);
    if (!h) {
      h = { gameKeys: gameKeysOf(name), own: 0 };
      const own = SCAN_CODES[event.code];
      if (h.gameKeys === 0 && own !== undefined && !actsAsGameKey(own)) h.own = own;
      heldKeys.set(event.code, h);
      for (let k = 0; k < GAME_KEYS.length; ++k) if ((h.gameKeys >> k) & 1) hold(k, true);
    } else {
      // The typematic repeat: the make code again.
      for (let k = 0; k < GAME_KEYS.length; ++k) if ((h.gameKeys >> k) & 1) send(GAME_CODES[k], true);
    }
    if (h.own) send(h.own, true);
    if (h.gameKeys) event.preventDefault();
  }

  function keyUp(event) {
    const h = heldKeys.get(event.code);
    if (!h) return;
    heldKeys.delete(event.code);
    for (let k = 0; k < GAME_KEYS.length; ++k) if ((h.gameKeys >> k) & 1) hold(k, false);
    if (h.own) send(h.own, false);
    if (h.gameKeys) event.preventDefault();
  }

  // Alt+Enter (full screen) and F12 (screenshot) are the page's: the game sees neither.
  function pageKey(event, down) {
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (!(enter && event.altKey) && event.code !== SCREENSHOT_KEY) return false;
    event.preventDefault();
    if (down && !event.repeat) {
      if (enter) toggleFullscreen();
      else screenshot();
    }
    return !heldKeys.has(event.code);
  }

  function onKey(event) {
    if (forThePage(event)) return;
    wakeForInput();  // the host's keys too, which the game takes at its next retrace
    const down = event.type === 'keydown';
    for (const handler of keyHandlers) {
      if (handler(event)) { event.preventDefault(); return; }
    }
    startAudio();
    if (pageKey(event, down)) return;
    if (run.state === 'ended') {
      if (down && !event.repeat) startRun();
      return;
    }
    if (down) keyDown(event, keyName(event));
    else keyUp(event);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  // --- Touch controls ---------------------------------------------------------------------------

  // A button holds its game key while any finger is on it; the stick holds the arrows its finger
  // points to from its centre (diagonals hold two), past a dead zone and with some hysteresis.
  const STICK_PRESS = 0.3, STICK_RELEASE = 0.2;  // of the stick's radius
  const SHORTEST_TAP_MS = 60;
  const touch = { releases: [] };

  function holdButton(button, k) {
    const fingers = new Set();
    let held = false, pressedAt = 0;
    const press = function (e) {
      e.preventDefault();
      view.touchSeen = view.touchSeen || e.pointerType === 'touch';
      startAudio();
      if (run.state === 'ended') { startRun(); return; }
      button.setPointerCapture(e.pointerId);
      if (fingers.size === 0 && !held) { hold(k, true); held = true; button.classList.add('held'); }
      fingers.add(e.pointerId);
      pressedAt = performance.now();
    };
    const letGo = function () {
      if (fingers.size > 0 || !held) return;
      hold(k, false);
      held = false;
      button.classList.remove('held');
    };
    // A quick tap still holds the key for a few frames, so that the game, which looks at its keys
    // once a frame, sees it.
    const release = function (e) {
      if (!fingers.delete(e.pointerId) || fingers.size > 0) return;
      const left = pressedAt + SHORTEST_TAP_MS - performance.now();
      if (left > 0) setTimeout(letGo, left);
      else letGo();
    };
    button.addEventListener('pointerdown', press);
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
    // A press from the keyboard or a screen reader, which brings no pointer.
    button.addEventListener('click', function (e) { if (e.detail === 0) tap(k); });
    touch.releases.push(function () {
      fingers.clear();
      letGo();
    });
  }

  function stickControl(stick) {
    const knob = stick.querySelector('.knob');
    const ways = [false, false, false, false];  // up, down, left, right
    let finger = null;
    const set = function (k, amount) {
      if (!ways[k] && amount > STICK_PRESS) { ways[k] = true; hold(k, true); }
      else if (ways[k] && amount < STICK_RELEASE) { ways[k] = false; hold(k, false); }
    };
    const follow = function (e) {
      const r = stick.getBoundingClientRect();
      const radius = r.width / 2;
      let dx = (e.clientX - r.left - radius) / radius, dy = (e.clientY - r.top - radius) / radius;
      set(UP, -dy);
      set(DOWN, dy);
      set(LEFT, -dx);
      set(RIGHT, dx);
      const length = Math.hypot(dx, dy);
      if (length > 1) { dx /= length; dy /= length; }
      knob.style.transform = 'translate(' + dx * radius * 0.6 + 'px, ' + dy * radius * 0.6 + 'px)';
    };
    const letGo = function () {
      finger = null;
      for (let k = 0; k < 4; ++k) if (ways[k]) { ways[k] = false; hold(k, false); }
      knob.style.transform = '';
      stick.classList.remove('held');
    };
    stick.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      view.touchSeen = view.touchSeen || e.pointerType === 'touch';
      startAudio();
      if (finger !== null) return;
      finger = e.pointerId;
      stick.setPointerCapture(e.pointerId);
      stick.classList.add('held');
      follow(e);
    });
    stick.addEventListener('pointermove', function (e) { if (e.pointerId === finger) follow(e); });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      stick.addEventListener(type, function (e) { if (e.pointerId === finger) letGo(); });
    }
    touch.releases.push(letGo);
  }

  holdButton($('touch-fire'), FIRE);
  holdButton($('touch-pause'), PAUSE);
  stickControl($('stick'));
  for (const control of document.querySelectorAll('#touch .pad, #touch button')) {
    control.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  }
  // The first touch anywhere shows the controls (auto), even where the browser did not tell.
  window.addEventListener('pointerdown', function (e) {
    if (e.pointerType === 'touch' && !view.touchSeen) { view.touchSeen = true; layout(); showHelp(); }
  }, true);

  // --- Game controllers (the Gamepad API, mapped as in the window) ------------------------------

  // Standard mapping: d-pad for the arrows, A for Fire, Start for Pause, Back for Quit.
  const PAD_BUTTONS = [[12, UP], [13, DOWN], [14, LEFT], [15, RIGHT], [0, FIRE], [9, PAUSE], [8, QUIT]];
  const PAD_STICK_PRESS = 16000 / 32767, PAD_STICK_RELEASE = 8000 / 32767;
  const pads = new Map();  // gamepad index -> sources per game key (bit 0 button or d-pad, bit 1 stick)

  function setPadSource(sources, key, source, on) {
    const was = sources[key] !== 0;
    sources[key] = on ? (sources[key] | source) : (sources[key] & ~source);
    const is = sources[key] !== 0;
    if (was !== is) hold(key, is);
  }

  // The left stick, with a dead zone and some hysteresis so that it does not chatter.
  function padStick(sources, value, negative, positive) {
    for (const [key, amount] of [[negative, -value], [positive, value]]) {
      const held = (sources[key] & 2) !== 0;
      if (!held && amount > PAD_STICK_PRESS) setPadSource(sources, key, 2, true);
      else if (held && amount < PAD_STICK_RELEASE) setPadSource(sources, key, 2, false);
    }
  }

  // Polled once a retrace, from the first controller the browser announces on.
  let padsAnnounced = false;
  window.addEventListener('gamepadconnected', function () { padsAnnounced = true; });

  function pollPads() {
    if (!padsAnnounced || !navigator.getGamepads) return;
    const seen = new Set();
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      seen.add(pad.index);
      if (!pads.has(pad.index)) pads.set(pad.index, [0, 0, 0, 0, 0, 0, 0]);
      const sources = pads.get(pad.index);
      for (const [button, key] of PAD_BUTTONS) {
        const b = pad.buttons[button];
        setPadSource(sources, key, 1, !!b && b.pressed);
      }
      if (pad.axes.length >= 2) {
        padStick(sources, pad.axes[0], LEFT, RIGHT);
        padStick(sources, pad.axes[1], UP, DOWN);
      }
    }
    for (const [index, sources] of pads) {
      if (seen.has(index)) continue;
      for (let k = 0; k < sources.length; ++k) setPadSource(sources, k, 3, false);
      pads.delete(index);
    }
  }

  // --- A still screen: the game wakes less often -------------------------------------------------

  // Half a second without a changed picture, no sound playing and no controller to poll at every
  // retrace: the game's waits may last this long, so that a still screen wakes the page ten times
  // a second rather than seventy. What the game does is the same, only bunched; a key or a touch
  // wakes it at once.
  const STILL_AFTER_RETRACES = 35;
  const STILL_WAIT_MS = 100;
  function stillWait() {
    if (picture.unchangedRun < STILL_AFTER_RETRACES || padsAnnounced || input.queue.length > 0) return 0;
    if (audio.ready && !audio.suspended) return 0;
    return STILL_WAIT_MS;
  }
  function wakeForInput() {
    if (run.module && run.module.tcgameWakeForInput) run.module.tcgameWakeForInput();
  }

  function takeInput(out) {
    pollPads();
    const n = Math.min(out.length, input.queue.length);
    for (let i = 0; i < n; ++i) out[i] = input.queue[i];
    input.queue.splice(0, n);
    return n;
  }

  // When the page loses the keyboard, every key, finger and button it held is let go, so none
  // stays stuck.
  function releaseHeldKeys() {
    for (const h of heldKeys.values()) {
      for (let k = 0; k < GAME_KEYS.length; ++k) if ((h.gameKeys >> k) & 1) hold(k, false);
      if (h.own) send(h.own, false);
    }
    heldKeys.clear();
    for (const release of touch.releases) release();
  }

  // --- Sound ------------------------------------------------------------------------------------

  // Browsers let a page start its audio only after a key or a touch; until then the speaker's
  // samples are dropped. The samples of one stretch of the game's work go to the worklet in one
  // message (flushAudio, when the game waits). While the speaker is still (every sample the same)
  // for a second, the audio context is suspended, so a silent screen costs the audio thread
  // nothing; the first sound wakes it.
  const SAMPLE_RATE = 48000;
  const SUSPEND_AFTER = SAMPLE_RATE;  // samples of stillness
  const audio = {
    context: null, node: null, gain: null, ready: false, failed: false, stats: null, received: 0,
    batch: new Float32Array(SAMPLE_RATE / 4), filled: 0, level: 0, still: 0, suspended: false,
  };

  // The loudness, 0..100; the gain follows its square, as on the desktop, so the slider's steps
  // sound even.
  function applyVolume() {
    const v = settings.volume / 100;
    if (audio.gain) audio.gain.gain.value = v * v;
  }

  function startAudio() {
    if (audio.context || audio.failed) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || !window.AudioWorkletNode) {
      audio.failed = true;
      say('This browser offers no Web Audio worklets: the game plays without sound.', 'note');
      return;
    }
    try {
      audio.context = new AudioContextClass({ sampleRate: SAMPLE_RATE, latencyHint: 'interactive' });
    } catch (e) {
      audio.context = new AudioContextClass({ latencyHint: 'interactive' });
    }
    audio.context.audioWorklet.addModule('speaker-worklet.js').then(function () {
      audio.node = new AudioWorkletNode(audio.context, 'tcgame-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      });
      audio.node.port.onmessage = function (e) { audio.stats = e.data; };
      audio.gain = audio.context.createGain();
      applyVolume();
      audio.node.connect(audio.gain).connect(audio.context.destination);
      audio.ready = true;
      $('sound-hint').hidden = true;
      return audio.context.resume();
    }).catch(function (e) {
      audio.failed = true;
      say('The sound could not start (' + e.message + '): the game plays without sound.', 'error');
    });
  }
  window.addEventListener('pointerdown', startAudio);

  function audioPush(samples) {
    if (!audio.ready) return;
    if (audio.filled + samples.length > audio.batch.length) flushAudio();
    const n = Math.min(samples.length, audio.batch.length);
    for (let i = 0; i < n; ++i) audio.batch[audio.filled + i] = samples[i] / 32768;
    audio.filled += n;
    audio.received += n;
  }

  function flushAudio() {
    const n = audio.filled;
    if (n === 0) return;
    audio.filled = 0;
    const batch = audio.batch;
    let still = true;
    for (let i = 0; i < n && still; ++i) still = batch[i] === audio.level;
    audio.level = batch[n - 1];
    audio.still = still ? audio.still + n : 0;
    if (audio.still >= SUSPEND_AFTER) {
      if (!audio.suspended) {
        audio.suspended = true;
        audio.context.suspend().catch(function () {});
      }
      return;
    }
    if (audio.suspended) {
      audio.suspended = false;
      audio.context.resume().catch(function () {});
    }
    const samples = batch.slice(0, n);
    audio.node.port.postMessage(samples, [samples.buffer]);
  }

  // --- The player's data files ------------------------------------------------------------------

  const files = {
    names: null,          // lower-case names of the game's data files
    pending: new Map(),   // name -> bytes, taken in by the next run
    forgetAll: false,
    inUse: [],            // names of the player's files the current run sees
    storageReported: false,
    saves: 0,
  };

  function baseName(path) { return path.slice(path.lastIndexOf('/') + 1); }

  function knownName(name) {
    const names = files.names || ['blocks.spr', 'ships.spr', 'vantr.fnt', 'intro.pak', 'intro.dac',
      'intro.vzk', 'back.vzk', 'final.vzk', 'cfg', 'demo', 'best'].concat(
      Array.from({ length: 10 }, function (_, i) { return 'mapl' + (i + 1); }));
    return names.indexOf(name.toLowerCase()) >= 0;
  }

  // Dropped or picked files: the data files of the game are taken for the next run, name by name
  // over the built-in set; anything else is refused with a message naming it.
  function takeFiles(list, fromFolder) {
    const refused = [];
    const reads = [];
    for (const file of list) {
      const name = baseName(file.webkitRelativePath || file.name);
      if (!knownName(name)) { refused.push(name); continue; }
      if (file.size > MAX_DATA_FILE_BYTES) {
        say('"' + name + '" is too large to be a data file of the game; it was not used.', 'error');
        continue;
      }
      reads.push(file.arrayBuffer().then(function (buffer) {
        files.pending.set(name, new Uint8Array(buffer));
        return name;
      }, function (e) {
        say('"' + name + '" could not be read (' + e.message + '); it was not used.', 'error');
        return null;
      }));
    }
    if (refused.length > 0) {
      const names = refused.map(function (n) { return '"' + n + '"'; }).join(', ');
      say((refused.length === 1 ? names + ' is not a data file of the game' :
        names + ' are not data files of the game') + (fromFolder ? '; left out.' : '; not used.'), 'error');
    }
    return Promise.all(reads).then(function (names) {
      const taken = names.filter(Boolean);
      if (taken.length === 0) return;
      say('Playing with your ' + taken.join(', ') + ' over the built-in data set.', 'note');
      restartRun();
    });
  }

  // Folders dropped onto the page are read through their entries.
  function entryFiles(entry) {
    if (entry.isFile) return new Promise(function (resolve) { entry.file(function (f) { resolve([f]); }, function () { resolve([]); }); });
    if (!entry.isDirectory) return Promise.resolve([]);
    return new Promise(function (resolve) {
      const reader = entry.createReader();
      const all = [];
      (function more() {
        reader.readEntries(function (entries) {
          if (entries.length === 0) { resolve(Promise.all(all).then(function (x) { return [].concat.apply([], x); })); return; }
          for (const e of entries) if (e.isFile) all.push(entryFiles(e));
          more();
        }, function () { resolve([]); });
      })();
    });
  }

  function onDrop(event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const dt = event.dataTransfer;
    if (!dt) return;
    const entries = [];
    if (dt.items) {
      for (const item of dt.items) {
        const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
        if (entry && entry.isDirectory) entries.push(entry);
      }
    }
    if (entries.length > 0) {
      Promise.all(entries.map(entryFiles)).then(function (lists) {
        takeFiles([].concat.apply([], lists), true);
      });
    } else {
      takeFiles(Array.from(dt.files), false);
    }
    canvas.focus();
  }
  window.addEventListener('dragover', function (e) { e.preventDefault(); document.body.classList.add('dragging'); });
  window.addEventListener('dragleave', function (e) { if (e.target === document.documentElement || e.clientX <= 0) document.body.classList.remove('dragging'); });
  window.addEventListener('drop', onDrop);

  // Called by each run before it starts (tcgame-pre.js): the pending files go into its current
  // directory ("best" where the game keeps it), and the page learns which of the player's files run.
  function prepareFiles(FS, dir, bestDir) {
    const listDir = function () {
      return FS.readdir(dir).filter(function (n) { return n !== '.' && n !== '..'; });
    };
    let changed = false;
    if (files.forgetAll) {
      for (const n of listDir()) if (n.toLowerCase() !== 'best') FS.unlink(dir + '/' + n);
      files.forgetAll = false;
      changed = true;
    }
    const hasBlocks = function () {
      return listDir().some(function (n) { return n.toLowerCase() === 'blocks.spr'; }) ||
        Array.from(files.pending.keys()).some(function (n) { return n.toLowerCase() === 'blocks.spr'; });
    };
    for (const [name, bytes] of files.pending) {
      const into = name.toLowerCase() === 'best' && !hasBlocks() ? bestDir : dir;
      if (!FS.analyzePath(into).exists) FS.mkdirTree(into);
      for (const n of FS.readdir(into)) {
        if (n.toLowerCase() === name.toLowerCase()) FS.unlink(into + '/' + n);
      }
      FS.writeFile(into + '/' + name, bytes);
      changed = true;
    }
    // Kept for later runs only when the browser cannot store them.
    if (!files.storageReported) files.pending.clear();
    if (changed) FS.syncfs(false, function () {});
    files.inUse = listDir().filter(function (n) { return n.toLowerCase() !== 'best'; });
    showFilesInUse();
  }

  function showFilesInUse() {
    const forget = document.getElementById('forget');
    forget.hidden = files.inUse.length === 0;
    document.getElementById('files-in-use').textContent = files.inUse.length === 0 ? '' :
      'Your files: ' + files.inUse.join(', ');
  }

  function storageFailed(error) {
    if (files.storageReported) return;
    files.storageReported = true;
    say('This browser does not let the page keep its files (' + ((error && error.message) || error) +
      '): the game plays on, but best times and your data files are not kept after the page closes.', 'error');
  }

  // --- The run ----------------------------------------------------------------------------------

  const run = { state: 'idle', module: null, restart: false, startedAt: 0, runningAt: 0, exitCode: null, waits: 0 };
  let compiled = null;

  function compileGame() {
    if (compiled) return compiled;
    const response = fetch('tcgame.wasm');
    compiled = (WebAssembly.compileStreaming ?
      WebAssembly.compileStreaming(response).catch(function () {
        return fetch('tcgame.wasm').then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
      }) :
      response.then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile));
    compiled.catch(function () { compiled = null; });  // a later run tries again
    return compiled;
  }

  // Settings for the run, as the desktop takes them from the environment: the picture's filter
  // from the settings panel, and some TCGAME_* values from the page's address (?TCGAME_ADAPTER=ega),
  // which win; the command line from ?arg=.
  function runSettings() {
    const env = { TCGAME_FILTER: settings.filter };
    for (const name of ['TCGAME_HZ', 'TCGAME_ADAPTER', 'TCGAME_BUILTIN', 'TCGAME_STOP_AT', 'TCGAME_FILTER', 'TCGAME_ASPECT']) {
      if (params.has(name)) env[name] = params.get(name);
    }
    return env;
  }

  const trace = { wanted: params.has('trace'), lines: [], last: '' };

  const page = {
    open: function (filter, aspect, retrace) {
      picture.opened = { retrace: retrace, time: performance.now() };
      picture.aspect = aspect === 'square' ? 16 / 10 : 4 / 3;
      setFilter(filter);
      return true;
    },
    close: function () {},
    present: present,
    takeInput: takeInput,
    // The game is about to wait: what it made since its last wait goes out.
    beforeWait: function () { run.waits += 1; flushAudio(); },
    stillWait: stillWait,
    audioOpen: function () { return !!(window.AudioContext || window.webkitAudioContext); },
    audioPush: audioPush,
    audioClose: function () {},
    prepareFiles: prepareFiles,
    storageFailed: storageFailed,
    storageSaved: function () { files.saves += 1; },
    settings: runSettings,
    traceWanted: function () { return trace.wanted; },
    traceLine: function (line) {
      trace.last = line;
      trace.lines.push(line);
      if (trace.lines.length > TRACE_LINES_KEPT) trace.lines.splice(0, trace.lines.length - TRACE_LINES_KEPT);
    },
  };

  function startRun() {
    run.state = 'loading';
    run.restart = false;
    run.exitCode = null;
    run.startedAt = performance.now();
    $('ended').hidden = true;
    input.queue.length = 0;
    input.holders.fill(0);
    heldKeys.clear();
    for (const release of touch.releases) release();
    picture.first = null;
    picture.retrace = -1;
    picture.unchangedRun = 0;
    picture.opened = null;
    const args = params.has('arg') ? [params.get('arg')] : [];
    compileGame().then(function (wasm) {
      return createTcgame({
        tcgamePage: page,
        arguments: args,
        print: logLine,
        printErr: function (line) {
          // Which set runs: the page lists the player's files itself, in the page's words.
          if (line.indexOf('tcgame: using ') === 0) logLine(line);
          else if (line.indexOf('tcgame:') === 0) say(line, 'note');
          else console.warn(line);
        },
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(wasm, imports).then(function (instance) { receive(instance, wasm); });
          return {};
        },
        preRun: [function (m) { run.module = m; }],
        onRuntimeInitialized: function () {
          run.state = 'running';
          run.runningAt = performance.now();
          files.names = run.module.tcgameDataFileNames();
        },
        onExit: function (code) { endOfRun(code); },
        onAbort: function (what) {
          say('The game stopped with an error: ' + what, 'error');
          endOfRun(-1);
        },
      });
    }).catch(function (e) {
      run.state = 'ended';
      say('The game could not be loaded: ' + e.message, 'error');
      $('ended').hidden = false;
    });
  }

  function endOfRun(code) {
    if (run.state === 'ended') return;
    run.state = 'ended';
    run.exitCode = code;
    setPlaying(false);
    if (run.restart) { startRun(); return; }
    $('ended').hidden = false;
  }

  // New data files: the running game ends as when its window closes ("best" is written) and a new
  // run starts with them.
  function requestEnd() {
    if (!run.module) return;
    if (run.module._tcgame_request_end) run.module._tcgame_request_end();
    if (run.module.tcgameWakeNow) run.module.tcgameWakeNow();
  }
  function restartRun() {
    if (run.state === 'running' || run.state === 'loading') {
      run.restart = true;  // when loading, taken up when this run ends
      requestEnd();
    } else {
      startRun();
    }
  }

  // A run ends with exit(), which emscripten carries out by throwing ExitStatus through whatever
  // woke the run (a timer, a storage callback); onExit has already taken the end of the run.
  function isExit(what) { return !!what && what.name === 'ExitStatus'; }
  window.addEventListener('unhandledrejection', function (e) { if (isExit(e.reason)) e.preventDefault(); });
  window.addEventListener('error', function (e) { if (isExit(e.error)) e.preventDefault(); });

  // --- The page's lifecycle -----------------------------------------------------------------------

  // Hidden (another tab, the phone's home screen): every held key lets go. Leaving (the page
  // closes or is replaced): the run ends like closing the window, so "best" is written as far as
  // the browser still lets the page work. The page's extensions add their own steps.
  const lifecycle = { hidden: [], shown: [], leaving: [] };
  function pageHidden() {
    releaseHeldKeys();
    for (const step of lifecycle.hidden) step();
  }
  function pageShown() {
    for (const step of lifecycle.shown) step();
  }
  function pageLeaving() {
    for (const step of lifecycle.leaving) step();
    if (run.state === 'running') requestEnd();
  }
  window.addEventListener('blur', releaseHeldKeys);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) pageHidden();
    else pageShown();
  });
  window.addEventListener('pagehide', pageLeaving);

  // --- Help: the keys and buttons in the page's words -----------------------------------------------

  function keyList(names) {
    return names.length === 0 ? '<em>no key</em>' : names.map(function (n) {
      return '<kbd>' + n.replace(/&/g, '&amp;').replace(/</g, '&lt;') + '</kbd>';
    }).join(' ');
  }

  function showHelp() {
    const k = settings.keys;
    const rows = [];
    if (touchShown()) {
      rows.push(['Steer', 'drag the stick'], ['Fire', 'shoots; closes the pause panel'],
        ['Pause', 'pauses; starts a game at the title'], ['Menu', 'quit, full screen, screenshot, settings']);
    }
    const first = function (name) { return k[name].slice(0, 1); };
    rows.push(['Steer', keyList(first('up').concat(first('down'), first('left'), first('right'))) +
      ' (the ship keeps moving; up scrolls on)'],
    ['Fire', keyList(k.fire)], ['Pause', keyList(k.pause) + ' (starts a game at the title)'],
    ['Quit', keyList(k.quit) + ' (resumes from the pause)'],
    ['Full screen', keyList(['Alt+Return'])], ['Screenshot', keyList([SCREENSHOT_KEY])]);
    const head = touchShown() ? '<h2>How to play</h2><p style="margin:0 0 4px">Buttons on the screen, or keys:</p>' :
      '<h2>Keys</h2>';
    $('help').innerHTML = $('menu-help').innerHTML = head + '<dl>' + rows.map(function (r) {
      return '<dt>' + r[0] + '</dt><dd>' + r[1] + '</dd>';
    }).join('') + '</dl><p style="margin:0 0 6px">In the pause panel, left and right change the sound ' +
      '(off, effects, music, both). Settings change the keys.</p>';
  }

  // --- Panels: the touch menu and the settings ------------------------------------------------------

  const menu = $('menu-panel');
  const panel = $('settings');
  function closePanels() {
    for (const d of [menu, panel]) if (d.open) d.close();
    capture.key = null;
    canvas.focus();
  }
  $('touch-menu').addEventListener('click', function () {
    releaseHeldKeys();
    menu.showModal();
  });
  $('menu-resume').addEventListener('click', closePanels);
  // Quit is the game's Esc, one deliberate step behind Menu.
  $('menu-quit').addEventListener('click', function () { closePanels(); tap(QUIT); });
  $('menu-fullscreen').addEventListener('click', function () { closePanels(); toggleFullscreen(); });
  $('menu-screenshot').addEventListener('click', function () { closePanels(); screenshot(); });
  $('menu-settings').addEventListener('click', function () { menu.close(); openSettings(); });
  $('menu-files').addEventListener('click', function () { closePanels(); $('files-input').click(); });
  for (const d of [menu, panel]) {
    d.addEventListener('close', function () { capture.key = null; canvas.focus(); });
    d.addEventListener('click', function (e) { if (e.target === d) closePanels(); });  // the backdrop
  }

  // Key bindings: each game key's keys, each with a button that takes it away, and "Add key",
  // which takes the next key pressed. A key given to one game key leaves any other it had.
  const capture = { key: null };
  function showBindings() {
    const table = $('bindings');
    table.textContent = '';
    GAME_KEYS.forEach(function (k, i) {
      const row = table.insertRow();
      row.insertCell().textContent = GAME_KEY_WORDS[i];
      const cell = row.insertCell();
      for (const name of settings.keys[k]) {
        const chip = document.createElement('span');
        chip.className = 'binding';
        chip.innerHTML = keyList([name]);
        const remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = '\u00d7';
        remove.setAttribute('aria-label', 'Remove ' + name + ' from ' + GAME_KEY_WORDS[i]);
        remove.addEventListener('click', function () {
          settings.keys[k] = settings.keys[k].filter(function (n) { return n !== name; });
          bindingsChanged('');
        });
        chip.appendChild(remove);
        cell.appendChild(chip);
      }
      const add = document.createElement('button');
      add.type = 'button';
      add.className = 'add-key';
      add.dataset.gameKey = k;
      add.textContent = capture.key === k ? 'Press a key…' : 'Add key';
      add.setAttribute('aria-label', 'Add a key for ' + GAME_KEY_WORDS[i]);
      add.disabled = settings.keys[k].length >= MAX_KEYS_PER_GAME_KEY && capture.key !== k;
      add.addEventListener('click', function () {
        capture.key = capture.key === k ? null : k;
        $('bind-note').textContent = capture.key ? 'Press the key for ' + GAME_KEY_WORDS[i] + '.' : '';
        showBindings();
      });
      cell.appendChild(add);
    });
  }

  function bindingsChanged(note) {
    saveSettings();
    releaseHeldKeys();
    $('bind-note').textContent = note;
    showBindings();
    showHelp();
  }

  // The key pressed while "Add key" waits.
  window.addEventListener('keydown', function (e) {
    if (!capture.key || !panel.open) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    const name = keyName(e);
    const k = capture.key;
    capture.key = null;
    if (!bindableName(name)) {
      bindingsChanged(name === SCREENSHOT_KEY ? 'F12 takes screenshots; it cannot be bound.' : 'That key cannot be bound.');
      return;
    }
    const lower = name.toLowerCase();
    let from = '';
    for (const other of GAME_KEYS) {
      const before = settings.keys[other].length;
      settings.keys[other] = settings.keys[other].filter(function (n) { return n.toLowerCase() !== lower; });
      if (other !== k && settings.keys[other].length < before) from = other;
    }
    settings.keys[k].push(name);
    const words = GAME_KEY_WORDS[GAME_KEYS.indexOf(k)];
    bindingsChanged(name + ' is now ' + words + (from ? ' (no longer ' + GAME_KEY_WORDS[GAME_KEYS.indexOf(from)] + ').' : '.'));
  }, true);

  $('keys-default').addEventListener('click', function () {
    settings.keys = defaultSettings().keys;
    bindingsChanged('The keys are the defaults again.');
  });

  function openSettings() {
    releaseHeldKeys();
    capture.key = null;
    $('bind-note').textContent = '';
    showBindings();
    panel.showModal();
  }
  $('open-settings').addEventListener('click', openSettings);
  $('settings-close').addEventListener('click', closePanels);

  const volume = $('volume');
  function showVolume() { $('volume-value').textContent = settings.volume + ' %'; }
  volume.addEventListener('input', function () {
    settings.volume = Number(volume.value);
    applyVolume();
    showVolume();
    saveSettings();
  });
  $('filter').addEventListener('change', function (e) {
    settings.filter = e.target.value;
    setFilter(settings.filter);
    saveSettings();
  });
  $('touch-mode').addEventListener('change', function (e) {
    settings.touch = e.target.value;
    saveSettings();
    layout();
    showHelp();
  });

  // --- The page's other controls ------------------------------------------------------------------

  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', screenshot);
  $('unfold').addEventListener('click', function () { showHeader(!view.headerShown); });
  $('pick-folder').addEventListener('click', function () { $('folder-input').click(); });
  $('pick-files').addEventListener('click', function () { $('files-input').click(); });
  $('folder-input').addEventListener('change', function (e) { takeFiles(Array.from(e.target.files), true); e.target.value = ''; canvas.focus(); });
  $('files-input').addEventListener('change', function (e) { takeFiles(Array.from(e.target.files), false); e.target.value = ''; canvas.focus(); });
  $('forget').addEventListener('click', function () {
    files.forgetAll = true;
    files.pending.clear();
    say('Your data files are forgotten; the built-in data set plays.', 'note');
    restartRun();
  });
  $('screen-box').addEventListener('click', function () {
    canvas.focus();
    if (run.state === 'ended') startRun();
  });
  // Buttons give the keyboard back to the game once clicked.
  for (const b of document.querySelectorAll('header button')) b.addEventListener('mouseup', function () { canvas.focus(); });

  // --- Offline: the service worker keeps the page, its scripts and the game ----------------------

  // ?no-offline (for working on the page) takes the worker away, so every load is from the server.
  const offline = { ready: false, error: null };
  if ('serviceWorker' in navigator && params.has('no-offline')) {
    navigator.serviceWorker.getRegistrations().then(function (all) {
      for (const registration of all) registration.unregister();
    }).catch(function () {});
  } else if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('tcgame-sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () {
      offline.ready = true;
    }, function (e) {
      offline.error = e.message;
      console.warn('tcgame: the game cannot be kept for offline play: ' + e.message);
    });
  }

  // --- For the page test, the page's extensions and the curious ------------------------------------

  window.tcgame = {
    get state() { return run.state; },
    get exitCode() { return run.exitCode; },
    get startedAt() { return run.startedAt; },
    get runningAt() { return run.runningAt; },
    // The latest retrace the game showed.
    get retrace() { return picture.retrace; },
    // Changed pictures the game showed, and those drawn onto the canvas (at most one a frame).
    get pictures() { return picture.changed; },
    get drawn() { return picture.drawn; },
    // The game's waits handed to the page (it wakes once at the end of each).
    get waits() { return run.waits; },
    get trace() { return trace.lines; },
    get lastTrace() { return trace.last; },
    get messages() { return messages.slice(); },
    get log() { return logLines.slice(); },
    get filesInUse() { return files.inUse.slice(); },
    get saves() { return files.saves; },
    get screenshots() { return screenshots; },
    get offlineReady() { return offline.ready; },
    get settings() { return JSON.parse(JSON.stringify(settings)); },
    get audio() {
      return { running: audio.ready && !!audio.context && audio.context.state === 'running',
        suspended: audio.suspended, received: audio.received, worklet: audio.stats };
    },
    // The picture on the canvas now (at 320 x 200), and the retrace it belongs to.
    frame: function () {
      flushPicture();
      const c = pictureCanvas().getContext('2d');
      return { retrace: picture.retrace, rgba: Array.from(c.getImageData(0, 0, WIDTH, HEIGHT).data) };
    },
    // When the run's graphics started (the title screen), and its first picture that is not black.
    get opened() { return picture.opened; },
    get firstPicture() {
      const f = picture.first;
      return f && { retrace: f.retrace, time: f.time, rgba: Array.from(f.rgba) };
    },
    // A file of the current run's file system (for instance "best"), or null.
    readFile: function (path) {
      const m = run.module;
      if (!m || !m.tcgameReadFile) return null;
      try { return Array.from(m.tcgameReadFile(path)); } catch (e) { return null; }
    },
    // For the page's extensions: the running game's module, a handler that sees every key first
    // (true takes it from the game), steps for the page's lifecycle ('hidden', 'shown',
    // 'leaving'), and the page's messages.
    get module() { return run.state === 'running' ? run.module : null; },
    addKeyHandler: function (handler) { keyHandlers.push(handler); },
    onLifecycle: function (when, step) { lifecycle[when].push(step); },
    say: say,
  };

  const settings = loadSettings();
  volume.value = settings.volume;
  showVolume();
  $('filter').value = settings.filter;
  $('touch-mode').value = settings.touch;
  picture.filter = settings.filter;
  layout();
  showHelp();
  canvas.focus();
  // A kept resume state waits for one key or tap (tcgame-states.js).
  if (window.tcgameStates) window.tcgameStates.firstRun(startRun);
  else startRun();
})();

// The web page around the game: one run of the game at a time (the module made by tcgame.js), its
// picture on the canvas, the keys and game controllers as PC scan codes, the speaker through an
// AudioWorklet, the player's own data files, and the messages of the page.
// window.tcgame offers the page's state to the page test (web/test/) and to curious players.
'use strict';

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const MAX_DATA_FILE_BYTES = 16 * 1024 * 1024;  // far above any data file of the game
  const TRACE_LINES_KEPT = 20000;

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);

  // --- Messages on the page ---------------------------------------------------------------------

  const messages = [];
  function say(text, kind) {
    messages.push({ text: text, kind: kind || 'note' });
    const list = document.getElementById('messages');
    const item = document.createElement('li');
    item.className = kind || 'note';
    item.textContent = text;
    const close = document.createElement('button');
    close.textContent = '\u00d7';
    close.title = 'Dismiss';
    close.addEventListener('click', function () { item.remove(); canvas.focus(); });
    item.appendChild(close);
    list.appendChild(item);
    // Notes fade by themselves; what went wrong stays until dismissed.
    if (kind !== 'error') setTimeout(function () { item.remove(); }, 8000);
  }
  function setStatus(text) { document.getElementById('status').textContent = text; }

  // --- Picture ----------------------------------------------------------------------------------

  const picture = {
    retrace: -1,        // the retrace the canvas shows
    first: null,        // the first picture that was not all black: {retrace, time, rgba}
    aspect: 4 / 3,      // of the picture on the page
    opened: null,       // when the run's graphics started: {retrace, time}
  };

  // The largest rectangle of the picture's shape (4:3, or 16:10 for square pixels) in the stage,
  // centred; the rest is the black letterbox.
  function fitCanvas() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let cw = w, ch = Math.floor(w / picture.aspect);
    if (ch > h) { ch = h; cw = Math.floor(h * picture.aspect); }
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);

  function allBlack(rgba) {
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) return false;
    }
    return true;
  }

  function present(rgba, retrace) {
    picture.retrace = retrace;
    if (rgba === null) return;
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    if (picture.first === null && !allBlack(rgba)) {
      picture.first = { retrace: retrace, time: performance.now(), rgba: new Uint8Array(rgba) };
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function (e) {
        say('Full screen is not available here: ' + e.message, 'note');
      });
    }
    canvas.focus();
  }

  // --- Keys ---------------------------------------------------------------------------------------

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
  // The game's own keys: the browser does nothing else with them while the game has the keyboard.
  const GAME_KEYS = new Set(['Escape', 'Enter', 'NumpadEnter', 'Space', 'ArrowUp', 'ArrowDown',
    'ArrowLeft', 'ArrowRight']);

  const input = { queue: [], held: new Map(), swallowed: new Set() };

  function send(code, pressed) {
    if (code & E0) input.queue.push(0xE0);
    input.queue.push(pressed ? code & 0xFF : (code & 0xFF) | 0x80);
  }

  // Keys typed into the page's own controls stay theirs.
  function forThePage(event) {
    const t = event.target;
    return t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA');
  }

  function onKey(event) {
    if (forThePage(event)) return;
    const down = event.type === 'keydown';
    const name = event.code;
    startAudio();
    if (run.state === 'ended') {
      if (down && !event.repeat) startRun();
      return;
    }
    const enter = name === 'Enter' || name === 'NumpadEnter';
    if (enter && down && event.altKey) {
      // Alt+Enter is the page's: full screen on or off; the game sees no Enter.
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      input.swallowed.add(name);
      return;
    }
    if (enter && !down && input.swallowed.delete(name)) return;
    if (GAME_KEYS.has(name)) event.preventDefault();
    const code = SCAN_CODES[name];
    if (code === undefined) return;
    if (!down && !input.held.has(name)) return;
    // A held key repeats its make code, as typematic does.
    send(code, down);
    if (down) input.held.set(name, code);
    else input.held.delete(name);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);

  // When the page loses the keyboard, every key it held is let go, so none stays stuck.
  function releaseHeldKeys() {
    for (const code of input.held.values()) send(code, false);
    input.held.clear();
  }
  window.addEventListener('blur', releaseHeldKeys);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseHeldKeys();
  });

  // --- Game controllers (the Gamepad API, mapped as in the window) ------------------------------

  // Up, Down, Left, Right, Space, Enter, Esc: the keys a controller presses (plain, no E0h).
  const PAD_CODES = [0x48, 0x50, 0x4B, 0x4D, 0x39, 0x1C, 0x01];
  const PAD_BUTTONS = [[12, 0], [13, 1], [14, 2], [15, 3], [0, 4], [9, 5], [8, 6]];  // standard mapping
  const STICK_PRESS = 16000 / 32767, STICK_RELEASE = 8000 / 32767;
  const pads = new Map();  // gamepad index -> sources per key (bit 0 button or d-pad, bit 1 stick)
  const padHolds = [0, 0, 0, 0, 0, 0, 0];

  function setPadSource(sources, key, source, on) {
    const was = sources[key] !== 0;
    sources[key] = on ? (sources[key] | source) : (sources[key] & ~source);
    const is = sources[key] !== 0;
    if (was === is) return;
    const before = padHolds[key];
    padHolds[key] += is ? 1 : -1;
    if ((before === 0) !== (padHolds[key] === 0)) send(PAD_CODES[key], is);
  }

  // The left stick, with a dead zone and some hysteresis so that it does not chatter.
  function stick(sources, value, negative, positive) {
    for (const [key, amount] of [[negative, -value], [positive, value]]) {
      const held = (sources[key] & 2) !== 0;
      if (!held && amount > STICK_PRESS) setPadSource(sources, key, 2, true);
      else if (held && amount < STICK_RELEASE) setPadSource(sources, key, 2, false);
    }
  }

  function pollPads() {
    if (!navigator.getGamepads) return;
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
        stick(sources, pad.axes[0], 2, 3);
        stick(sources, pad.axes[1], 0, 1);
      }
    }
    for (const [index, sources] of pads) {
      if (seen.has(index)) continue;
      for (let k = 0; k < sources.length; ++k) setPadSource(sources, k, 3, false);
      pads.delete(index);
    }
  }

  function takeInput(out) {
    pollPads();
    const n = Math.min(out.length, input.queue.length);
    for (let i = 0; i < n; ++i) out[i] = input.queue[i];
    input.queue.splice(0, n);
    return n;
  }

  // --- Sound ------------------------------------------------------------------------------------

  // Browsers let a page start its audio only after a key or a click; until then the speaker's
  // samples are dropped.
  const audio = { context: null, node: null, gain: null, ready: false, failed: false, stats: null, received: 0 };

  // The loudness, 0..100, kept for later visits; the gain follows the square of it, as on the
  // desktop, so the slider's steps sound even.
  const volume = document.getElementById('volume');
  function storedVolume() {
    try {
      const v = Number(localStorage.getItem('tcgame.volume'));
      return localStorage.getItem('tcgame.volume') !== null && v >= 0 && v <= 100 ? v : 100;
    } catch (e) {
      return 100;
    }
  }
  function applyVolume() {
    if (audio.gain) audio.gain.gain.value = (volume.value / 100) * (volume.value / 100);
  }
  volume.value = storedVolume();
  volume.addEventListener('input', function () {
    applyVolume();
    try { localStorage.setItem('tcgame.volume', volume.value); } catch (e) { /* not kept */ }
  });
  volume.addEventListener('change', function () { canvas.focus(); });

  function startAudio() {
    if (audio.context || audio.failed) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || !window.AudioWorkletNode) {
      audio.failed = true;
      say('This browser offers no Web Audio worklets: the game plays without sound.', 'note');
      return;
    }
    try {
      audio.context = new AudioContextClass({ sampleRate: 48000, latencyHint: 'interactive' });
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
      document.getElementById('sound-hint').hidden = true;
      return audio.context.resume();
    }).catch(function (e) {
      audio.failed = true;
      say('The sound could not start (' + e.message + '): the game plays without sound.', 'error');
    });
  }
  window.addEventListener('pointerdown', startAudio);

  function audioPush(samples) {
    if (!audio.ready) return;
    const floats = new Float32Array(samples.length);
    for (let i = 0; i < samples.length; ++i) floats[i] = samples[i] / 32768;
    audio.received += samples.length;
    audio.node.port.postMessage(floats, [floats.buffer]);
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

  const run = { state: 'idle', module: null, restart: false, startedAt: 0, runningAt: 0, exitCode: null };
  let compiled = null;

  function compileGame() {
    if (compiled) return compiled;
    const response = fetch('tcgame.wasm');
    compiled = (WebAssembly.compileStreaming ?
      WebAssembly.compileStreaming(response).catch(function () {
        return fetch('tcgame.wasm').then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile);
      }) :
      response.then(function (r) { return r.arrayBuffer(); }).then(WebAssembly.compile));
    return compiled;
  }

  // Settings for the run, as the desktop takes them from the environment: some TCGAME_* values
  // from the page's address (?TCGAME_ADAPTER=ega); the command line from ?arg=.
  function runSettings() {
    const settings = {};
    for (const name of ['TCGAME_HZ', 'TCGAME_ADAPTER', 'TCGAME_BUILTIN', 'TCGAME_STOP_AT', 'TCGAME_FILTER', 'TCGAME_ASPECT']) {
      if (params.has(name)) settings[name] = params.get(name);
    }
    return settings;
  }

  const trace = { wanted: params.has('trace'), lines: [], last: '' };

  const page = {
    open: function (filter, aspect, retrace) {
      picture.opened = { retrace: retrace, time: performance.now() };
      picture.aspect = aspect === 'square' ? 16 / 10 : 4 / 3;
      canvas.style.imageRendering = filter === 'smooth' ? 'auto' : 'pixelated';
      fitCanvas();
      return true;
    },
    close: function () {},
    present: present,
    takeInput: takeInput,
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
    document.getElementById('ended').hidden = true;
    input.queue.length = 0;
    input.held.clear();
    picture.first = null;
    picture.retrace = -1;
    picture.opened = null;
    const args = params.has('arg') ? [params.get('arg')] : [];
    compileGame().then(function (wasm) {
      return createTcgame({
        tcgamePage: page,
        arguments: args,
        print: function (line) { setStatus(line); },
        printErr: function (line) {
          // Which set runs: the page lists the player's files itself, in the page's words.
          if (line.indexOf('tcgame: using ') === 0) console.info(line);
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
    });
  }

  function endOfRun(code) {
    if (run.state === 'ended') return;
    run.state = 'ended';
    run.exitCode = code;
    if (run.restart) { startRun(); return; }
    document.getElementById('ended').hidden = false;
  }

  // New data files: the running game ends as when its window closes ("best" is written) and a new
  // run starts with them.
  function restartRun() {
    if (run.state === 'running' && run.module) {
      run.restart = true;
      run.module._tcgame_request_end();
      run.module.tcgameWakeNow();
    } else if (run.state === 'loading') {
      run.restart = true;  // taken up when this run ends; the new files wait for the next one
      if (run.module && run.module._tcgame_request_end) run.module._tcgame_request_end();
    } else {
      startRun();
    }
  }

  // Closing the page ends the run like closing the window: "best" is written as far as the
  // browser still lets the page work.
  window.addEventListener('pagehide', function () {
    if (run.state === 'running' && run.module) {
      run.module._tcgame_request_end();
      run.module.tcgameWakeNow();
    }
  });

  // A run ends with exit(), which emscripten carries out by throwing ExitStatus through whatever
  // woke the run (a timer, a storage callback); onExit has already taken the end of the run.
  function isExit(what) { return !!what && what.name === 'ExitStatus'; }
  window.addEventListener('unhandledrejection', function (e) { if (isExit(e.reason)) e.preventDefault(); });
  window.addEventListener('error', function (e) { if (isExit(e.error)) e.preventDefault(); });

  // --- The page's controls ----------------------------------------------------------------------

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('pick-folder').addEventListener('click', function () { document.getElementById('folder-input').click(); });
  document.getElementById('pick-files').addEventListener('click', function () { document.getElementById('files-input').click(); });
  document.getElementById('folder-input').addEventListener('change', function (e) { takeFiles(Array.from(e.target.files), true); e.target.value = ''; canvas.focus(); });
  document.getElementById('files-input').addEventListener('change', function (e) { takeFiles(Array.from(e.target.files), false); e.target.value = ''; canvas.focus(); });
  document.getElementById('forget').addEventListener('click', function () {
    files.forgetAll = true;
    files.pending.clear();
    say('Your data files are forgotten; the built-in data set plays.', 'note');
    restartRun();
  });
  stage.addEventListener('click', function () {
    canvas.focus();
    if (run.state === 'ended') startRun();
  });
  // Buttons give the keyboard back to the game once clicked.
  for (const b of document.querySelectorAll('header button')) b.addEventListener('mouseup', function () { canvas.focus(); });

  // --- For the page test and the curious ---------------------------------------------------------

  window.tcgame = {
    get state() { return run.state; },
    get exitCode() { return run.exitCode; },
    get startedAt() { return run.startedAt; },
    get runningAt() { return run.runningAt; },
    // The retrace the canvas shows.
    get retrace() { return picture.retrace; },
    get trace() { return trace.lines; },
    get lastTrace() { return trace.last; },
    get messages() { return messages.slice(); },
    get filesInUse() { return files.inUse.slice(); },
    get saves() { return files.saves; },
    get audio() { return { running: !!audio.context && audio.context.state === 'running', received: audio.received, worklet: audio.stats }; },
    // The picture on the canvas now, and the retrace it belongs to.
    frame: function () {
      return { retrace: picture.retrace, rgba: Array.from(context.getImageData(0, 0, WIDTH, HEIGHT).data) };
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
  };

  fitCanvas();
  canvas.focus();
  // A kept resume state waits for one key or tap (tcgame-states.js).
  if (window.tcgameStates) window.tcgameStates.firstRun(startRun);
  else startRun();
})();

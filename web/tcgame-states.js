// SPDX-License-Identifier: GPL-2.0-or-later
// Save states in the page: the host's keys (F5 saves the selected slot, F9 loads it, 0 to 9 select
// the quick slot or slot N, Backspace or a controller's left shoulder button held runs time
// backwards), handed to the running game once a retrace (web/web_states.cpp). The slots themselves
// are the game's files under its XDG_DATA_HOME, which the page keeps in IndexedDB; beside each the
// page keeps a picture of its canvas. When the page is hidden (a phone may then discard the tab)
// or closed, the newest moment of play is kept as the resume state; the next visit goes on from
// that moment after one key or tap. Loaded before tcgame-page.js, which starts its first run
// through firstRun; tcgame-pre.js calls attach and prepareRun for each run.
(function () {
  const HOST_KEYS = { F5: 0, F9: 1, Backspace: 2, Digit0: 3 };  // desktop/bindings.h's HostAction
  for (let n = 1; n <= 9; ++n) HOST_KEYS['Digit' + n] = 3 + n;
  const SAVE = 0, REWIND = 2, PAD_REWIND_BUTTON = 4;  // the standard mapping's left shoulder
  const DB = 'tcgame-states', STORE = 'states', RESUME = 'resume';
  const RESUME_PATH = '/tmp/tcgame-resume.tcstate';

  const states = { module: null, queue: [], held: new Set(), padRewind: false, slot: 0, resume: null, kept: 0 };

  // --- IndexedDB: the resume state and the slots' pictures -------------------------------------

  function openStore() {
    return new Promise(function (resolve, reject) {
      let request;
      try { request = indexedDB.open(DB, 1); } catch (e) { reject(e); return; }
      request.onupgradeneeded = function () { request.result.createObjectStore(STORE); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
    });
  }
  function withStore(mode, work) {
    return openStore().then(function (db) {
      return new Promise(function (resolve, reject) {
        const tx = db.transaction(STORE, mode);
        const result = work(tx.objectStore(STORE));
        tx.oncomplete = function () { db.close(); resolve(result.result); };
        tx.onerror = tx.onabort = function () { db.close(); reject(tx.error); };
      });
    });
  }
  const put = function (key, value) { return withStore('readwrite', function (s) { return s.put(value, key); }); };
  const get = function (key) { return withStore('readonly', function (s) { return s.get(key); }); };
  const remove = function (key) { return withStore('readwrite', function (s) { return s.delete(key); }); };

  // --- Keys ------------------------------------------------------------------------------------

  function queue(action, down) { states.queue.push(down ? action : action | 0x80); }

  // Asked by the page before the game about every key (not those typed into its panels): the
  // host's keys never reach the game (nor the browser, whose F5 would reload the page and
  // Backspace go back); true takes the key.
  function onKey(event) {
    const action = HOST_KEYS[event.code];
    if (action === undefined || event.altKey || event.ctrlKey || event.metaKey) return false;
    const down = event.type === 'keydown';
    if (down && event.repeat) return true;
    if (down === states.held.has(event.code)) return true;
    if (down) states.held.add(event.code);
    else states.held.delete(event.code);
    if (down && action >= 3) states.slot = action - 3;
    if (down && action === SAVE) keepPicture(states.slot);
    queue(action, down);
    return true;
  }
  // Keys let go when the page loses the keyboard, as the page does with the game's.
  function releaseHeld() {
    for (const code of states.held) queue(HOST_KEYS[code], false);
    states.held.clear();
  }
  window.addEventListener('blur', releaseHeld);

  // Browsers list no controller before one has been used on the page: until then no poll.
  let padsAnnounced = false;
  window.addEventListener('gamepadconnected', function () { padsAnnounced = true; });

  function pollPad() {
    if (!padsAnnounced || !navigator.getGamepads) return;
    const pads = navigator.getGamepads();
    let held = false;
    for (const pad of pads) {
      if (pad && pad.mapping === 'standard' && pad.buttons[PAD_REWIND_BUTTON] && pad.buttons[PAD_REWIND_BUTTON].pressed) held = true;
    }
    if (held !== states.padRewind) queue(REWIND, held);
    states.padRewind = held;
  }

  // Called by the game once a retrace: the host actions since the last call.
  function takeHostKeys(out) {
    pollPad();
    const n = Math.min(out.length, states.queue.length);
    for (let i = 0; i < n; ++i) out[i] = states.queue[i];
    states.queue.splice(0, n);
    return n;
  }

  function keepPicture(slot) {
    const canvas = document.getElementById('screen');
    if (!canvas) return;
    try { put('picture-' + slot, canvas.toDataURL('image/png')).catch(function () {}); } catch (e) { /* no storage */ }
  }

  // --- The resume state --------------------------------------------------------------------------

  function keepResumeState() {
    const m = states.module;
    if (!m || !m.tcgameResumeState) return;
    let bytes;
    try {
      bytes = m.tcgameResumeState();
    } catch (e) {
      return;  // the run has ended
    }
    if (!bytes) {  // not in play: an older moment kept before is no longer where the player is
      remove(RESUME).catch(function () {});
      return;
    }
    states.kept += 1;
    put(RESUME, bytes).catch(function () {});
  }
  // The first run of the page: at once, or, with a resume state kept, after one key or tap. The
  // page is there now: its keys and its lifecycle take in the host's.
  function firstRun(startRun) {
    window.tcgame.addKeyHandler(onKey);
    window.tcgame.onLifecycle('hidden', releaseHeld);
    window.tcgame.onLifecycle('hidden', keepResumeState);
    window.tcgame.onLifecycle('leaving', keepResumeState);
    get(RESUME).then(function (bytes) {
      if (!bytes) { startRun(); return; }
      const note = document.createElement('div');
      note.id = 'resume-note';
      note.textContent = 'Press a key or tap to go on where you left off';
      note.style.cssText = 'position:absolute;left:0;right:0;top:45%;text-align:center;color:#fff;' +
        'font:16px sans-serif;text-shadow:0 0 4px #000;pointer-events:none';
      const stage = document.getElementById('stage') || document.body;
      stage.appendChild(note);
      const go = function () {
        window.removeEventListener('keydown', go, true);
        window.removeEventListener('pointerdown', go, true);
        note.remove();
        states.resume = bytes;
        remove(RESUME).catch(function () {});
        startRun();
      };
      window.addEventListener('keydown', go, true);
      window.addEventListener('pointerdown', go, true);
    }, function () { startRun(); });
  }

  window.tcgameStates = {
    firstRun: firstRun,
    takeHostKeys: takeHostKeys,
    // The desktop's names of the host's keys, which no game key may take.
    keyNames: ['F5', 'F9', 'Backspace', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'],
    // Each run: its module, and before it starts, the resume state as its TCGAME_STATE.
    attach: function (module) { states.module = module; },
    prepareRun: function (FS, ENV) {
      if (!states.resume) return;
      FS.writeFile(RESUME_PATH, states.resume);
      ENV.TCGAME_STATE = RESUME_PATH;
      states.resume = null;
    },
    // For the page test.
    get resumeStatesKept() { return states.kept; },
    picture: function (slot) { return get('picture-' + slot); },
  };
})();

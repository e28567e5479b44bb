// SPDX-License-Identifier: GPL-2.0-or-later
// Runs inside every instance of the game's module (one run of the game, started by the page in
// tcgame-page.js, which passes itself as Module.tcgamePage). It prepares the run's files, the
// timer that the game's waits yield to, and the trace device.
//
// Files: /tcgame is kept in the browser's IndexedDB. /tcgame/files holds the data files the player
// dropped onto the page and is the run's current directory, so they win over the built-in set name
// by name; /tcgame/save is XDG_DATA_HOME, where "best" is kept for the built-in set. The game
// writes "best" with an fsync, which stores the mount in IndexedDB: every write is saved at once.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const page = Module.tcgamePage;
  const root = '/tcgame';

  // Every store into IndexedDB passes here, so the page learns of a full or blocked storage.
  const storeMount = IDBFS.syncfs;
  IDBFS.syncfs = function (mount, populate, done) {
    storeMount.call(IDBFS, mount, populate, function (error) {
      if (error) page.storageFailed(error);
      else if (!populate) page.storageSaved();
      done(error);
    });
  };

  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('tcgame-files');
  FS.syncfs(true, function () {
    for (const dir of [root + '/files', root + '/save']) {
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    page.prepareFiles(FS, root + '/files', root + '/save/tcgame');
    FS.chdir(root + '/files');
    ENV.XDG_DATA_HOME = root + '/save';
    const settings = page.settings();
    for (const name in settings) ENV[name] = settings[name];
    // Save states (tcgame-states.js): the host's keys, the resume state of this run and the one it
    // may start from.
    if (window.tcgameStates) {
      Module.tcgameStates = window.tcgameStates;
      Module.tcgameResumeState = function () {
        const size = _tcgame_resume_state();
        const at = _tcgame_resume_state_data();
        return size === 0 ? null : HEAPU8.slice(at, at + size);
      };
      window.tcgameStates.attach(Module);
      window.tcgameStates.prepareRun(FS, ENV);
    }
    if (page.traceWanted()) ENV.TCGAME_TRACE = makeTraceDevice(page);
    Module.tcgameReadFile = function (path) { return FS.readFile(path); };
    Module.tcgameDataFileNames = function () {
      return UTF8ToString(_tcgame_data_file_names()).split('\n').filter(Boolean);
    };
    removeRunDependency('tcgame-files');
  });
});

// A terminal device whose lines go to the page: the same lines TCGAME_TRACE writes to a file. Being
// a terminal, the C library hands each line over as it ends rather than a buffer at a time.
function makeTraceDevice(page) {
  const path = '/dev/tcgame-trace';
  const device = FS.makedev(64, 0);
  const emit = function (tty) {
    page.traceLine(UTF8ArrayToString(tty.output, 0));
    tty.output = [];
  };
  TTY.register(device, {
    put_char: function (tty, c) {
      if (c === null || c === 10) emit(tty);
      else tty.output.push(c);
    },
    flush: function (tty) { if (tty.output.length > 0) emit(tty); },
  });
  FS.mkdev(path, device);
  return path;
}

// The timer of the game's waits. A wait resolves through a message rather than straight from the
// timer, so that the next wait's timer is not nested in this one's and the browser does not
// stretch it to 4 ms. Before each wait the page sends out what the game made since the last
// (the speaker's samples). While nothing moves and nothing sounds, the page may let a wait last
// longer (stillWait): the game then catches up on the retraces it slept through in one go, and
// wakes about ten times a second rather than at every retrace. Input ends such a wait at its own
// time (tcgameWakeForInput), so a key still reaches the game at once. tcgameWakeNow ends the
// current wait at once.
(function () {
  const channel = new MessageChannel();
  let wake = null;
  let timer = 0;
  let due = 0;          // when the wait the game asked for ends
  let stretched = false;
  const resolveSoon = function () { channel.port2.postMessage(0); };
  channel.port1.onmessage = function () { Module.tcgameWakeNow(); };
  Module.tcgameWait = function (ms) {
    const page = Module.tcgamePage;
    page.beforeWait();
    const longer = page.stillWait();
    due = performance.now() + ms;
    stretched = longer > ms;
    return new Promise(function (resolve) {
      wake = resolve;
      timer = setTimeout(resolveSoon, stretched ? longer : ms);
    });
  };
  Module.tcgameWakeForInput = function () {
    if (!wake || !stretched) return;
    stretched = false;
    clearTimeout(timer);
    const left = due - performance.now();
    if (left > 0) timer = setTimeout(resolveSoon, left);
    else resolveSoon();
  };
  Module.tcgameWakeNow = function () {
    clearTimeout(timer);
    stretched = false;
    const resolve = wake;
    wake = null;
    if (resolve) resolve();
  };
})();

// The page test of the browser build: serves build-web/ on localhost, drives the system's Chromium
// headless through playwright-core and checks the page as a player meets it: the title picture
// (pixel for pixel against the desktop build's capture of the same retrace), a key that starts a
// game and its mission intro, Fire making a shot, "best" kept over a reload, a dropped file that is
// no data file refused by name, and a dropped "cfg" that changes the start mission.
// Usage: node page-test.mjs WEB_DIR NATIVE_TCGAME   (CHROMIUM names the browser, else PATH)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_FLAGS, check, field, findChromium, finish, press, startServer, waitFor } from './harness.mjs';
import { readPng } from './png.mjs';

const [webDir, nativeArg] = process.argv.slice(2);
const nativeGame = nativeArg && resolve(nativeArg);
if (!webDir || !nativeGame) {
  console.error('usage: node page-test.mjs WEB_DIR NATIVE_TCGAME');
  process.exit(2);
}

// A headless run of the desktop build in a fresh folder holding the given files; stopAt ends it.
function nativeRun(files, settings, body) {
  const dir = mkdtempSync(join(tmpdir(), 'tcgame-native-'));
  try {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), Buffer.from(bytes));
    const run = spawnSync(nativeGame, [], {
      cwd: dir,
      env: Object.assign({ PATH: process.env.PATH, HOME: dir, XDG_DATA_HOME: dir, TCGAME_VIDEO: 'none', TCGAME_AUDIO: 'none' }, settings),
      encoding: 'utf8', timeout: 60000,
    });
    if (run.status === null) throw new Error(`the desktop build did not run: ${run.error}`);
    return body(run, dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The desktop build's pictures of the given retraces, headless on the virtual clock.
function nativeCaptures(retraces) {
  const settings = { TCGAME_CAPTURE: 'capture', TCGAME_CAPTURE_AT: retraces.join(','), TCGAME_STOP_AT: String(Math.max(...retraces) + 1) };
  return nativeRun({}, settings, (run, dir) => {
    if (run.status !== 0) throw new Error(`the desktop build failed: ${run.stderr}`);
    const pictures = new Map();
    for (const r of retraces) pictures.set(r, readPng(join(dir, 'capture', String(r).padStart(6, '0') + '.png')).rgb);
    return pictures;
  });
}

function samePicture(rgba, rgb) {
  let differ = 0;
  for (let i = 0; i < 320 * 200; ++i) {
    if (rgba[i * 4] !== rgb[i * 3] || rgba[i * 4 + 1] !== rgb[i * 3 + 1] || rgba[i * 4 + 2] !== rgb[i * 3 + 2]) ++differ;
  }
  return differ;
}

// Drops files onto the page through a real drop event.
async function drop(page, files) {
  await page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, files);
}

// The title shows no pages of its own (no trace lines); it takes keys once its reveal of 200
// retraces is over.
const waitRunning = (page) => waitFor(page, 'a running game at the title',
  () => tcgame.state === 'running' && tcgame.retrace > 210);

// A press of a button of the page's stand-in game controller (standard mapping).
async function padPress(page, button, ms = 150) {
  await page.evaluate((b) => { window.testPad.buttons[b].pressed = true; }, button);
  await page.waitForTimeout(ms);
  await page.evaluate((b) => { window.testPad.buttons[b].pressed = false; }, button);
}

// A browser that keeps no files for the page (private mode, full storage): said once on the page,
// and the game plays on without saving. The game is played with a controller this time: Start
// starts it, Back quits.
async function blockedStorage(browserPath, url) {
  const profile = mkdtempSync(join(tmpdir(), 'tcgame-chromium-'));
  const context = await chromium.launchPersistentContext(profile, { executablePath: browserPath, headless: true, args: CHROMIUM_FLAGS });
  try {
    await context.addInitScript(() => {
      IDBFactory.prototype.open = function () { throw new DOMException('The storage is blocked', 'SecurityError'); };
      window.testPad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [window.testPad];
    });
    const page = context.pages()[0] || await context.newPage();
    await page.goto(url);
    await waitRunning(page);
    await padPress(page, 9);
    const intro = await waitFor(page, 'the intro after Start', () => / screen=intro /.test(tcgame.lastTrace) && tcgame.lastTrace);
    check(field(intro, 'mission') === '1', 'Start on a game controller starts a game');
    await waitFor(page, 'play', () => / screen=play /.test(tcgame.lastTrace), null, 20000);
    await padPress(page, 8, 300);
    check(await waitFor(page, 'the end of the game after Back', () => tcgame.state === 'ended'), 'Back on a game controller quits');
    const end = await page.evaluate(() => ({ code: tcgame.exitCode, texts: tcgame.messages.map((m) => m.text) }));
    const said = end.texts.filter((t) => t.includes('does not let the page keep its files'));
    check(said.length === 1 && end.code === 0, `blocked storage is said once and the game plays on (${said.length} messages, exit ${end.code})`);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const browserPath = findChromium();
  if (!browserPath) throw new Error('no Chromium found (install chromium, or set CHROMIUM)');
  const { server, port } = await startServer(webDir);
  const profile = mkdtempSync(join(tmpdir(), 'tcgame-chromium-'));
  const url = `http://127.0.0.1:${port}/?trace=1`;
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: browserPath,
      headless: true,
      args: CHROMIUM_FLAGS,
    });
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (e) => check(false, `no script error on the page (${e.message})`));
    await page.goto(url);

    // The title picture, pixel for pixel as the desktop build shows it at the same retrace.
    const first = await waitFor(page, 'the first picture', () => tcgame.firstPicture && tcgame.firstPicture.retrace);
    await waitFor(page, 'the title revealed', () => tcgame.retrace > 240);
    const later = await page.evaluate(() => tcgame.frame());
    const firstPicture = await page.evaluate(() => tcgame.firstPicture);
    const native = nativeCaptures([firstPicture.retrace, later.retrace]);
    check(samePicture(firstPicture.rgba, native.get(firstPicture.retrace)) === 0,
      `the first picture (retrace ${firstPicture.retrace}) is the desktop build's picture of that retrace`);
    check(samePicture(later.rgba, native.get(later.retrace)) === 0,
      `the title picture at retrace ${later.retrace} is the desktop build's picture of that retrace`);
    check(samePicture(later.rgba, new Uint8Array(320 * 200 * 3)) > 320 * 100, 'the title picture is not a black screen');
    const ready = await page.evaluate(() => ({ running: tcgame.runningAt, title: tcgame.opened }));
    console.log(`     after navigation: the game runs at ${Math.round(ready.running)} ms, the title screen ` +
      `(retrace ${ready.title.retrace}) begins at ${Math.round(ready.title.time)} ms, its first ` +
      `non-black picture (retrace ${firstPicture.retrace}) shows at ${Math.round(firstPicture.time)} ms`);

    // The clock is the real one: 70 retraces a second.
    const pace = await page.evaluate(async () => {
      const r0 = tcgame.retrace, t0 = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 2000));
      return (tcgame.retrace - r0) * 1000 / (performance.now() - t0);
    });
    check(Math.abs(pace - 70) < 5, `the page runs at 70 retraces a second (${pace.toFixed(1)})`);

    // A key starts a game: the mission intro, then play; Fire makes a shot.
    check(await page.evaluate(() => tcgame.readFile('/tcgame/save/tcgame/best')) === null, 'a fresh browser has no "best"');
    await press(page, 'Enter');
    const intro = await waitFor(page, 'the mission intro', () => / screen=intro /.test(tcgame.lastTrace) && tcgame.lastTrace);
    check(field(intro, 'mission') === '1', `the mission intro of mission 1 appears (${field(intro, 'mission')})`);
    // Its colours fade in over the first view of the map.
    const lit = await waitFor(page, 'the intro on the canvas', () => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++n;
      return / screen=intro /.test(tcgame.lastTrace) && n > 1000 && n;
    }, null, 5000);
    check(lit > 1000, `the intro is on the canvas (${lit} lit pixels)`);
    await waitFor(page, 'play', () => / screen=play /.test(tcgame.lastTrace), null, 20000);
    const before = await page.evaluate(() => {
      window.keptDefault = [];
      window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.keptDefault.push(e.code); });
      return tcgame.trace.length;
    });
    await press(page, 'Space', 300);
    await press(page, 'ArrowUp');
    const shot = await waitFor(page, 'a shot', (from) => tcgame.trace.slice(from).some((l) => / pshots=[1-9]/.test(l)), before, 5000);
    check(shot === true, 'Fire makes a shot');
    check((await page.evaluate(() => window.keptDefault)).length === 0, 'the browser does nothing else with the game\'s keys');
    const audio = await page.evaluate(() => tcgame.audio);
    check(audio.running && audio.received > 0, `the speaker reaches Web Audio (${JSON.stringify(audio)})`);

    // Esc ends the game, which writes "best"; the browser keeps it over a reload.
    await press(page, 'Escape');
    await waitFor(page, 'the end of the game', () => tcgame.state === 'ended' && tcgame.saves > 0);
    const best = await page.evaluate(() => tcgame.readFile('/tcgame/save/tcgame/best'));
    check(best !== null && best.length === 20, `the game wrote "best" (${best && best.length} bytes)`);
    await page.reload();
    await waitRunning(page);
    const kept = await page.evaluate(() => tcgame.readFile('/tcgame/save/tcgame/best'));
    check(kept !== null && JSON.stringify(kept) === JSON.stringify(best), '"best" survives a reload');

    // Dropped files: one that is no data file is refused by name; a "cfg" changes the start mission.
    await drop(page, [{ name: 'notes.txt', bytes: [1, 2, 3] }]);
    const refused = await waitFor(page, 'the refusal', () => tcgame.messages.map((m) => m.text).find((t) => t.includes('notes.txt')));
    check(/"notes\.txt" is not a data file of the game/.test(refused), `a dropped non-data file is refused by name (${refused})`);
    const runs = await page.evaluate(() => tcgame.startedAt);
    await drop(page, [{ name: 'CFG', bytes: [3, 10, 4] }]);
    await waitFor(page, 'a new run', (t) => tcgame.startedAt !== t && tcgame.state === 'running', runs);
    await waitRunning(page);
    check(JSON.stringify(await page.evaluate(() => tcgame.filesInUse)) === '["CFG"]', 'the page lists the dropped "cfg"');
    await press(page, 'Enter');
    const third = await waitFor(page, 'the intro after the drop', () => / screen=intro /.test(tcgame.lastTrace) && tcgame.lastTrace);
    check(field(third, 'mission') === '3' && field(third, 'credits') === '4',
      `a dropped "cfg" changes the start mission (mission=${field(third, 'mission')} credits=${field(third, 'credits')})`);

    // A broken data file behaves as on the desktop: a background picture without its chunk stops
    // the game once a key ends the title.
    const broken = { 'back.vzk': [0x61, 0x62, 0x63] };
    const desktop = nativeRun(Object.assign({ keys: Array.from(Buffer.from('300 +enter\n310 -enter\n')) }, broken),
      { TCGAME_KEYS: 'keys', TCGAME_STOP_AT: '3000' }, (run) => ({
        status: run.status, lines: run.stderr.split('\n').filter((l) => l.startsWith('tcgame:') && !l.includes('using')),
      }));
    const before2 = await page.evaluate(() => tcgame.startedAt);
    await drop(page, [{ name: 'back.vzk', bytes: broken['back.vzk'] }]);
    await waitFor(page, 'a new run', (t) => tcgame.startedAt !== t && tcgame.state === 'running', before2);
    await waitRunning(page);
    await press(page, 'Enter');
    await waitFor(page, 'the end of the run with the broken file', () => tcgame.state === 'ended');
    const stop = await page.evaluate(() => ({ code: tcgame.exitCode, texts: tcgame.messages.map((m) => m.text) }));
    check(stop.code === desktop.status && desktop.lines.length > 0 && desktop.lines.every((l) => stop.texts.includes(l)),
      `a broken data file ends the run as on the desktop (exit ${stop.code}, ${JSON.stringify(desktop.lines)})`);
    await page.click('#forget');
    await waitRunning(page);
    check((await page.evaluate(() => tcgame.filesInUse)).length === 0, '"Forget my files" brings back the built-in set');
    await context.close();
    context = null;
    await blockedStorage(browserPath, url);
  } finally {
    if (context) await context.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
}

finish(main, 'web-test');

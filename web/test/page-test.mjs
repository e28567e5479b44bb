// SPDX-License-Identifier: GPL-2.0-or-later
// The page test of the browser build: serves build-web/ on localhost, drives the system's Chromium
// headless through playwright-core and checks the page as a player meets it: the title picture
// (pixel for pixel against the desktop build's capture of the same retrace), a key that starts a
// game and its mission intro, Fire making a shot, no touch controls on a desktop screen, a still
// pause screen that draws nothing and wakes the game seldom but takes a key at once, F12's PNG,
// "best" kept over a reload, a dropped file that is no data file refused by name, a dropped "cfg"
// that changes the start mission; then phones in landscape and portrait (the picture's size, touch
// on Fire, the stick, both at once), a key binding from the settings panel kept over a reload, and
// offline play with a new build replacing the old.
// Usage: node page-test.mjs WEB_DIR NATIVE_TCGAME   (CHROMIUM names the browser, else PATH)
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_FLAGS, check, field, findChromium, finish, press, startServer, waitFor, waitRunning } from './harness.mjs';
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

// The trace's lines from `from` on that show play.
const playLines = (page, from) => page.evaluate((f) => tcgame.trace.slice(f).filter((l) => / screen=play /.test(l)), from);
const traceLength = (page) => page.evaluate(() => tcgame.trace.length);

// From the title into play (Pause on the touch screen, or Enter).
async function startGame(page, pressStart) {
  await pressStart();
  await waitFor(page, 'the mission intro', () => / screen=intro /.test(tcgame.lastTrace));
  await waitFor(page, 'play', () => / screen=play /.test(tcgame.lastTrace), null, 20000);
}

// Fingers on the touch screen through Chromium's touch emulation: each move lists every finger
// that is down (by id), as a touch screen reports them.
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  async centreOf(page, name) {
    const box = await page.getByRole('button', { name, exact: true }).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  points() { return [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id })); }
  async put(id, at) {
    const type = this.down.has(id) ? 'touchMove' : 'touchStart';
    this.down.set(id, at);
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: this.points() });
  }
  async lift(id) {
    if (!this.down.delete(id)) return;
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: this.points() });
  }
}

// The x of the ship in the last line of play, and whether a shot flew in the lines from `from` on.
async function shipAndShots(page, from) {
  const lines = await playLines(page, from);
  return { x: Number(field(lines[lines.length - 1], 'x')), shot: lines.some((l) => / pshots=[1-9]/.test(l)), lines: lines.length };
}

// A phone in landscape and in portrait: the picture as large as the screen allows, the touch
// controls there, and they play: Pause starts a game, Fire shoots, the stick steers, and a finger on
// each at once does both.
async function phone(browser, url, viewport) {
  const landscape = viewport.width > viewport.height;
  const what = `${viewport.width} x ${viewport.height}`;
  const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => check(false, `no script error on the page (${e.message})`));
    await page.goto(url);
    await waitRunning(page);
    const box = await page.locator('#screen').boundingBox();
    const share = landscape ? box.height / viewport.height : box.width / viewport.width;
    check(share >= 0.95, `${what}: the picture fills ${Math.round(share * 100)} % of the screen's ${landscape ? 'height' : 'width'}`);
    const shown = [];
    for (const name of ['Steer', 'Fire', 'Pause', 'Menu']) if (await page.getByRole('button', { name, exact: true }).isVisible()) shown.push(name);
    check(shown.length === 4, `${what}: the touch controls are shown (${shown.join(', ')})`);
    const fingers = new Fingers(await context.newCDPSession(page));
    const touchHold = async (name, ms) => {
      await fingers.put(1, await fingers.centreOf(page, name));
      await page.waitForTimeout(ms);
      await fingers.lift(1);
    };
    await startGame(page, () => touchHold('Pause', 150));
    await page.waitForTimeout(300);

    // A touch on Fire: a shot, and the game has the key in the frame after the touch.
    let from = await traceLength(page);
    await page.evaluate(() => {
      document.getElementById('touch-fire').addEventListener('pointerdown', () => { window.touchedAt = tcgame.retrace; }, { once: true });
    });
    await touchHold('Fire', 300);
    await page.waitForTimeout(100);
    check((await shipAndShots(page, from)).shot, `${what}: a touch on Fire makes a shot`);
    const felt = await page.evaluate((f) => {
      const lines = tcgame.trace.slice(f).filter((l) => / screen=play /.test(l));
      const number = (l, name) => Number(new RegExp(`(?:^| )${name}=(\\d+)`).exec(l)[1]);
      // The game's keys as the touch came: those of the last page shown before it.
      const before = tcgame.trace.filter((l) => number(l, 'retrace') <= window.touchedAt);
      const idle = number(before[before.length - 1], 'keys');
      const first = lines.find((l) => number(l, 'retrace') > window.touchedAt && number(l, 'keys') !== idle);
      return { after: first ? number(first, 'retrace') - window.touchedAt : null, at: window.touchedAt,
        lines: lines.slice(0, 40).map((l) => `${number(l, 'retrace')}:${number(l, 'keys')}`).join(' ') };
    }, from);
    check(felt.after !== null && felt.after <= 2, `${what}: the game has Fire within ${felt.after} retraces of the touch` +
      (felt.after <= 2 ? '' : ` (touched at ${felt.at}; retrace:keys ${felt.lines})`));

    // The stick: a finger put on its centre, then dragged to the side.
    const stick = await fingers.centreOf(page, 'Steer');
    const drag = async (dx, fire, ms) => {
      await page.waitForTimeout(600);
      const from = await traceLength(page);
      const before = await shipAndShots(page, from - 1);
      await fingers.put(1, stick);
      await fingers.put(1, { x: stick.x + dx, y: stick.y });
      if (fire) await fingers.put(2, await fingers.centreOf(page, 'Fire'));
      await page.waitForTimeout(ms);
      await fingers.lift(2);
      await fingers.lift(1);
      const after = await shipAndShots(page, from);
      return { moved: after.x - before.x, shot: after.shot };
    };
    const left = await drag(-50, false, 500);
    check(left.moved < 0, `${what}: dragging the stick left moves the ship left (${left.moved})`);
    const both = await drag(50, true, 500);
    check(both.moved > 0 && both.shot, `${what}: a finger on the stick and one on Fire at once steer and shoot (moved ${both.moved}, shot ${both.shot})`);
  } finally {
    await context.close();
  }
}

// Offline: once the page was loaded, the game starts with no server at all; and a new build (here
// the copy of the page with a changed page and worker version) replaces the cache of the old.
async function offline(browser, dir) {
  const site = mkdtempSync(join(tmpdir(), 'tcgame-site-'));
  cpSync(dir, site, { recursive: true });
  const { server, port } = await startServer(site);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await waitFor(page, 'the service worker ready', () => tcgame.offlineReady);
    const first = await page.evaluate(() => caches.keys());
    const worker = join(site, 'tcgame-sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next-build'"));
    const index = join(site, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<title>', '<meta name="tcgame-build" content="next"><title>'));
    const later = new Date(Date.now() + 60000);  // as a later build's files, for the server's dates
    for (const f of [worker, index]) utimesSync(f, later, later);
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    let caches = [];
    for (let tries = 0; tries < 100 && !(caches.length === 1 && caches[0] === 'tcgame-next-build'); ++tries) {
      await page.waitForTimeout(100);
      caches = await page.evaluate(() => caches.keys());
    }
    check(first.length === 1 && first[0] !== caches[0], `a new build's worker replaces the cache (${first} -> ${caches})`);
    server.kill();
    await new Promise((resolve) => server.once('exit', resolve));
    await page.reload();
    await waitRunning(page);
    const seen = await page.evaluate(() => ({ title: tcgame.firstPicture !== null, build: !!document.querySelector('meta[name=tcgame-build]'),
      states: typeof window.tcgameStates === 'object' }));
    check(seen.title && seen.build && seen.states,
      `with the server gone, a reload starts the new build at the title, its save states too (${JSON.stringify(seen)})`);
  } finally {
    await context.close();
    server.kill();
    rmSync(site, { recursive: true, force: true });
  }
}

// A key binding set on the settings panel: Fire given to X and taken from Space; after a reload X
// fires and Space does not.
async function binding(browser, url) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    await waitRunning(page);
    await page.click('#open-settings');
    await page.getByRole('button', { name: 'Remove Space from Fire' }).click();
    await page.getByRole('button', { name: 'Add a key for Fire' }).click();
    await page.keyboard.press('x');
    const note = await page.locator('#bind-note').textContent();
    await page.click('#settings-close');
    await page.reload();
    await waitRunning(page);
    const kept = await page.evaluate(() => tcgame.settings.keys.fire);
    check(JSON.stringify(kept) === '["X"]', `a binding from the settings panel survives a reload (fire: ${JSON.stringify(kept)}; "${note}")`);
    await startGame(page, () => press(page, 'Enter'));
    await page.waitForTimeout(300);
    let from = await traceLength(page);
    await press(page, 'Space', 400);
    await page.waitForTimeout(200);
    const space = await shipAndShots(page, from);
    from = await traceLength(page);
    await press(page, 'x', 400);
    await page.waitForTimeout(200);
    const x = await shipAndShots(page, from);
    check(x.shot && !space.shot, `in play, X fires and Space no longer does (X ${x.shot}, Space ${space.shot})`);
  } finally {
    await context.close();
  }
}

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
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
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
  const { server, port } = await startServer(webDir);
  const profile = mkdtempSync(join(tmpdir(), 'tcgame-chromium-'));
  const url = `http://127.0.0.1:${port}/?trace=1`;
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: browserPath,
      headless: true,
      args: CHROMIUM_FLAGS,
      acceptDownloads: true,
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
    // A still speaker lets the page suspend the context; a suspended one was running.
    check((audio.running || audio.suspended) && audio.received > 0, `the speaker reaches Web Audio (${JSON.stringify(audio)})`);
    const touchShown = [];
    for (const name of ['Steer', 'Fire', 'Pause', 'Menu']) if (await page.getByRole('button', { name, exact: true }).isVisible()) touchShown.push(name);
    check(touchShown.length === 0, `a desktop screen shows no touch controls (${touchShown.join(', ')})`);

    // The pause screen stands still: the game runs on, the canvas is not drawn again.
    await press(page, 'Enter');
    await waitFor(page, 'the pause', () => / screen=pause /.test(tcgame.lastTrace), null, 3000).catch(() => null);
    await page.waitForTimeout(700);
    const still = await page.evaluate(async () => {
      const d0 = tcgame.drawn, r0 = tcgame.retrace;
      await new Promise((resolve) => setTimeout(resolve, 1000));
      return { drawn: tcgame.drawn - d0, retraces: tcgame.retrace - r0, screen: / screen=(\S+)/.exec(tcgame.lastTrace)[1] };
    });
    check(still.drawn === 0 && still.retraces > 60, `a still pause screen draws no new pictures for a second (${JSON.stringify(still)})`);

    // F12 saves the still picture as a PNG at 4:3: 1600 x 1200, each pixel 5 x 6.
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), press(page, 'F12')]);
    const shown = await page.evaluate(() => tcgame.frame());
    const png = readPng(await download.path());
    let unlike = png.width === 1600 && png.height === 1200 ? 0 : -1;
    for (let y = 0; unlike >= 0 && y < 1200; ++y) {
      for (let x = 0; x < 1600; ++x) {
        const from = (Math.floor(y / 6) * 320 + Math.floor(x / 5)) * 4, at = (y * 1600 + x) * 3;
        if (png.rgb[at] !== shown.rgba[from] || png.rgb[at + 1] !== shown.rgba[from + 1] || png.rgb[at + 2] !== shown.rgba[from + 2]) ++unlike;
      }
    }
    check(/^tcgame-.*\.png$/.test(download.suggestedFilename()) && unlike === 0,
      `F12 downloads the picture as a PNG at 4:3 (${download.suggestedFilename()}, ${png.width} x ${png.height}, ${unlike} pixels unlike the picture)`);

    // Once the speaker is still too, the still screen wakes the game about ten times a second
    // rather than at every retrace; a key still reaches the game at once.
    await waitFor(page, 'a still speaker', () => !tcgame.audio.running, null, 3000).catch(() => null);
    const woken = await page.evaluate(async () => {
      const w0 = tcgame.waits;
      await new Promise((resolve) => setTimeout(resolve, 1000));
      return tcgame.waits - w0;
    });
    check(woken <= 20, `a still pause screen wakes the game ${woken} times a second`);
    // The milliseconds from the key to the first page of the game that shows it held.
    await page.evaluate(() => {
      window.keyFelt = new Promise((resolve) => {
        window.addEventListener('keydown', () => {
          const t0 = performance.now(), from = tcgame.trace.length;
          const look = setInterval(() => {
            if (!tcgame.trace.slice(from).some((l) => !/ keys=0 /.test(l))) return;
            clearInterval(look);
            resolve(performance.now() - t0);
          }, 1);
        }, { once: true });
      });
    });

    // Esc resumes from the pause, and ends the game, which writes "best"; the browser keeps it
    // over a reload.
    await press(page, 'Escape');
    const feltMs = await page.evaluate(() => Promise.race([window.keyFelt, new Promise((r) => setTimeout(() => r(null), 2000))]));
    check(feltMs !== null && feltMs < 40, `the still pause screen's game has Esc ${feltMs && feltMs.toFixed(0)} ms after the key`);
    await page.waitForTimeout(300);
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
    const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: CHROMIUM_FLAGS });
    try {
      await phone(browser, url, { width: 844, height: 390 });
      await phone(browser, url, { width: 390, height: 844 });
      await binding(browser, url);
      await offline(browser, webDir);
    } finally {
      await browser.close();
    }
  } finally {
    if (context) await context.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
}

finish(main, 'web-test');

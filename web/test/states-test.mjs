// SPDX-License-Identifier: GPL-2.0-or-later
// The page test of save states in the browser build (web/tcgame-states.js): in headless Chromium,
// a slot saved with F5 (which must not reload the page) survives a reload and loads with F9;
// Backspace held rewinds; and a page hidden in the middle of a mission, reloaded, goes on after
// one key from the frame it stopped at.
// Usage: node states-test.mjs WEB_DIR   (CHROMIUM names the browser, else PATH)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_FLAGS, check, field, findChromium, finish, press, startServer, waitFor } from './harness.mjs';

const [webDir] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node states-test.mjs WEB_DIR');
  process.exit(2);
}

const SLOT3 = '/tcgame/save/tcgame/states/slot3.tcstate';

async function main() {
  const browserPath = findChromium();
  const { server, port } = await startServer(webDir);
  const profile = mkdtempSync(join(tmpdir(), 'tcgame-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: browserPath, headless: true,
      args: CHROMIUM_FLAGS,
    });
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (e) => check(false, `no script error on the page (${e.message})`));
    await page.goto(`http://127.0.0.1:${port}/?trace=1`);
    await waitFor(page, 'the title', () => tcgame.state === 'running' && tcgame.retrace > 210);
    await press(page, 'Enter');
    await waitFor(page, 'play', () => / screen=play /.test(tcgame.lastTrace), null, 30000);
    await press(page, 'ArrowUp', 400);

    // Slot 3, saved with F5: the page stays (F5 is the game's, not the browser's reload).
    const started = await page.evaluate(() => tcgame.startedAt);
    await press(page, 'Digit3');
    await press(page, 'F5');
    await waitFor(page, 'slot 3 written', (p) => tcgame.readFile(p) !== null, SLOT3);
    check(await page.evaluate(() => tcgame.startedAt) === started, 'F5 saves a state and does not reload the page');
    const savedAt = await page.evaluate(() => tcgame.lastTrace);
    check(await page.evaluate(() => window.tcgameStates.picture(3).then((p) => typeof p === 'string' && p.startsWith('data:image/png'))),
      'a picture of the moment is kept beside the slot');

    // Backspace held runs time backwards: the trace shows frames going back.
    const before = await page.evaluate(() => tcgame.trace.length);
    await press(page, 'Backspace', 700);
    const rewound = await page.evaluate((from) => tcgame.trace.slice(from).filter((l) => / state=rewind /.test(l))
      .map((l) => Number(/ frame=(\d+)/.exec(l)[1])), before);
    check(rewound.length > 10 && rewound.every((f, i) => i === 0 || f < rewound[i - 1]),
      `Backspace held rewinds frame by frame (${rewound.length} steps back)`);
    await waitFor(page, 'play after the rewind', () => / screen=play /.test(tcgame.lastTrace));

    // The page hidden in the middle of the mission keeps a resume state of the frame it was at.
    await page.waitForTimeout(500);
    const hidden = await page.evaluate(() => {
      const play = tcgame.trace.filter((l) => / screen=play /.test(l));
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return { kept: window.tcgameStates.resumeStatesKept, frame: Number(/ frame=(\d+)/.exec(play[play.length - 1])[1]) };
    });
    check(hidden.kept === 1, 'hiding the page keeps a resume state');
    await page.waitForTimeout(300);

    // A reload waits for one key, then goes on from that frame; the slot is still there.
    await page.reload();
    await waitFor(page, 'the resume note', () => !!document.getElementById('resume-note'));
    await page.waitForTimeout(300);
    check(await page.evaluate(() => tcgame.state) === 'idle', 'the reloaded page waits for a key before it goes on');
    await press(page, 'KeyA');
    const resumed = await waitFor(page, 'the resumed run', () => tcgame.trace.find((l) => / state=resume /.test(l)));
    const next = await waitFor(page, 'play after the resume', () => {
      const i = tcgame.trace.findIndex((l) => / state=resume /.test(l));
      return i >= 0 && tcgame.trace.slice(i + 1).find((l) => / screen=play /.test(l));
    });
    check(Number(field(resumed, 'frame')) === hidden.frame && Number(field(next, 'frame')) === hidden.frame + 1,
      `the reload goes on from the frame the page was hidden at (${field(resumed, 'frame')}, then ${field(next, 'frame')}; hidden at ${hidden.frame})`);
    check(await page.evaluate((p) => tcgame.readFile(p) !== null, SLOT3), 'a saved slot survives a reload');

    // F9 loads the selected slot: the trace shows the frame it arrives at.
    await press(page, 'Digit3');
    await press(page, 'F9');
    const loaded = await waitFor(page, 'the load', () => tcgame.trace.find((l) => / state=load /.test(l)));
    check(field(loaded, 'frame') !== null && field(loaded, 'mission') === field(savedAt, 'mission'),
      `F9 loads slot 3 (${loaded})`);
  } finally {
    if (context) await context.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
}

finish(main, 'states-test');

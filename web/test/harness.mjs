// SPDX-License-Identifier: GPL-2.0-or-later
// What the page tests and the page's CPU bench share: their checks and failures, the system's
// Chromium and its flags, a local web server for the page, waits on the page (which tell what the
// page was doing when they time out), key presses and trace fields, and the end of a test.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { join, delimiter } from 'node:path';

export const failures = [];
export function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      try { accessSync(path, constants.X_OK); return path; } catch { /* next */ }
    }
  }
  throw new Error('no Chromium found (install chromium, or set CHROMIUM)');
}

// python3's http.server on a free port of localhost; resolves once it listens.
export function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /port (\d+)/.exec(out);
      if (m) resolve({ server, port: Number(m[1]) });
    });
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${out}`)));
    setTimeout(() => reject(new Error('http.server did not start')), 10000);
  });
}

export async function waitFor(page, what, test, arg, timeout = 15000) {
  try {
    return await (await page.waitForFunction(test, arg, { timeout, polling: 20 })).jsonValue();
  } catch (e) {
    const state = await page.evaluate(() => ({ state: tcgame.state, last: tcgame.lastTrace, messages: tcgame.messages }))
      .catch(() => null);
    throw new Error(`timed out waiting for ${what}; page: ${JSON.stringify(state)}`);
  }
}

// A key held for a while, as a player presses it (the game looks at its keys once a frame).
export async function press(page, key, ms = 150) {
  await page.keyboard.down(key);
  await page.waitForTimeout(ms);
  await page.keyboard.up(key);
}

// The title shows no pages of its own (no trace lines); it takes keys once its reveal of 200
// retraces is over.
export const waitRunning = (page) => waitFor(page, 'a running game at the title',
  () => tcgame.state === 'running' && tcgame.retrace > 210);

export function field(line, name) {
  const m = new RegExp(`(?:^| )${name}=(\\S+)`).exec(line || '');
  return m ? m[1] : null;
}

// Headless (playwright adds that, a fresh profile and --no-sandbox) with nothing that calls home.
export const CHROMIUM_FLAGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

// Runs a test's main and ends the process: 0 when every check passed.
export function finish(main, name) {
  main().then(() => {
    if (failures.length > 0) {
      console.error(`${name}: ${failures.length} check(s) failed`);
      process.exit(1);
    }
    console.log(`${name}: all checks passed`);
  }, (e) => {
    console.error(`${name}: ${e.message}`);
    process.exit(1);
  });
}

// SPDX-License-Identifier: GPL-2.0-or-later
// The README's pictures of the page on a phone (touch, 844 x 390 and 390 x 844, twice the pixels),
// in play: node phone-screenshots.mjs WEB_DIR OUT_DIR (run from build-emcc/web-test/, where
// make web-test installs playwright-core).
import { chromium } from 'playwright-core';
import { join } from 'node:path';
import { CHROMIUM_FLAGS, findChromium, startServer, waitFor, waitRunning } from './harness.mjs';

const [webDir, outDir] = process.argv.slice(2);
const { server, port } = await startServer(webDir);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: CHROMIUM_FLAGS });
try {
  for (const [name, viewport] of [['phone-landscape', { width: 844, height: 390 }], ['phone-portrait', { width: 390, height: 844 }]]) {
    const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/?trace=1&no-offline`);
    await waitRunning(page);
    await page.getByRole('button', { name: 'Pause', exact: true }).tap();
    await waitFor(page, 'play', () => / screen=play /.test(tcgame.lastTrace), null, 20000);
    await page.waitForTimeout(2500);
    await page.screenshot({ path: join(outDir, `${name}.png`) });
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
}

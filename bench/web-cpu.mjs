// SPDX-License-Identifier: GPL-2.0-or-later
// The page's cost in headless Chromium (software rendering): the CPU time of the renderer and the
// GPU process, as a share of one core, over a stretch of play, a still pause screen and the still
// title. Read from /proc (user + system time of each process), so Linux only.
// Usage: node web-cpu.mjs WEB_DIR   (PLAY_SECONDS, STILL_SECONDS change the stretches;
// BENCH_THREADS=1 prints the time by thread, BENCH_FLOOR=1 first measures the browser's own floor
// (a blank page, a still canvas of the game's size, and the same canvas given a new picture at
// every display frame), BENCH_PROFILE=1 the page's busiest JavaScript and
// wasm functions by self time, sampled through the DevTools protocol: a page built with
// -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs names the wasm functions.)
import { readFileSync, readdirSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { CHROMIUM_FLAGS, findChromium, startServer, waitFor, press, waitRunning } from './harness.mjs';

const webDir = process.argv[2];
if (!webDir) {
  console.error('usage: node web-cpu.mjs WEB_DIR');
  process.exit(2);
}
const PLAY_SECONDS = Number(process.env.PLAY_SECONDS || 30);
const STILL_SECONDS = Number(process.env.STILL_SECONDS || 10);
const TICKS_PER_SECOND = 100;  // Linux's USER_HZ

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null;
  }
}

function commandLine(pid) {
  try { return readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { return ''; }
}

// The browser process: the one started with our marker and no --type= of a child.
function browserProcess(marker) {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const cmd = commandLine(name);
    if (cmd.includes(marker) && !cmd.includes('--type=')) return Number(name);
  }
  throw new Error('the browser process was not found');
}

// The browser's renderer and GPU processes, by the --type= of their command lines.
function chromiumProcesses(browserPid) {
  const found = { renderer: [], gpu: [] };
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let pid = Number(name), s = stat(pid), descendant = false;
    for (let hops = 0; s && hops < 6; ++hops) {
      if (s.ppid === browserPid) { descendant = true; break; }
      s = stat(s.ppid);
    }
    if (!descendant) continue;
    const cmd = commandLine(name);
    if (cmd.includes('--type=renderer') && !cmd.includes('--extension-process')) found.renderer.push(Number(name));
    if (cmd.includes('--type=gpu-process')) found.gpu.push(Number(name));
  }
  return found;
}

// CPU ticks by thread name of the given processes (BENCH_THREADS=1 prints where the time goes).
function threadTicks(pids) {
  const by = new Map();
  for (const pid of pids) {
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tasks) {
      const s = stat(`${pid}/task/${tid}`);
      let name = '';
      try { name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim(); } catch { continue; }
      if (s) by.set(name, (by.get(name) || 0) + s.ticks);
    }
  }
  return by;
}

function ticksOf(pids) { return pids.reduce((sum, pid) => sum + ((stat(pid) || { ticks: 0 }).ticks), 0); }

// The functions of the page's main thread with the most self time, as a share of one core.
async function profiled(cdp, elapsedMs, work) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  await cdp.send('Profiler.start');
  await work();
  const { profile } = await cdp.send('Profiler.stop');
  const nodes = new Map(profile.nodes.map((n) => [n.id, n.callFrame]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const f = nodes.get(id);
    const name = `${f.functionName || '(anonymous)'} ${f.url.slice(f.url.lastIndexOf('/') + 1)}`;
    self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i] || 0));
  });
  const top = [...self].filter(([name]) => !name.startsWith('(idle)')).sort((a, b) => b[1] - a[1]).slice(0, 12);
  console.log(`  busiest: ${top.map(([name, us]) => `${name} ${(us / 10 / elapsedMs()).toFixed(2)}`).join(', ')}`);
}

// Percent of a core each kind of process spent while `during` ran for `seconds`.
async function measure(browserPid, seconds, during, cdp) {
  const procs = chromiumProcesses(browserPid);
  const all = procs.renderer.concat(procs.gpu);
  const threads0 = threadTicks(all);
  const r0 = ticksOf(procs.renderer), g0 = ticksOf(procs.gpu), t0 = performance.now();
  if (cdp) await profiled(cdp, () => performance.now() - t0, () => during(seconds * 1000));
  else await during(seconds * 1000);
  const elapsed = (performance.now() - t0) / 1000;
  const share = (ticks) => (100 * ticks / TICKS_PER_SECOND) / elapsed;
  if (process.env.BENCH_THREADS) {
    const parts = [];
    for (const [name, ticks] of threadTicks(all)) {
      const used = share(ticks - (threads0.get(name) || 0));
      if (used >= 0.1) parts.push(`${name} ${used.toFixed(1)}`);
    }
    console.log(`  threads: ${parts.join(', ')}`);
  }
  const renderer = share(ticksOf(procs.renderer) - r0), gpu = share(ticksOf(procs.gpu) - g0);
  return { renderer, gpu, both: renderer + gpu };
}

// Steering from side to side with Fire held, as a player does.
async function fly(page, ms) {
  const end = performance.now() + ms;
  await page.keyboard.down('Space');
  for (let i = 0; performance.now() < end; ++i) {
    const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    await page.waitForTimeout(Math.min(400, Math.max(0, end - performance.now())));
    await page.keyboard.up(key);
  }
  await page.keyboard.up('Space');
}

// The browser's floor: pages without the game, with a 320 x 200 canvas shown as large as the
// game's picture on this screen (960 x 720) and, for 'frames', a new picture at every display frame.
const FLOOR_PAGES = [['blank page', ''], ['still canvas', 'still'], ['canvas, new picture each frame', 'frames']];
function floorPage(kind) {
  if (!kind) return '<!DOCTYPE html><title>blank</title>';
  return `<!DOCTYPE html><body style="margin:0;background:#000"><canvas width="320" height="200"
    style="display:block;margin:auto;width:960px;height:720px;image-rendering:pixelated"></canvas><script>
    (function () {  // each page's names its own: setContent keeps the window
      const c = document.querySelector('canvas').getContext('2d', { alpha: false });
      const picture = c.createImageData(320, 200);
      let n = 0;
      const draw = function () {
        for (let i = 0; i < picture.data.length; i += 4) { picture.data[i] = (i >> 2) + n; picture.data[i + 3] = 255; }
        c.putImageData(picture, 0, 0);
        ++n;
        if (${kind === 'frames'}) requestAnimationFrame(draw);
      };
      draw();
    })();</script>`;
}

async function measureFloor(browser, marker, rows) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
  for (const [what, kind] of FLOOR_PAGES) {
    await page.setContent(floorPage(kind));
    await page.waitForTimeout(1000);
    rows.push([`floor: ${what}`, await measure(browserProcess(marker), Math.min(STILL_SECONDS, 5), (ms) => page.waitForTimeout(ms))]);
  }
  await page.close();
}

async function main() {
  const { server, port } = await startServer(webDir);
  const marker = `--tcgame-bench=${process.pid}`;
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: CHROMIUM_FLAGS.concat(marker) });
  const rows = [];
  try {
    if (process.env.BENCH_FLOOR) await measureFloor(browser, marker, rows);
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto(`http://127.0.0.1:${port}/${process.env.BENCH_QUERY || ''}`);
    await waitRunning(page);
    await waitFor(page, 'the title revealed', () => tcgame.retrace > 280);
    const pid = browserProcess(marker);
    const sleep = (ms) => page.waitForTimeout(ms);
    const cdp = process.env.BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
    rows.push(['still title', await measure(pid, Math.min(STILL_SECONDS, 5), sleep, cdp)]);
    await press(page, 'Enter');
    await page.waitForTimeout(6000);  // the mission intro
    rows.push(['play', await measure(pid, PLAY_SECONDS, (ms) => fly(page, ms), cdp)]);
    await press(page, 'Enter');
    await page.waitForTimeout(1000);
    rows.push(['still pause screen', await measure(pid, STILL_SECONDS, sleep, cdp)]);
  } finally {
    await browser.close();
    server.kill();
  }
  console.log('| screen | renderer | GPU process | together |');
  console.log('|---|---|---|---|');
  const pct = (v) => `${v.toFixed(1)} %`;
  for (const [what, m] of rows) console.log(`| ${what} | ${pct(m.renderer)} | ${pct(m.gpu)} | ${pct(m.both)} |`);
}

main().catch((e) => {
  console.error(`web-cpu: ${e.message}`);
  process.exit(1);
});

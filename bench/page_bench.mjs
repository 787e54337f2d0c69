// The browser page's figures, in headless Chromium (Debian's, through the test's
// playwright-core) at 1200x800 and one pixel per CSS pixel, on the local server:
//   node bench/page_bench.mjs SITE_DIR --scripts DIR [--runs N] [--frames N]
// DIR holds paint.txt and rinse.txt: scenario scripts that end with the finger down,
// painting a nail and rinsing the hand. Prints one JSON object:
//   title_ms        navigation to the title's first frame drawn with all its pictures, per run
//   sent_mb, sent_files  the bodies the server sent for the first of them (gzip where
//                   the browser accepts it), up to the service worker's being ready: its
//                   keeping of every file included (answered "not changed" where the page
//                   has just loaded one)
//   paint, rinse    frame times (ms: mean, p50, p95) of the page's animation frames while a
//                   finger circles there by touch, each frame finished (read back) before
//                   the next: the game's step, its drawing commands and the canvas's pixels;
//                   draw_mean and raster_mean: the commands' part and the pixels' part;
//                   painted: the share of the canvas a frame paints again
//   js_heap_mb, wasm_mb   the page's JS heap in use and its wasm memory, after painting
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from '../web/node_modules/playwright-core/index.mjs';
import { serve } from '../web/serve.mjs';
import { nextAsk, touchAsked } from '../web/tests/play_by_touch.mjs';

const positional = [];
const options = { scripts: null, runs: 5, frames: 300 };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a.startsWith('--')) options[a.slice(2)] = process.argv[++i];
  else positional.push(a);
}
const [siteDir] = positional;
if (!siteDir || !options.scripts || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error('usage: node bench/page_bench.mjs SITE_DIR --scripts DIR [--runs N] [--frames N]');
  process.exit(2);
}
const runs = Number(options.runs), frames = Number(options.frames);

fs.writeFileSync(path.join(options.scripts, 'title.txt'), 'start mainScene\nwait frames 1\nscreenshot first.png\n');
const server = await serve(siteDir, 0, { mounts: { '/bench-scripts/': options.scripts } });
const site = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every animation frame timed from its start to its pixels being there (a one-pixel read
// waits for the canvas to finish), once window.salonFrameMs is an array; beside it, how
// much of that the page's drawing of the game's commands took (salonDrawMs) and the read
// (salonRasterMs): the rest is the game's step in wasm.
function timeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  let drawMs = 0;
  let salonDraw;
  Object.defineProperty(window, 'salonDraw', {
    configurable: true,
    get: () => salonDraw,
    set(v) {
      const draw = v.draw;
      v.draw = (...a) => {
        const t0 = performance.now();
        draw(...a);
        drawMs += performance.now() - t0;
      };
      salonDraw = v;
    },
  });
  window.requestAnimationFrame = (callback) => raf((t) => {
    const times = window.salonFrameMs;
    if (!times) return callback(t);
    drawMs = 0;
    const t0 = performance.now();
    callback(t);
    const t1 = performance.now();
    document.getElementById('canvas').getContext('2d').getImageData(0, 0, 1, 1);
    const t2 = performance.now();
    times.push(t2 - t0);
    window.salonDrawMs.push(drawMs);
    window.salonRasterMs.push(t2 - t1);
  });
  // When the first screenshot of a script shows, after navigation.
  new MutationObserver(() => {
    const c = document.getElementById('canvas');
    if (c && c.dataset.shot && window.salonShotMs === undefined) window.salonShotMs = performance.now();
  }).observe(document, { attributes: true, subtree: true });
}

async function browserContext() {
  const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(os.tmpdir(), 'nail-salon-bench-')), {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true, args,
    viewport: { width: 1200, height: 800 }, deviceScaleFactor: 1, hasTouch: true,
  });
  await context.addInitScript(timeFrames);
  return context;
}

function spread(times) {
  const s = [...times].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { mean: s.reduce((a, b) => a + b, 0) / s.length, p50: at(0.5), p95: at(0.95), frames: s.length };
}

// A script played by touch (as the page's test does) to its end, the finger left down;
// then the finger circles there while `frames` animation frames are timed.
async function framesWhile(page, script) {
  const cdp = await page.context().newCDPSession(page);
  await page.goto(`${site}?script=bench-scripts/${script}&touch`);
  const finger = { down: false };
  for (let last = ''; ;) {
    const ask = await nextAsk(page, last, 300000);
    if (ask.script) {
      if (ask.script !== 'passed') throw new Error(`${script} failed in the page`);
      break;
    }
    await touchAsked(cdp, ask.touch, finger);
    last = ask.touch;
  }
  if (!finger.down) throw new Error(`${script} does not end with the finger down`);
  const before = await page.evaluate(() => {
    window.salonFrameMs = [];
    window.salonDrawMs = [];
    window.salonRasterMs = [];
    return window.salonDraw.stats();
  });
  for (let i = 0; ; i++) {
    const a = 0.2 * i, r = 0.06 * 800;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ x: finger.x + r * Math.cos(a), y: finger.y + r * Math.sin(a), id: 1 }] });
    await sleep(16);
    if ((await page.evaluate(() => window.salonFrameMs.length)) >= frames) break;
  }
  const [times, draw, raster, after, canvasPixels] = await page.evaluate(() => [window.salonFrameMs, window.salonDrawMs,
    window.salonRasterMs, window.salonDraw.stats(), Module.canvas.width * Module.canvas.height]);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const mean = (t) => t.slice(0, frames).reduce((a, b) => a + b, 0) / Math.min(frames, t.length);
  const painted = (after.paintedPixels - before.paintedPixels) / (after.paintedFrames - before.paintedFrames) / canvasPixels;
  return { times: { ...spread(times.slice(0, frames)), draw_mean: mean(draw), raster_mean: mean(raster), painted }, cdp };
}

const out = { title_ms: [] };
// What the server sends: the bodies' bytes (a "not changed" answer has none).
let sentBytes = 0, sentFiles = 0;
server.on('request', (req, res) => {
  const writeHead = res.writeHead.bind(res);
  res.writeHead = (status, headers) => {
    if (req.method === 'GET' && status === 200) {
      sentBytes += Number(headers?.['Content-Length'] ?? 0);
      sentFiles++;
    }
    return writeHead(status, headers);
  };
});
for (let r = 0; r < runs; r++) {
  const context = await browserContext();
  const page = context.pages()[0] ?? (await context.newPage());
  sentBytes = sentFiles = 0;
  await page.goto(`${site}?script=bench-scripts/title.txt`);
  await page.waitForFunction(() => window.salonShotMs !== undefined, null, { timeout: 60000 });
  out.title_ms.push(await page.evaluate(() => window.salonShotMs));
  if (r === 0) {
    // A first visit: the page's files, then the service worker's copy of every file.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    out.sent_mb = sentBytes / (1 << 20);
    out.sent_files = sentFiles;
  }
  await context.close();
}
for (const [name, script] of [['paint', 'paint.txt'], ['rinse', 'rinse.txt']]) {
  const context = await browserContext();
  const page = context.pages()[0] ?? (await context.newPage());
  const { times, cdp } = await framesWhile(page, script);
  out[name] = times;
  if (name === 'paint') {
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    out.js_heap_mb = heap.usedSize / (1 << 20);
    out.wasm_mb = await page.evaluate(() => Module.HEAP8.buffer.byteLength / (1 << 20));
  }
  await context.close();
}
server.close();
console.log(JSON.stringify(out));

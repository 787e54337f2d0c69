// The browser build in a real browser: headless Chromium (Debian's) on the local server,
// as a touch-screen phone in landscape.
//   node web/tests/page_test.mjs SITE_DIR [--shots DIR] [--desktop NAIL_SALON] [--only WORDS]
// With --desktop, a picture of each scene is compared with the desktop front end's of the
// same moment (the same script). Prints one line per check and where the screenshots went;
// exits 1 if a check failed. --only runs just the checks whose name holds WORDS.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import { nextAsk, touchAsked } from './play_by_touch.mjs';

const options = { shots: null, desktop: null, only: null };
const positional = [];
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--shots' || a === '--desktop' || a === '--only') options[a.slice(2)] = process.argv[++i];
  else positional.push(a);
}
const [siteDir] = positional;
if (!siteDir || positional.length > 1 || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error('usage: node web/tests/page_test.mjs SITE_DIR [--shots DIR] [--desktop NAIL_SALON] [--only WORDS]');
  process.exit(2);
}
const shots = path.resolve(options.shots ?? path.join(siteDir, '..', 'web-shots'));
fs.mkdirSync(shots, { recursive: true });

const phone = { width: 844, height: 390 };  // CSS pixels, landscape
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid?.() === 0) args.push('--no-sandbox');  // root has no sandbox to drop into

// The game's view: the camera's 15 x 10 world units letterboxed in the viewport.
function worldToPage(x, y, viewport = phone) {
  const unit = Math.min(viewport.width / 15, viewport.height / 10);
  return { x: viewport.width / 2 + x * unit, y: viewport.height / 2 - y * unit };
}

const here = path.dirname(new URL(import.meta.url).pathname);
// The scenario scripts of these tests, and those they make, beside the site (never part of it).
const generated = fs.mkdtempSync(path.join(os.tmpdir(), 'nail-salon-scripts-'));
const server = await serve(siteDir, 0, { mounts: { '/test-scripts/': path.join(here, 'scripts'), '/generated-scripts/': generated } });
const site = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nail-salon-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath, headless: true, args,
  viewport: phone, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const page = context.pages()[0] ?? (await context.newPage());
const cdp = await context.newCDPSession(page);

const problems = [];  // console errors and page errors, with the check they came in
let current = '';
page.on('console', (m) => { if (m.type() === 'error') problems.push(`${current}: console error: ${m.text()}`); });
page.on('pageerror', (e) => problems.push(`${current}: page error: ${e.message}`));

const scene = () => page.evaluate(() => document.getElementById('canvas').dataset.scene ?? '');
async function waitForScene(name, timeout = 15000) {
  try {
    await page.waitForFunction((n) => document.getElementById('canvas').dataset.scene === n, name, { timeout });
  } catch {
    throw new Error(`no ${name} within ${timeout} ms (the scene is "${await scene()}")`);
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The page as another app or a locked screen leaves it, and as it comes back.
const setHidden = (hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, id) => ({ ...p, id: p.id ?? id })) });
}
async function tap(p) {
  await touch('touchStart', [{ ...p, id: 1 }]);
  await sleep(60);
  await touch('touchEnd', []);
}
async function load() {
  await page.goto(site);
  await waitForScene('LoadingScene');
}

let failed = 0;
async function check(name, body) {
  if (options.only && !name.includes(options.only)) return;
  current = name;
  const before = problems.length;
  try {
    await body();
    if (problems.length > before) throw new Error(problems.slice(before).join('\n  '));
    console.log(`ok    ${name}`);
  } catch (err) {
    failed++;
    console.log(`FAIL  ${name}\n  ${String(err.message ?? err).split('\n').join('\n  ')}`);
  }
}
function expect(cond, what) { if (!cond) throw new Error(what); }

await check('the page loads, fills the screen at the device pixel ratio, and the game starts', async () => {
  const t0 = Date.now();
  await load();
  const started = Date.now() - t0;
  const s = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, dpr: devicePixelRatio, loading: getComputedStyle(document.getElementById('loading')).display };
  });
  expect(s.w === phone.width * s.dpr && s.h === phone.height * s.dpr, `canvas ${s.w}x${s.h} at ratio ${s.dpr}`);
  expect(s.loading === 'none', 'the loading bar is still up');
  console.log(`      (game started ${started} ms after navigation)`);
});

await check('a hidden page plays no time', async () => {
  await load();
  const hideMs = 3000;
  const t0 = Date.now();
  await setHidden(true);
  await sleep(hideMs);
  await setHidden(false);
  await waitForScene('mainScene', 15000);
  // The loading pass lasts 5 s of game time: the time away must come on top of it.
  const took = Date.now() - t0;
  expect(took >= 5000 + hideMs - 300, `the title came ${took} ms after start with ${hideMs} ms hidden`);
});

const soundState = () => page.evaluate(() => window.salonSound.state());
async function waitForSound(what, test, timeout = 5000) {
  try {
    await page.waitForFunction(test, null, { timeout });
  } catch {
    throw new Error(`${what} within ${timeout} ms: ${JSON.stringify(await soundState())}`);
  }
}

await check('sound starts at the first touch, the music goes on across scenes, a hidden page holds it', async () => {
  await load();
  await waitForScene('mainScene');
  const before = await soundState();
  expect(!before.touched && before.playing.every((p) => p.loop), `sound before a touch: ${JSON.stringify(before)}`);
  await tap(worldToPage(-6.5, -4.2));  // on nothing
  await waitForSound('no music after a touch', () => {
    const s = window.salonSound.state();
    return s.context === 'running' && s.playing.some((p) => p.loop);
  });
  const music = (await soundState()).playing.find((p) => p.loop);
  await sleep(2200);  // the title's buttons come in
  await tap(worldToPage(0, -1.35));  // play: the loading pass, then the hand selection
  await waitForScene('selectionScene', 15000);
  const after = await soundState();
  const loops = after.playing.filter((p) => p.loop);
  expect(loops.length === 1 && loops[0].source === music.source,
    `the music ${JSON.stringify(music)} became ${JSON.stringify(loops)}`);
  await setHidden(true);
  await waitForSound('sound still running while hidden', () => window.salonSound.state().context === 'suspended');
  await setHidden(false);
  await waitForSound('no sound back when shown', () => window.salonSound.state().context === 'running');
  console.log(`      (${after.decoded} sound files decoded, the music ${music.path.split('/').pop()})`);
});

await check('touch: the first finger is the pointer and a second one is ignored until it lifts', async () => {
  await load();
  await waitForScene('mainScene');
  await sleep(2200);  // the title's buttons come in
  await page.screenshot({ path: path.join(shots, 'title.png') });
  const play = worldToPage(0, -1.35);
  const empty = worldToPage(-6.5, -4.2);
  // Finger one on nothing; finger two taps play and lifts; then finger one lifts: no press.
  await touch('touchStart', [{ ...empty, id: 1 }]);
  await touch('touchStart', [{ ...empty, id: 1 }, { ...play, id: 2 }]);
  await sleep(60);
  await touch('touchEnd', [{ ...play, id: 2 }]);
  await sleep(60);
  await touch('touchEnd', []);
  await sleep(800);
  expect((await scene()) === 'mainScene', `a second finger pressed play (now in ${await scene()})`);
  // Finger one on play; finger two comes, moves elsewhere and goes; finger one lifts on play.
  await touch('touchStart', [{ ...play, id: 1 }]);
  await sleep(60);
  await touch('touchStart', [{ ...play, id: 1 }, { ...empty, id: 2 }]);
  await touch('touchMove', [{ ...play, id: 1 }, { x: empty.x + 40, y: empty.y - 20, id: 2 }]);
  await sleep(60);
  await touch('touchEnd', [{ x: empty.x + 40, y: empty.y - 20, id: 2 }]);
  await sleep(60);
  await touch('touchEnd', []);
  await waitForScene('LoadingScene', 3000);
  const still = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale }));
  expect(still.x === 0 && still.y === 0 && still.scale === 1, `the page moved: ${JSON.stringify(still)}`);
});

await check('no pinch zoom and no scroll on the game', async () => {
  await cdp.send('Input.synthesizePinchGesture', { x: phone.width / 2, y: phone.height / 2, scaleFactor: 2, gestureSourceType: 'touch' });
  await cdp.send('Input.synthesizeScrollGesture', { x: phone.width / 2, y: phone.height / 2, yDistance: -300, gestureSourceType: 'touch' });
  const s = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport.scale }));
  expect(s.x === 0 && s.y === 0 && s.scale === 1, `the page moved: ${JSON.stringify(s)}`);
});

await check('a link opens in a new tab only right after a press', async () => {
  await load();
  await waitForScene('mainScene');
  await sleep(2200);
  const popups = [];
  const onPage = (p) => popups.push(p);
  context.on('page', onPage);
  // Not on its own...
  await page.evaluate(() => Module.salonPage.openLink('https://example.invalid/'));
  await sleep(500);
  expect(popups.length === 0, 'a link opened without a press');
  // ...nor from the cross promotion's link button alone: the grown-ups' panel asks first...
  await tap(worldToPage(5.3, 0.75 - 1.68));
  await sleep(1000);
  expect(popups.length === 0, 'the promotion opened its link without the grown-ups\' panel');
  // ...and the right keys, touched, open its game's page once.
  const cdp = await context.newCDPSession(page);
  const finger = { down: false };
  await page.goto(`${site}?script=test-scripts/gate_link.txt&touch`);
  for (let last = ''; ;) {
    const state = await nextAsk(page, last);
    if (!state.touch) {
      expect(state.script === 'passed', 'the gate script failed in the page');
      break;
    }
    await touchAsked(cdp, state.touch, finger);
    last = state.touch;
  }
  await cdp.detach();
  context.off('page', onPage);
  expect(popups.length === 1, `${popups.length} tabs opened by the promotion through the panel`);
  const opened = popups[0].url();
  for (const p of popups) await p.close();
  console.log(`      (opened ${opened})`);
});

await check('portrait shows the turn picture, landscape the game', async () => {
  const turnShown = () => page.evaluate(() => {
    const turn = document.getElementById('turn');
    return getComputedStyle(turn).display !== 'none' && turn.querySelector('img').naturalWidth > 0;
  });
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await sleep(300);
  expect(await turnShown(), 'no turn picture in portrait');
  await page.screenshot({ path: path.join(shots, 'portrait.png') });
  await page.setViewportSize(phone);
  await sleep(300);
  expect(!(await turnShown()), 'the turn picture stays in landscape');
});

// The page with ?script=: a scenario script plays first; its outcome is the canvas's data-script.
async function runScript(p, name) {
  await p.goto(`${site}?script=test-scripts/${name}`);
  await p.waitForFunction(() => document.getElementById('canvas').dataset.script, null, { timeout: 30000 });
  return p.evaluate(() => document.getElementById('canvas').dataset.script);
}

await check('an item unlocked by a watched video is still unlocked after a reload', async () => {
  expect((await runScript(page, 'item_unlocked.txt')) === 'failed', 'the background button is unlocked before any video');
  expect((await runScript(page, 'unlock_item.txt')) === 'passed', 'the video did not unlock the background button');
  expect((await runScript(page, 'item_unlocked.txt')) === 'passed', 'the background button is locked again after a reload');
});

await check('a storage that refuses: one error line, and the unlock lasts the visit', async () => {
  const p = await context.newPage();
  const lines = [];
  p.on('console', (m) => lines.push(m.text()));
  p.on('pageerror', (e) => problems.push(`${current}: page error: ${e.message}`));
  await p.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new DOMException('no room', 'QuotaExceededError'); };
  });
  try {
    await p.goto(site);
    await p.evaluate(() => localStorage.clear());  // the background button locked again
    expect((await runScript(p, 'unlock_item.txt')) === 'passed', 'the unlock did not hold for the visit');
  } finally {
    await p.close();
  }
  const errors = lines.filter((l) => / error: store "/.test(l));
  expect(errors.length === 1, `store error lines: ${JSON.stringify(errors)}`);
});

await check('after a first visit the game reloads and plays with the network cut', async () => {
  await load();
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();  // now under the service worker
  await waitForScene('LoadingScene');
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith('nail-salon-')));
    return { names, files: (await cache.keys()).length };
  });
  expect(kept.names.length === 1, `caches: ${kept.names.join(', ')}`);
  await context.setOffline(true);
  try {
    await page.reload();
    await waitForScene('mainScene', 15000);
  } finally {
    await context.setOffline(false);
  }
  console.log(`      (${kept.files} files kept in ${kept.names[0]})`);
});

// The fraction of pixels of two same-sized PNGs that differ by more than `tolerance` in
// some channel (decoded by the browser), and a picture of where.
async function differing(p, fileA, fileB, diffFile, tolerance = kChannelTolerance) {
  const [a, b] = [fileA, fileB].map((f) => fs.readFileSync(f).toString('base64'));
  const out = await p.evaluate(async ([a, b, tolerance]) => {
    const pixels = async (b64) => {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + b64)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) return { size: `${x.width}x${x.height} vs ${y.width}x${y.height}` };
    const diff = new ImageData(x.width, x.height);
    let n = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      const d = Math.max(Math.abs(x.data[i] - y.data[i]), Math.abs(x.data[i + 1] - y.data[i + 1]),
        Math.abs(x.data[i + 2] - y.data[i + 2]));
      const off = d > tolerance;
      n += off;
      diff.data.set(off ? [255, 0, 128, 255] : [x.data[i] / 3, x.data[i + 1] / 3, x.data[i + 2] / 3, 255], i);
    }
    const c = new OffscreenCanvas(x.width, x.height);
    c.getContext('2d').putImageData(diff, 0, 0);
    const png = await c.convertToBlob({ type: 'image/png' });
    const bytes = new Uint8Array(await png.arrayBuffer());
    let bin = '';
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { fraction: n / (x.width * x.height), diff: btoa(bin) };
  }, [a, b, tolerance]);
  if (out.size) throw new Error(`pictures of different sizes: ${out.size}`);
  fs.writeFileSync(diffFile, Buffer.from(out.diff, 'base64'));
  return out.fraction;
}

// Two rasterizers never agree on every edge: a pixel differs when a channel is off by more
// than kChannelTolerance (of 255), and a scene may have this share of such pixels, seen to
// lie along the outlines of its pictures and letters.
const kChannelTolerance = 24;
const kMostDiffering = 0.06;
// While a visit is played by touches, the frame on the canvas (the page paints only what
// changed since the frame before) is compared with the same frame painted whole this often;
// a pixel may differ by kWholeTolerance (scaled pictures are filtered a little differently
// from a clip's edge: up to 9 seen), and none more.
const kCheckWholeEvery = 40;
const kWholeTolerance = 16;
// A script played on the desktop and in a page of the desktop's size (one pixel per CSS
// pixel; with `touch`, its pointer comes from real touches the page asks for), each taking
// a picture at each `screenshot` line; the pictures are compared in `folder`.
async function comparedWithDesktop(folder, script, address, { touch = false } = {}) {
  const deskDir = path.join(shots, folder, 'desktop'), pageDir = path.join(shots, folder, 'browser');
  const diffDir = path.join(shots, folder, 'diff');
  for (const d of [deskDir, pageDir, diffDir]) fs.mkdirSync(d, { recursive: true });
  // The desktop plays while the page does.
  const desktopRun = new Promise((resolve) => {
    const child = spawn(path.resolve(options.desktop), ['--script', script, '--store', ':memory:'],
      { cwd: deskDir, env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, timeout: 600000 });
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('error', (e) => resolve({ status: null, error: e, stdout: '', stderr: '' }));
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out).toString(), stderr: Buffer.concat(err).toString() }));
  });
  const big = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(os.tmpdir(), 'nail-salon-chromium-')), {
    executablePath: chromiumPath, headless: true, args, viewport: { width: 1200, height: 800 }, deviceScaleFactor: 1,
    hasTouch: touch,
  });
  try {
    const p = big.pages()[0] ?? (await big.newPage());
    p.on('pageerror', (e) => problems.push(`${current}: page error: ${e.message}`));
    const said = [];  // every line of the page, to compare with the desktop's and say where it stopped
    p.on('console', (m) => {
      if (m.type() === 'error') problems.push(`${current}: console error: ${m.text()}`);
      said.push(m.text());
    });
    const touches = touch ? await big.newCDPSession(p) : null;
    const finger = { down: false };
    const wholeChecks = { frames: 0, pixels: 0, most: 0 };
    let touched = 0, lastTouch = '';
    await p.goto(`${site}?script=${address}${touch ? '&touch' : ''}`);
    const names = [];
    for (;;) {
      const state = await nextAsk(p, lastTouch).catch(async () => {
        const d = await p.evaluate(() => ({ ...document.getElementById('canvas').dataset }));
        throw new Error(`the page stopped (${JSON.stringify(d)}) after ${names.length} pictures; it said:\n${said.slice(-8).join('\n')}`);
      });
      if (state.touch) {
        await touchAsked(touches, state.touch, finger);
        touched++;
        lastTouch = state.touch;
        if (touched % kCheckWholeEvery === 0) {
          const d = await p.evaluate((t) => window.salonDraw.differsFromWhole(t), kWholeTolerance);
          if (d) {
            wholeChecks.frames++;
            wholeChecks.pixels = Math.max(wholeChecks.pixels, d.pixels);
            wholeChecks.most = Math.max(wholeChecks.most, d.most);
          }
        }
        continue;
      }
      if (!state.shot) {
        expect(state.script === 'passed', 'the script failed in the page');
        break;
      }
      await p.screenshot({ path: path.join(pageDir, state.shot) });
      names.push(state.shot);
      await p.evaluate(() => window.salonResume());
    }
    const desk = await desktopRun;
    expect(desk.status === 0, `the desktop run failed (${desk.status ?? desk.error}): ${desk.stdout.split('\n').slice(-3).join('\n')}${desk.stderr}`);
    // The game's lines, as the desktop printed them: the same game, frame by frame.
    const gameLines = (lines) => lines.filter((l) => /^\[t=/.test(l));
    // The desktop's run ends with the script; the page plays on (the player's lines after).
    const deskLines = gameLines(desk.stdout.split('\n'));
    const pageLines = gameLines(said).slice(0, deskLines.length);
    fs.writeFileSync(path.join(deskDir, 'log.txt'), deskLines.join('\n') + '\n');
    fs.writeFileSync(path.join(pageDir, 'log.txt'), pageLines.join('\n') + '\n');
    const first = deskLines.findIndex((l, i) => l !== pageLines[i]);
    if (first >= 0 || deskLines.length !== pageLines.length) {
      const at = first >= 0 ? first : Math.min(deskLines.length, pageLines.length);
      problems.push(`${current}: the page's line ${at + 1} differs from the desktop's: ` +
        `${JSON.stringify(pageLines[at])} vs ${JSON.stringify(deskLines[at])}`);
    }
    const report = [];
    for (const name of names) {
      const fraction = await differing(p, path.join(deskDir, name), path.join(pageDir, name), path.join(diffDir, name));
      report.push(`${name} ${(100 * fraction).toFixed(1)} %`);
      if (fraction > kMostDiffering) problems.push(`${current}: ${name}: ${(100 * fraction).toFixed(1)} % of pixels differ`);
    }
    console.log(`      (pixels differing from the desktop's: ${report.join(', ')})`);
    if (touch) {
      console.log(`      (${touched} touches; ${wholeChecks.frames} frames painted by their differences compared with ` +
        `the same painted whole: pixels differ by at most ${wholeChecks.most} of 255)`);
      expect(wholeChecks.frames > 0, 'no frame of the visit could be compared with the same painted whole');
      if (wholeChecks.pixels > 0)
        problems.push(`${current}: a frame painted by its differences has ${wholeChecks.pixels} pixels more than ` +
          `${kWholeTolerance} of 255 unlike the same painted whole`);
    }
    const asked = fs.readFileSync(script, 'utf8').split('\n').filter((l) => /^screenshot /.test(l)).length;
    expect(names.length === asked, `${names.length} of the script's ${asked} pictures taken in the page`);
  } finally {
    await big.close();
  }
}

// The shipped visit (tests/scenarios/visit_full.txt) with a picture before each of these
// lines (the first holding the words, after the one before) and at its end.
const visitShots = [
  ['press playBtn', 'title.png'], ['press next', 'selection.png'],
  ['# Step 4, the shiner', 'washing-first-half.png'], ['# Step 7, the shower', 'washing-second-half.png'],
  ['nail 1: every stage', 'decoration.png'], ['the background button', 'nail-1.png'],
  ['the photo', 'five-nails.png'], ['home, keeping the decorated hand', 'photo.png'],
];
function visitWithShots(text) {
  const lines = text.split('\n');
  let at = 0;
  for (const [words, name] of visitShots) {
    while (at < lines.length && !lines[at].includes(words)) at++;
    if (at === lines.length) throw new Error(`no line with "${words}" in the visit`);
    lines.splice(at, 0, `screenshot ${name}`);
    at += 2;
  }
  return lines.join('\n') + '\nscreenshot title-again.png\n';
}

if (options.desktop) {
  await check('each scene looks as on the desktop at the same moment of the same script', async () => {
    await comparedWithDesktop('scenes', path.join(here, 'scripts', 'scenes.txt'), 'test-scripts/scenes.txt');
  });
  await check('a whole visit played by touches only looks as on the desktop at each scene', async () => {
    const visit = path.join(generated, 'visit.txt');
    fs.writeFileSync(visit, visitWithShots(fs.readFileSync(path.join(here, '..', '..', 'tests', 'scenarios', 'visit_full.txt'), 'utf8')));
    await comparedWithDesktop('visit', visit, 'generated-scripts/visit.txt', { touch: true });
  });
}

await context.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
fs.rmSync(generated, { recursive: true, force: true });
console.log(`screenshots: ${shots}`);
if (failed) console.log(`${failed} browser check(s) failed`);
process.exit(failed ? 1 : 0);

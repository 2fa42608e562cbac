// panelhost serve in a real browser: Debian's Chromium, headless, driven by playwright-core.
//
// The served panel flies six seconds of the demo and stands still; `panelhost fly --headless`
// flies the same six seconds. The page's canvases must equal fly's pictures of the windows
// exactly (the boxes come as PNG, which loses nothing). Then a click on the altitude selector's
// knob raises the selected altitude on the next frame, and a drag moves the flap lever.
//
//   node serve.test.mjs PANELHOST
//
// Exit status 0: passed; 1: failed; 77: skipped (the reason on stdout), where Chromium, Node's
// packages or the program cannot run here.

import { spawn, spawnSync } from 'node:child_process';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SKIP = 77;
const CHROMIUM = '/usr/bin/chromium';
const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const SECONDS = 6;  // the battery is on from 0:03
const FRAMES = SECONDS * 18;
const MAIN = 0, PEDESTAL = 2;

class Skipped extends Error {}

function skip(reason) {
  console.log(`serve_browser: skipped: ${reason}`);
  process.exit(SKIP);
}

const panelhost = process.argv[2];
if (!panelhost || !fs.existsSync(panelhost)) skip(`no panelhost program (${panelhost})`);
if (!fs.existsSync(CHROMIUM)) skip(`no ${CHROMIUM} (scripts/setup.sh installs Debian's chromium)`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (e) {
  skip(`no playwright-core (scripts/setup.sh runs npm ci in tests/browser): ${e.message}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zt84-browser-'));
const env = { ...process.env, ZT84_BLOCK_NAME: `zt84-browser-${process.pid}` };
let server = null;
let context = null;

// Lines of a child's standard output, waited for by a pattern.
function lines(child) {
  const seen = [];
  const waiters = [];
  let rest = '';
  child.stdout.on('data', d => {
    rest += d;
    for (let i; (i = rest.indexOf('\n')) >= 0; rest = rest.slice(i + 1)) {
      const line = rest.slice(0, i);
      seen.push(line);
      for (const w of [...waiters]) if (w.pattern.test(line)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(line); }
    }
  });
  return pattern => {
    const found = seen.find(l => pattern.test(l));
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      waiters.push({ pattern, resolve });
      setTimeout(() => reject(new Error(`no line ${pattern} from panelhost serve`)), 30000);
    });
  };
}

async function until(what, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise(r => setTimeout(r, 50));
  }
}

// The served panel's dump (SIGUSR1 writes it) once it is new.
async function dump() {
  const file = path.join(work, 'serve.json');
  fs.rmSync(file, { force: true });
  server.kill('SIGUSR1');
  await until('the dump', () => fs.existsSync(file));
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// Where a point of a gauge's background lies on its window, from the layout's placement.
function windowPoint(placement, size, gx, gy) {
  return { x: placement.x + (gx + 0.5) * placement.w / size[0], y: placement.y + (gy + 0.5) * placement.h / size[1] };
}

async function main() {
  server = spawn(panelhost, ['serve', '--port', '0', '--seconds', String(SECONDS), '--out', path.join(work, 'serve'),
    '--dump', path.join(work, 'serve.json')], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const wait = lines(server);
  const address = (await wait(/the panel is at /)).replace(/.*the panel is at /, '').trim();

  const fly = spawnSync(panelhost, ['fly', '--headless', '--seconds', String(SECONDS), '--out', path.join(work, 'fly')],
    { env: { ...env, ZT84_BLOCK_NAME: `zt84-browser-fly-${process.pid}` }, encoding: 'utf8' });
  assert.equal(fly.status, 0, `panelhost fly: ${fly.stderr}`);
  const reference = fs.readFileSync(path.join(work, 'fly', 'panel.png')).toString('base64');

  try {
    context = await chromium.launchPersistentContext(path.join(work, 'profile'), {
      executablePath: CHROMIUM, headless: true, args: FLAGS, viewport: { width: 1400, height: 900 },
    });
  } catch (e) {
    throw new Skipped(`Chromium does not start here: ${e.message.split('\n')[0]}`);
  }
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on('pageerror', e => problems.push(String(e)));
  page.on('console', m => {
    // The browser asks for /favicon.ico on its own, and is answered 404 as any other address.
    if (m.type() === 'error' && !m.location().url.endsWith('/favicon.ico')) problems.push(m.text());
  });
  await page.goto(address + `#w=${MAIN},${PEDESTAL}`);

  // The same moment: the served flight has stood still after its frames, and the page has drawn
  // every picture sent (none came for a second).
  await wait(new RegExp(`\\(${FRAMES} frames\\); the panel stands still`));
  await until('both windows drawn', () => page.evaluate(() => panelView.frames[0] >= 0 && panelView.frames[2] >= 0));
  let last = -1, quietSince = Date.now();
  await until('the pictures to stop', async () => {
    const n = await page.evaluate(() => panelView.pictures);
    if (n !== last) { last = n; quietSince = Date.now(); }
    return Date.now() - quietSince > 1000;
  });
  const windows = await page.evaluate(() => panelView.windows);
  assert.equal(windows.length, 3);
  // fly's panel.png: every window side by side, 16 pixels apart, 42 from the top (their titles).
  const offsets = [];
  for (let i = 0, x = 16; i < windows.length; x += windows[i].width + 16, i++) offsets.push({ x, y: 42 });
  const compare = await page.evaluate(async ({ reference, offsets }) => {
    const bytes = Uint8Array.from(atob(reference), c => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const sheet = new OffscreenCanvas(image.width, image.height).getContext('2d');
    sheet.drawImage(image, 0, 0);
    const result = {};
    for (const canvas of document.querySelectorAll('canvas')) {
      const n = Number(canvas.dataset.n);
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const want = sheet.getImageData(offsets[n].x, offsets[n].y, canvas.width, canvas.height).data;
      let differ = 0, first = null;
      for (let i = 0; i < shown.length; i += 4)
        if (shown[i] !== want[i] || shown[i + 1] !== want[i + 1] || shown[i + 2] !== want[i + 2] || shown[i + 3] !== want[i + 3]) {
          if (differ++ === 0) first = { x: (i / 4) % canvas.width, y: Math.floor(i / 4 / canvas.width),
            shown: [...shown.slice(i, i + 4)], want: [...want.slice(i, i + 4)] };
        }
      result[n] = { differ, first, pixels: shown.length / 4 };
    }
    return result;
  }, { reference, offsets });
  for (const n of [MAIN, PEDESTAL]) {
    assert.ok(compare[n], `window ${n} shown`);
    assert.equal(compare[n].differ, 0, `window ${n}: ${compare[n].differ} of ${compare[n].pixels} pixels differ ` +
      `from fly's picture; the first: ${JSON.stringify(compare[n].first)}`);
  }
  console.log(`serve_browser: the canvases equal fly's picture at ${SECONDS} s, pixel for pixel`);

  // Where the knob and the lever are: the gauges' sizes from the dump, their boxes from the layout.
  let state = await dump();
  const size = m => state.gauges.find(g => g.module === m).size;
  const selector = windowPoint({ x: 237, y: 424, w: 166, h: 80 }, size('altselector'), 220, 100);
  const leverFrom = windowPoint({ x: 40, y: 14, w: 180, h: 213 }, size('pedestal'), 149, 120);
  const leverTo = windowPoint({ x: 40, y: 14, w: 180, h: 213 }, size('pedestal'), 149, 176);
  const toPage = async (n, p) => {
    const box = await page.locator(`canvas[data-n="${n}"]`).boundingBox();
    const w = windows[n];
    return { x: box.x + p.x * box.width / w.width, y: box.y + p.y * box.height / w.height };
  };

  // A click on the selector's knob: the next frame's picture shows the selected altitude raised.
  const altitude = state.fly.tokens['109'];
  const frameBefore = await page.evaluate(() => panelView.frames[0]);
  const click = await toPage(MAIN, selector);
  await page.mouse.move(click.x, click.y);
  await page.mouse.down();
  await until('the picture after the press', () => page.evaluate(f => panelView.frames[0] > f, frameBefore));
  await page.mouse.up();
  const frameAfter = await page.evaluate(() => panelView.frames[0]);
  assert.equal(frameAfter, FRAMES + 1, 'the press was answered on the next frame');
  state = await dump();
  assert.equal(state.fly.tokens['109'], altitude + 100, 'the selected altitude is 100 ft higher');

  // A drag on the flap lever moves it to its end; the pointer's help text is shown on the way.
  const from = await toPage(PEDESTAL, leverFrom), to = await toPage(PEDESTAL, leverTo);
  await page.mouse.move(from.x, from.y);
  await until('the help text', async () => (await page.textContent('#help')) === 'Flap lever');
  const pedestalBefore = await page.evaluate(() => panelView.frames[2]);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await until('the lever moved', () => page.evaluate(f => panelView.frames[2] > f, pedestalBefore));
  state = await dump();
  const events = state.gauges.find(g => g.module === 'pedestal').events;
  assert.ok(events.some(([id, value]) => id === 65698 && value === 16384), `flaps set to full: ${JSON.stringify(events)}`);
  assert.deepEqual(problems, [], 'the page ran without errors');
  console.log('serve_browser: a click raised the selected altitude on the next frame; a drag moved the flap lever');
}

let status = 0;
try {
  await main();
  console.log('serve_browser: 1 passed, 0 failed');
} catch (e) {
  if (e instanceof Skipped) {
    console.log(`serve_browser: skipped: ${e.message}`);
    status = SKIP;
  } else {
    console.log(`serve_browser: FAILED: ${e.stack || e}`);
    status = 1;
  }
} finally {
  if (context) await context.close().catch(() => {});
  if (server && server.exitCode === null) {
    server.kill('SIGTERM');
    await new Promise(r => server.once('exit', r));
  }
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(status);

// The run view as a person sees it: `varnholt simulate` writes view.html, and
// headless Chromium (Debian's, driven by playwright-core from view/node_modules,
// no browser downloaded) opens it from a file URL with the network off. No
// console error, no request leaves the file; at t = 0, π and the end the scene
// shows the arm, its drawn end point the trace's p to the bit; the slider moves
// the arm and the charts' cursors; play advances the time.
//
//   node view_browser_test.mjs PROGRAM WORK_DIR
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const [program, work] = process.argv.slice(2);
if (!program || !work) {
  console.error('usage: node view_browser_test.mjs PROGRAM WORK_DIR');
  process.exit(2);
}
const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const { chromium } = createRequire(join(source, 'view', 'package.json'))('playwright-core');

// Chromium from VARNHOLT_CHROMIUM, or `chromium` on PATH (Debian's package).
function findChromium() {
  const candidates = process.env.VARNHOLT_CHROMIUM
    ? [process.env.VARNHOLT_CHROMIUM]
    : (process.env.PATH ?? '').split(delimiter).map((dir) => join(dir, 'chromium'));
  for (const path of candidates) {
    try {
      accessSync(path, constants.X_OK);
      return path;
    } catch {}
  }
  throw new Error('chromium not found on PATH (scripts/install-deps.sh installs Debian\'s chromium)');
}

// The trace's rows by their time's text as the CSV has it.
function readTrace(path) {
  const [header, ...lines] = readFileSync(path, 'utf8').trimEnd().split('\n');
  const names = header.split(',');
  return lines.map((line) => {
    const values = line.split(',').map(Number);
    return Object.fromEntries(names.map((name, k) => [name, values[k]]));
  });
}

const rmOptions = { recursive: true, force: true };
rmSync(work, rmOptions);
mkdirSync(work, { recursive: true });
const out = join(work, 'run');
execFileSync(program, ['simulate', '--no-plot', '--out', out], { stdio: ['ignore', 'ignore', 'inherit'] });
const trace = readTrace(join(out, 'trace.csv'));
const rowAt = new Map(trace.map((row) => [row.t, row]));

const runningAsRoot = process.getuid?.() === 0;
const browser = await chromium.launch({
  executablePath: findChromium(),
  // Chromium will not start as root with its sandbox on.
  chromiumSandbox: !runningAsRoot,
  args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
// A fresh profile for the test, offline; every request but the file's own is
// refused and counted.
const context = await browser.newContext({ offline: true, viewport: { width: 1400, height: 900 } });
const pageUrl = pathToFileURL(join(out, 'view.html')).href;
const foreignRequests = [];
await context.route('**/*', (route) => {
  const url = route.request().url();
  if (url === pageUrl) return route.continue();
  foreignRequests.push(url);
  return route.abort();
});
const page = await context.newPage();
const consoleErrors = [];
page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
page.on('pageerror', (error) => consoleErrors.push(error.message));
await page.goto(pageUrl);
await page.waitForFunction(() => window.varnholtView?.ready, null, { timeout: 30000 });

const view = (expression, argument) => page.evaluate(expression, argument);
const endOfRun = trace.at(-1).t;

// The colour drawn at a point of the scene's canvas (CSS pixels).
async function pixelAt([x, y]) {
  return view(([x, y]) => {
    const canvas = document.querySelector('#scene canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const scale = canvas.width / canvas.clientWidth;
    return Array.from(context.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data);
  }, [x, y]);
}
const isBackground = ([r, g, b]) => r > 245 && g > 245 && b > 245;

test('the page opens offline with no console error and asks for nothing outside itself', async () => {
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(foreignRequests, []);
  assert.equal(await view(() => varnholtView.webgl), true);
  assert.ok(await view(() => varnholtView.renders) > 0);
});

test('at t = 0, π and the end the scene shows the arm, its end point the trace\'s p', async () => {
  const frameTimes = await view(() => varnholtView.frameTimes());
  for (const [name, t] of [['0', 0], ['pi', Math.PI], ['end', endOfRun]]) {
    await view((t) => varnholtView.showTime(t), t);
    const shown = await view(() => varnholtView.time);
    assert.ok(frameTimes.includes(shown));
    assert.ok(Math.abs(shown - t) <= 0.01, `t = ${t}: the frame shown is at ${shown}`);
    const row = rowAt.get(shown);
    assert.ok(row, `no trace row at the frame's time ${shown}`);
    // The scene's own end point, as three.js holds it (doubles), is the
    // trace's p to the bit.
    assert.deepEqual(await view(() => varnholtView.endPoint()), [row.p_x, row.p_y, row.p_z]);
    assert.deepEqual(await view(() => varnholtView.referencePoint()), [row.p_ref_x, row.p_ref_y, row.p_ref_z]);
    // The end point's path so far holds every frame up to this one.
    assert.equal(await view(() => varnholtView.pathPoints()), frameTimes.indexOf(shown) + 1);
    // Drawn: the end point's pixel is the arm's, the canvas' corner the background.
    const where = await view(() => varnholtView.endPointOnCanvas());
    assert.ok(!isBackground(await pixelAt(where)), `t = ${t}: nothing drawn at the end point ${where}`);
    assert.ok(isBackground(await pixelAt([3, 3])), `t = ${t}: the corner is not the background`);
    await page.screenshot({ path: join(work, `view-t-${name}.png`) });
  }
  // At the start the arm stands at q = 0: its end point at (1.2, 0.3, −0.5).
  await view(() => varnholtView.show(0));
  assert.deepEqual(await view(() => varnholtView.endPoint()), [trace[0].p_x, trace[0].p_y, trace[0].p_z]);
});

test('moving the slider moves the arm and the charts\' cursors', async () => {
  await view(() => varnholtView.show(0));
  const before = {
    end: await view(() => varnholtView.endPoint()),
    joints: await view(() => varnholtView.joints()),
    cursors: await view(() => varnholtView.cursors()),
  };
  const frameTimes = await view(() => varnholtView.frameTimes());
  const target = Math.floor(frameTimes.length / 3);
  await page.locator('#slider').fill(String(target));
  assert.equal(await view(() => varnholtView.frame), target);
  const t = frameTimes[target];
  const row = rowAt.get(t);
  assert.deepEqual(await view(() => varnholtView.endPoint()), [row.p_x, row.p_y, row.p_z]);
  assert.notDeepEqual(await view(() => varnholtView.joints()), before.joints);
  assert.notDeepEqual(await view(() => varnholtView.endPoint()), before.end);
  assert.match(await page.locator('#time').textContent(), /^t = \d/);
  const cursors = await view(() => varnholtView.cursors());
  assert.equal(cursors.length, 4);
  const columnWidth = 2 * (frameTimes[1] - frameTimes[0]);
  for (const [k, cursor] of cursors.entries()) {
    assert.ok(cursor.left > before.cursors[k].left, `${cursor.chart}: the cursor did not move right`);
    assert.ok(Math.abs(cursor.time - t) <= columnWidth, `${cursor.chart}: cursor at ${cursor.time}, not ${t}`);
  }
});

test('play advances the time and pause stops it', async () => {
  await view(() => varnholtView.show(0));
  await page.locator('#speed').selectOption('10');
  await page.locator('#play').click();
  await page.waitForFunction(() => varnholtView.frame > 5, null, { timeout: 10000 });
  await page.locator('#play').click();
  // A loaded machine may hand the click over a few frames later.
  await page.waitForFunction(() => !varnholtView.playing, null, { timeout: 10000 });
  assert.equal(await page.locator('#play').textContent(), 'Play');
  const paused = await view(() => varnholtView.frame);
  await page.waitForTimeout(200);
  assert.equal(await view(() => varnholtView.frame), paused);
  assert.deepEqual(consoleErrors, []);
});

test.after(async () => {
  await browser.close();
});

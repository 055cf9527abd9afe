// The browser build's tests: the page in build/web, served on 127.0.0.1 and driven in headless
// Chromium through playwright-core. Each test opens the page with the game's options in its query
// string and reads what the game prints to the browser's console, exactly as a native run prints it.
//
//   node tests/web/run.mjs                 every test (scripts/test web)
//   node tests/web/run.mjs garage drive    only these
//   node tests/web/run.mjs --screenshots DIR   pictures of the garage and a race at phone and tablet sizes
//   node tests/web/run.mjs --figures       sizes, load time, frame time and a race against the
//                                          native release build (build/release, same machine)
//
// Chromium comes from PATH (or $CHROMIUM). Every test fails on an uncaught exception or a console
// error of the page.
import { chromium } from 'playwright-core';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isBlank } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const page = path.join(root, 'build', 'web');

// Seconds a page may take to reach what a test waits for: SwiftShader draws every frame in software,
// and a CI machine may have two slow cores.
const kTimeout = 240;
// The tests' screen: a third of the 2340 x 1080 reference, so one canvas unit is a third of a pixel
// (SwiftShader's cost grows with the pixels).
const kWidth = 780, kHeight = 360, kUnit = kHeight / 1080;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        execFileSync('test', ['-x', p]);
        return p;
      } catch { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (scripts/setup web installs it; $CHROMIUM names another)');
}

// The static server of scripts/serve-web on a free port; resolves to the page's base address.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(path.join(root, 'scripts', 'serve-web'), ['--port', '0', page], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/serving (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve({ server, base: m[1] });
    });
    server.on('exit', (code) => reject(new Error(`scripts/serve-web stopped (${code})`)));
  });
}

// The test inputs are served beside the page, as a player's files would be.
function copyInputs() {
  const to = path.join(page, 'test-inputs');
  mkdirSync(to, { recursive: true });
  for (const f of readdirSync(path.join(here, 'inputs'))) copyFileSync(path.join(here, 'inputs', f), path.join(to, f));
}

function query(options) {
  return options.map((o) => o.split('=').map((part, i) => (i === 0 ? part : encodeURIComponent(part))).join('=')).join('&');
}

// A new tab whose console is collected: every line, and the problems (console errors, uncaught
// exceptions) that fail a test.
async function newRun(context, width = kWidth, height = kHeight) {
  const tab = await context.newPage();
  await tab.setViewportSize({ width, height });
  const run = { tab, lines: [], problems: [] };
  tab.on('console', (m) => {
    run.lines.push(m.text());
    if (m.type() === 'error') run.problems.push(`console error: ${m.text()}`);
  });
  tab.on('pageerror', (e) => run.problems.push(`uncaught: ${e.message}`));
  return run;
}

// Resolves once a console line of the run matches `pattern`.
function consoleLine(run, pattern) {
  return new Promise((resolve, reject) => {
    if (run.lines.some((l) => pattern.test(l))) return resolve();
    const timer = setTimeout(() => reject(new Error(`no console line like ${pattern} within ${kTimeout} s; last lines:\n  ${run.lines.slice(-8).join('\n  ')}`)), kTimeout * 1000);
    run.tab.on('console', (m) => {
      if (pattern.test(m.text())) {
        clearTimeout(timer);
        resolve();
      }
    });
  });
}

// Opens the page with `options` and waits for a console line like `until`.
async function openGame(context, base, options, { until = /^run ended$/, width, height } = {}) {
  const run = await newRun(context, width, height);
  const reached = consoleLine(run, until);
  await run.tab.goto(`${base}/index.html?${query(options)}`);
  await reached;
  return run;
}

function figure(run, name) {
  for (const line of run.lines) {
    const m = line.match(new RegExp(`^figure: ${name} (-?[0-9.]+) `));
    if (m) return Number(m[1]);
  }
  throw new Error(`no figure ${name}; lines:\n  ${run.lines.slice(-12).join('\n  ')}`);
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

function noProblems(...runs) {
  const problems = runs.flatMap((r) => r.problems);
  expect(problems.length === 0, problems.join('\n'));
}

// The rows of a --telemetry file the run wrote into the game's file system, as numbers (columns: t,
// x, y, z, speed_kmh, heading_deg, gear, rpm, throttle, brake, handbrake, steer, ...).
async function telemetryRows(run, file) {
  const csv = await run.tab.evaluate((name) => Module.FS.readFile(name, { encoding: 'utf8' }), file);
  return csv.trim().split('\n').slice(1).map((r) => r.split(',').map(Number));
}

// Waits until the page has written every save to IndexedDB.
async function savesSettled(run) {
  await run.tab.evaluate(() => Module.countersteerSavesSettled());
}

const tests = {
  // The start-up screen opens the garage, which is drawn: the canvas is not one colour.
  async garage({ context, base, figures }) {
    const run = await openGame(context, base, ['--seed=1'], { until: /^figure: web_load_to_garage_ms /, width: kWidth, height: kHeight });
    figures.push(`figure: web_load_to_garage_ms ${figure(run, 'web_load_to_garage_ms')} ms`);
    // A few frames more, so the garage has settled on the screen.
    await run.tab.waitForTimeout(1500);
    const shot = await run.tab.screenshot();
    expect(!isBlank(shot), 'the garage screenshot is blank');
    noProblems(run);
  },

  // PLAY and a track from the garage load the gameplay scene.
  async play({ context, base }) {
    const run = await openGame(context, base, ['--input-script=test-inputs/play.input', '--seconds=14'], { until: /scene "Game" loaded/ });
    expect(run.lines.some((l) => /scene "MainMenu" loaded/.test(l)), 'the garage never loaded');
    noProblems(run);
  },

  // A scripted drive moves the player's car on level 1.
  async drive({ context, base, figures }) {
    const run = await openGame(context, base, ['--scene=Game', '--seconds=12', '--input-script=test-inputs/drive.input'], { width: kWidth, height: kHeight });
    const metres = figure(run, 'player_distance_m');
    figures.push(`figure: web_drive_distance_m ${metres} m`);
    expect(metres > 40, `the car drove only ${metres} m`);
    noProblems(run);
  },

  // Two fingers at once: the accelerator held on the right and the right steering button on the
  // left (the buttons layout) drive the car round a curve; the telemetry shows both at once. The
  // first tap takes the page to full screen.
  async touch({ context, base }) {
    const width = kWidth, height = kHeight;
    const run = await newRun(context);
    const tab = run.tab;
    const options = ['--scene=Game', '--seconds=9', '--pref=ControlType=int:2', '--telemetry=/tmp/touch.csv'];
    await tab.goto(`${base}/index.html?${query(options)}`);
    await tab.waitForFunction(() => window.countersteerTimes && window.countersteerTimes.firstFrame, null, { timeout: kTimeout * 1000 });
    const cdp = await context.newCDPSession(tab);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    // The accelerator: anchored bottom right at (-230, 330) units; the right button bottom left at (480, 250).
    const gas = { x: width - 230 * kUnit, y: height - 330 * kUnit, id: 1 };
    const right = { x: 480 * kUnit, y: height - 250 * kUnit, id: 2 };
    // A tap on open road starts the countdown; the pedals count from its GO.
    const go = consoleLine(run, /Game: Game Started/);
    await touch('touchStart', [{ x: width / 2, y: height / 2, id: 0 }]);
    await touch('touchEnd', []);
    await go;
    expect(await tab.evaluate(() => !!document.fullscreenElement), 'the first tap did not take the page to full screen');
    await touch('touchStart', [{ ...gas }]);
    await touch('touchStart', [{ ...gas }, { ...right }]);
    await consoleLine(run, /^run ended$/);
    await touch('touchEnd', []);
    const rows = await telemetryRows(run, '/tmp/touch.csv');
    const both = rows.filter((r) => r[8] > 0.9 && r[11] > 0.5);  // throttle and steer columns
    expect(both.length > 25, `the accelerator and the steering button were held together in ${both.length} rows only`);
    // Heading runs 0..360: add up the steps, each taken the short way round.
    let turned = 0;
    for (let k = 1; k < both.length; ++k) turned += ((both[k][5] - both[k - 1][5] + 540) % 360) - 180;
    expect(turned > 10, `the car turned ${turned.toFixed(1)} degrees to the right while steering right`);
    noProblems(run);
  },

  // The motion sensor steers (tilt controls) and the browser's back pauses the race: the page
  // tilts the phone to the right all the time, presses back once the race runs, and the input
  // script resumes from the pause window (a click on a window that is not open fails the run).
  async tiltAndBack({ context, base }) {
    const run = await newRun(context);
    const tab = run.tab;
    const go = consoleLine(run, /Game: Game Started/);
    const ended = consoleLine(run, /^run ended$/);
    // The click at 7 s comes before the run's end at 8 s of game time only if back paused it.
    const options = ['--scene=Game', '--seconds=8', '--pref=ControlType=int:1', '--telemetry=/tmp/tilt.csv',
                     '--input-script=test-inputs/tilt.input'];
    await tab.goto(`${base}/index.html?${query(options)}`);
    // A phone held sideways, its right side tipped 17 degrees down, in whatever orientation the
    // page reports: the reading is given in the device's own axes, as the sensor gives it.
    await tab.evaluate(() => {
      const g = 9.81, side = g * Math.sin(0.3), down = g * Math.cos(0.3);
      const angle = (screen.orientation && screen.orientation.angle) || 0;
      const reading = { 0: { x: -side, y: 0 }, 90: { x: 0, y: side }, 180: { x: side, y: 0 }, 270: { x: 0, y: -side } }[angle];
      setInterval(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
        accelerationIncludingGravity: { x: reading.x, y: reading.y, z: down }, interval: 50 })), 50);
    });
    await go;
    await tab.waitForTimeout(300);
    await tab.goBack();
    await ended;
    expect(run.lines.some((l) => /motion sensor steers by tilt/.test(l)), 'the motion sensor never reached the game');
    const rows = await telemetryRows(run, '/tmp/tilt.csv');
    const steered = rows.filter((r) => r[8] > 0.9 && r[11] > 0.3);
    expect(steered.length > 25, `tilt steered right in ${steered.length} rows only`);
    noProblems(run);
  },

  // After a first visit the game starts with the network gone: the service worker has it all.
  async offline({ context, base }) {
    const first = await openGame(context, base, ['--scene=MainMenu', '--seconds=1']);
    await first.tab.evaluate(() => navigator.serviceWorker.ready);
    await first.tab.close();
    await context.setOffline(true);
    const again = await openGame(context, base, ['--scene=MainMenu', '--seconds=1']);
    expect(again.lines.some((l) => /scene "MainMenu" loaded/.test(l)), 'the garage did not load offline');
    noProblems(first, again);
  },

  // A stored value survives a reload, and a tab closed while the game saves keeps the last
  // completed save and an intact store.
  async saves({ context, base }) {
    const first = await openGame(context, base, ['--scene=MainMenu', '--seconds=1', '--pref=WebTest=int:42']);
    await savesSettled(first);
    await first.tab.close();
    const second = await openGame(context, base, ['--scene=MainMenu', '--seconds=1', '--dump-prefs']);
    expect(second.lines.includes('pref: WebTest int 42'), 'WebTest did not survive the reload');
    await savesSettled(second);
    await second.tab.close();
    // Closed the moment its save is committed, before the page can write it to IndexedDB.
    const cut = await openGame(context, base, ['--scene=MainMenu', '--seconds=1', '--pref=WebTest=int:43'], { until: /^run ended$/ });
    await cut.tab.close();
    const after = await openGame(context, base, ['--scene=MainMenu', '--seconds=1', '--dump-prefs']);
    expect(after.lines.some((l) => l === 'pref: WebTest int 42' || l === 'pref: WebTest int 43'),
           'the store lost the value of its last completed save');
    expect(!after.lines.some((l) => /damaged|moved aside|restored/.test(l)), 'the store was damaged by the closed tab');
    noProblems(first, second, cut, after);
  },
};

// Pictures of what a player sees, at a phone's and a tablet's screen: the garage and a race.
async function screenshots(context, base, dir) {
  mkdirSync(dir, { recursive: true });
  for (const [name, width, height] of [['phone', 2340, 1080], ['tablet', 2048, 1536]]) {
    const garage = await openGame(context, base, ['--seed=1'], { until: /^figure: web_load_to_garage_ms /, width, height });
    await garage.tab.waitForTimeout(2000);
    await garage.tab.screenshot({ path: path.join(dir, `garage-${name}.png`) });
    await garage.tab.close();
    // While it drives: a run that ends closes its window, and the canvas with it.
    const race = await openGame(context, base, ['--scene=Game', '--input-script=test-inputs/drive.input'], { until: /Game: Game Started/, width, height });
    await race.tab.waitForTimeout(6000);
    await race.tab.screenshot({ path: path.join(dir, `race-${name}.png`) });
    await race.tab.close();
    console.log(`wrote ${dir}/garage-${name}.png and race-${name}.png`);
  }
}

function gzipSize(file) {
  return gzipSync(readFileSync(file), { level: 9 }).length;
}

function nativeFigure(args, name, env = {}) {
  const exe = path.join(root, 'build', 'release', 'app', 'countersteer');
  const out = spawnSync(exe, args, { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ...env }, encoding: 'utf8' });
  const m = out.stdout.match(new RegExp(`^figure: ${name} (-?[0-9.]+) `, 'm'));
  if (!m) throw new Error(`native run printed no ${name} (is build/release built?)\n${out.stderr.slice(-600)}`);
  return Number(m[1]);
}

// The browser build measured beside the native one on this machine, in one run.
async function measure(context, base) {
  const mb = (n) => (n / 1e6).toFixed(2);
  for (const f of ['countersteer.wasm', 'countersteer.data', 'countersteer.js']) {
    const file = path.join(page, f);
    console.log(`figure: web_${f.split('.')[1]}_mb ${mb(statSync(file).size)} MB (gzipped ${mb(gzipSize(file))} MB)`);
  }
  const garage = await openGame(context, base, ['--seed=1'], { until: /^figure: web_load_to_garage_ms /, width: 1280, height: 720 });
  console.log(`figure: web_load_to_garage_ms ${figure(garage, 'web_load_to_garage_ms')} ms`);
  await garage.tab.close();
  const drive = ['--scene=Game', '--seconds=10', '--seed=1', '--input-script=test-inputs/drive.input'];
  const web = await openGame(context, base, drive, { width: 1280, height: 720 });
  const nativeArgs = ['--scene', 'Game', '--seconds', '10', '--seed', '1', '--size', '1280x720', '--input-script',
                      path.join(here, 'inputs', 'drive.input'), '--data-dir', mkdtempSync(path.join(tmpdir(), 'cs-figures-'))];
  console.log(`figure: web_frame_ms_p50 ${figure(web, 'frame_ms_p50')} ms (headless Chromium, SwiftShader, 1280x720)`);
  console.log(`figure: native_frame_ms_p50 ${nativeFigure(nativeArgs, 'frame_ms_p50')} ms (offscreen, llvmpipe, 1280x720)`);
  await web.tab.close();
  const race = ['--headless', '--ai-only', '--race', '1', '--laps', '3', '--seed', '1'];
  const node = spawnSync(process.execPath, ['--no-experimental-fetch', path.join(here, 'node-game.mjs'), ...race], { encoding: 'utf8' });
  const m = node.stdout.match(/^figure: race_realtime_factor ([0-9.]+) /m);
  console.log(`figure: web_race_realtime_factor ${m ? m[1] : 'none'} x (Node)`);
  console.log(`figure: native_race_realtime_factor ${nativeFigure(race, 'race_realtime_factor')} x`);
  for (const line of node.stdout.split('\n').filter((l) => l.startsWith('race: '))) console.log(`web ${line}`);
}

async function main() {
  const args = process.argv.slice(2);
  let shotsDir = null;
  const figuresMode = args.includes('--figures');
  if (figuresMode) args.splice(args.indexOf('--figures'), 1);
  const i = args.indexOf('--screenshots');
  if (i >= 0) {
    shotsDir = path.resolve(args[i + 1] || 'build/web-screenshots');
    args.splice(i, 2);
  }
  const chosen = args.length ? args : Object.keys(tests);
  for (const name of chosen) if (!tests[name]) throw new Error(`no test "${name}"; the tests are ${Object.keys(tests).join(', ')}`);

  copyInputs();
  const { server, base } = await serve();
  const flags = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
                 '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  let failed = 0;
  const figures = [];
  try {
    const browser = await chromium.launch({ executablePath: findChromium(), args: flags, headless: true });
    try {
      if (figuresMode) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
        await measure(context, base);
        await context.close();
      } else if (shotsDir) {
        const context = await browser.newContext({ viewport: { width: 1170, height: 540 } });
        await screenshots(context, base, shotsDir);
        await context.close();
      } else {
        for (const name of chosen) {
          // A fresh profile per test: no saved game, no service worker, no cache of an earlier test.
          const context = await browser.newContext({ viewport: { width: kWidth, height: kHeight }, hasTouch: true });
          const started = Date.now();
          try {
            await tests[name]({ context, base, figures });
            console.log(`ok ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
          } catch (e) {
            ++failed;
            console.log(`FAIL ${name}: ${e.message}`);
          }
          await context.close();
        }
      }
    } finally {
      await browser.close();
    }
  } finally {
    server.kill('SIGTERM');
  }
  for (const f of figures) console.log(f);
  if (!shotsDir && !figuresMode) console.log(failed ? `${failed} of ${chosen.length} browser tests failed` : `all ${chosen.length} browser tests passed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});

// The web edition's size and speed in Debian's headless Chromium, with the
// site on the plain static server:
//  - the bytes a first visit transfers (what the server sent, compressed),
//    the site's files compressed with gzip and with brotli, Ondulix.html;
//  - the time from navigation to the window's first frame (the info panel
//    over the chart), and to the start chart after the panel is closed;
//  - a scroll step: the aperture bar dragged to and fro across its range
//    with the arrow keys, each step given a frame of its own. Per step: the
//    main thread's busy time (script, painting, compositing) and the
//    script's part of it (the program and Qt's wasm layer). The same
//    harness drives a bare page that puts a new 640 x 680 picture into a
//    canvas at each step: what any page that shows a new chart per frame
//    costs the browser. The program's own time is the difference.
//  - the same drag with the CPU slowed down four times (Chromium's CPU
//    throttling, a cheap Chromebook): the steps that missed a 60 Hz frame;
//  - the desktop's scroll step (ondulix_bench) in the same run;
//  - a finger drawn slowly over the chart (touch, one chart pixel a step,
//    its mark and the fields following) on an upright iPad (820 x 1180 at
//    ratio 2) and a whiteboard (1920 x 1080 at ratio 2), each with the
//    window scaled to the screen: per step, the main thread's busy time, at
//    full speed and with the CPU slowed down four times, beside the same
//    drag on a bare page (what the harness and the browser's touch cost);
//  - the start with the CPU slowed down four times, each edition from an
//    empty cache: the site, Ondulix.html from disk, and the package for
//    learning platforms in a platform's frame (tests/web/platform.mjs,
//    which compresses nothing): from navigation to the program's window.
// usage: SITE=build-web/site E2E_TOOL=build/tests/e2e_tool \
//        [SINGLE=build-web/Ondulix.html] [PACKAGE=build-web/ondulix-lernpaket-VERSION.zip] \
//        [DESKTOP_BENCH=build/bench/ondulix_bench] [PROFILE=profile.txt] \
//        node bench/web_bench.mjs [RUNS]
// (E2E_TOOL, the desktop build's helper, tells the window's places.)
// With PROFILE, the last run's unthrottled drag is also sampled by
// Chromium's profiler, and the functions that took the most time are
// written to that file (a build linked with --profiling-funcs names the
// program's own functions).
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import { CLOSE_INFO, CHART, Failure, LAYOUT, PAGE, chromium, serve, waitFor } from '../tests/web/lib.mjs';
import { platform } from '../tests/web/platform.mjs';

const site = process.env.SITE;
const runs = Number(process.argv[2] ?? 5);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const FRAME = 1000 / 60;

function siteBytes(suffix) {
  let total = 0;
  for (const name of readdirSync(site)) {
    if (/\.(gz|br)$/.test(name))
      continue;
    const compressed = join(site, name + suffix);
    total += statSync(statSync(compressed, { throwIfNoEntry: false }) ? compressed : join(site, name)).size;
  }
  return total;
}

// Every wait has a deadline: a build that never draws, or a page that
// stops giving frames, ends the benchmark with what it waited for.
async function within(seconds, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Failure(`${what}: not within ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// A small part of the info panel's title until it shows the panel's white:
// the time it was first seen drawn. (Not a change from the first look at
// it: taken late, that look may already show the window.)
async function firstDrawn(page, clip, started) {
  let seen;
  await waitFor(async () => {
    const now = performance.now();
    const { data } = PNG.sync.read(await page.screenshot({ clip, type: 'png' }));
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) {
        seen = now - started;
        return true;
      }
    }
    return false;
  }, 'the window\'s first frame did not come within 60 s', 60, 5);
  return seen;
}

// To and fro across the aperture bar's range: 250 steps right to its end,
// 280 left to its start, 30 back to 50 µm.
const KEYS = [...Array(250).fill('ArrowRight'), ...Array(280).fill('ArrowLeft'), ...Array(30).fill('ArrowRight')];

// The keys, one a frame, to the element that has the keyboard. Per step:
// the main thread's busy time and the script's (ms), and the time from
// each step's frame to the next one's (ms).
async function drag(page, session, keys = KEYS) {
  const busy = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(metric => [metric.name, metric.value]));
  };
  const before = await busy();
  // One step a frame: some 10 s at 60 Hz, more throttled; half a second a
  // step is far beyond any frame.
  const frames = await within(keys.length / 2, `the drag's ${keys.length} steps, one a frame`, page.evaluate(async keys => {
    // Qt takes the keys at its window element; each step waits a frame, as a drag would.
    let target = document.activeElement;
    while (target?.shadowRoot?.activeElement)
      target = target.shadowRoot.activeElement;
    const frame = () => new Promise(resolve => requestAnimationFrame(time => setTimeout(() => resolve(time), 0)));
    const times = [await frame()];
    for (const key of keys) {
      for (const type of ['keydown', 'keyup'])
        target.dispatchEvent(new KeyboardEvent(type, { key, code: key, bubbles: true, composed: true, cancelable: true }));
      times.push(await frame());
    }
    return times.slice(1).map((time, i) => time - times[i]);
  }, keys));
  const after = await busy();
  const per = name => (after[name] - before[name]) / keys.length * 1000;
  return { task: per('TaskDuration'), script: per('ScriptDuration'), frames };
}

// A page that does at each key what any page showing a new chart per frame
// must: a new 640 x 680 picture, put into a canvas at the next frame.
const BARE_PAGE = `<!doctype html><html><body style="margin:0;background:rgb(93,93,93)">
<canvas width="640" height="680" tabindex="0" style="position:fixed;left:8px;top:8px"></canvas>
<script>
const canvas = document.querySelector('canvas');
const context = canvas.getContext('2d');
const picture = context.createImageData(640, 680);
const words = new Uint32Array(picture.data.buffer);
let step = 0, pending = false;
canvas.addEventListener('keydown', () => {
  words.fill(0xff000000 | ((++step * 2654435761) >>> 8));
  if (!pending) {
    pending = true;
    requestAnimationFrame(() => { pending = false; context.putImageData(picture, 0, 0); });
  }
});
canvas.focus();
</script></body></html>`;

async function newPage(context) {
  const page = await context.newPage();
  // The window at its own size, one CSS pixel to a pixel of its own, as
  // the desktop's step is measured (VIEWPORT=WIDTHxHEIGHT for another page:
  // the window scales itself to it).
  const [width, height] = (process.env.VIEWPORT ?? `${PAGE.width}x${PAGE.height}`).split('x').map(Number);
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  return { page, session };
}

// Both drags on the page as it stands: at full speed, and throttled four times.
async function bothDrags(page, session, profile) {
  if (profile) {
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    await session.send('Profiler.start');
  }
  const full = await drag(page, session);
  if (profile)
    writeProfile((await session.send('Profiler.stop')).profile);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const slow = await drag(page, session);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  return { full, slow };
}

// The functions the samples fell in, by their own time.
function writeProfile(profile) {
  const nodes = new Map(profile.nodes.map(node => [node.id, node]));
  const self = new Map();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const { functionName, url } = nodes.get(id).callFrame;
    const name = functionName || `(anonymous ${url.split('/').pop()})`;
    const time = profile.timeDeltas[i + 1] ?? 0;
    if (name === '(idle)')
      return;
    self.set(name, (self.get(name) ?? 0) + time);
    total += time;
  });
  const lines = [...self].sort((a, b) => b[1] - a[1]).slice(0, 40)
    .map(([name, time]) => `${(time / total * 100).toFixed(1).padStart(5)} %  ${(time / 1000 / KEYS.length).toFixed(3)} ms/step  ${name}`);
  writeFileSync(process.env.PROFILE, `busy: ${(total / 1000 / KEYS.length).toFixed(3)} ms/step (sampled)\n${lines.join('\n')}\n`);
}

// From navigation to the program's window on the page (the loader's
// screen shown, as Qt reports the window up) with the CPU slowed down four
// times, in a context with an empty cache: the page at address, the window
// in it or in its frame, in ms.
async function throttledStart(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const { page, session } = await newPage(context);
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const started = performance.now();
    await page.goto(address, { waitUntil: 'domcontentloaded' });
    await waitFor(() => page.evaluate(() => {
      const screen = (document.querySelector('iframe')?.contentDocument ?? document).getElementById('screen');
      return Boolean(screen) && !screen.hidden && screen.childElementCount > 0;
    }), 'the program did not show within 120 s', 120, 5);
    return performance.now() - started;
  } finally {
    await context.close();
  }
}

// The screens of the finger's drag, the window scaled to each.
const FINGER_SCREENS = [
  { name: 'iPad upright', width: 820, height: 1180, ratio: 2 },
  { name: 'whiteboard', width: 1920, height: 1080, ratio: 2 },
];
const FINGER_STEPS = 200;

// A finger drawn over the chart on screen, one chart pixel a step, each
// step waited for till the page has it and has drawn a frame since. Per
// step: the main thread's busy time (ms), at full speed and throttled four
// times.
async function fingerDrag(browser, screen, bare = false) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio,
      hasTouch: true });
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    // The window's pixels on the page (the program scales itself to the
    // page); on the bare page, what the harness and the browser's touch cost
    // alone.
    const scale = Math.min(screen.width / LAYOUT.width, screen.height / LAYOUT.height);
    const at = ([x, y]) => ({ x: x * scale, y: y * scale, id: 0, radiusX: 4, radiusY: 4 });
    const touch = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(at) });
    const frame = () => page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0))));
    if (bare) {
      await page.setContent('<!doctype html><html><body style="margin:0;height:100vh;touch-action:none;'
        + 'background:rgb(93,93,93)"></body></html>');
    } else {
      await page.goto(server.address, { waitUntil: 'domcontentloaded' });
      await waitFor(() => page.evaluate(() => {
        const element = document.getElementById('screen');
        return Boolean(element) && !element.hidden && element.childElementCount > 0;
      }), 'the program did not show within 120 s', 120, 5);
      const beforeClose = await page.screenshot({ clip: CHART, encoding: 'base64' });
      await waitFor(async () => {
        await touch('touchStart', [CLOSE_INFO]);
        await touch('touchEnd', []);
        await frame();
        return await page.screenshot({ clip: CHART, encoding: 'base64' }) !== beforeClose;
      }, 'the chart did not show within 30 s of tapping the info panel\'s close button', 30, 5);
    }
    // Each move counted; a step waits, in one call, till the page has its
    // move and has drawn a frame since.
    await page.evaluate(() => {
      window.benchMoves = 0;
      window.benchUntil = null;
      const drawn = resolve => requestAnimationFrame(() => setTimeout(resolve, 0));
      document.addEventListener('pointermove', () => {
        const until = window.benchUntil;
        if (++window.benchMoves >= until?.count) {
          window.benchUntil = null;
          drawn(until.resolve);
        }
      }, true);
      window.benchWait = count => new Promise(resolve => {
        if (window.benchMoves >= count)
          drawn(resolve);
        else
          window.benchUntil = { count, resolve };
      });
    });
    const busy = async () => {
      const { metrics } = await session.send('Performance.getMetrics');
      const value = name => metrics.find(metric => metric.name === name).value;
      return { task: value('TaskDuration'), script: value('ScriptDuration') };
    };
    const drawn = async () => {
      const from = [CHART.x + 200.5, CHART.y + 400.5];
      await page.evaluate(() => { window.benchMoves = 0; });
      await touch('touchStart', [from]);
      await frame();
      const before = await busy();
      for (let step = 1; step <= FINGER_STEPS; step++) {
        await touch('touchMove', [[from[0] + step, from[1]]]);
        await within(10, `step ${step} of the finger's drag`, page.evaluate(count => window.benchWait(count), step));
      }
      const after = await busy();
      await touch('touchEnd', []);
      return { task: (after.task - before.task) / FINGER_STEPS * 1000,
        script: (after.script - before.script) / FINGER_STEPS * 1000 };
    };
    const full = await drawn();
    await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const slow = await drawn();
    return { full, slow, scale };
  } finally {
    await context.close();
  }
}

const server = await serve(site);
const browser = await chromium('de-DE');
const fingers = new Map(FINGER_SCREENS.map(screen => [screen.name, { full: [], slow: [], bareFull: [], bareSlow: [] }]));
const transfers = [], firstFrames = [], startCharts = [], throttledStarts = [];
const program = { full: [], slow: [] }, bare = { full: [], slow: [] };
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.createBrowserContext();
    const { page, session } = await newPage(context);
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', { cacheDisabled: true });
    let transferred = 0;
    session.on('Network.loadingFinished', event => { transferred += event.encodedDataLength; });

    // The info panel's title, in the window's first frame.
    const title = { x: 300, y: 50, width: 40, height: 16 };
    const started = performance.now();
    await page.goto(server.address, { waitUntil: 'domcontentloaded' });
    firstFrames.push(await firstDrawn(page, title, started));
    // Close the panel as soon as the window takes the click: the chart shows.
    const beforeClose = await page.screenshot({ clip: CHART, encoding: 'base64' });
    await waitFor(async () => {
      await page.mouse.click(...CLOSE_INFO);
      return await page.screenshot({ clip: CHART, encoding: 'base64' }) !== beforeClose;
    }, 'the chart did not show within 30 s of clicking the info panel\'s close button', 30, 5);
    startCharts.push(performance.now() - started);
    await page.waitForNetworkIdle({ idleTime: 500 });
    transfers.push(transferred);

    // The aperture bar has the keyboard after the panel closed.
    const drags = await bothDrags(page, session, process.env.PROFILE && run === runs - 1);
    program.full.push(drags.full);
    program.slow.push(drags.slow);

    const barePage = await newPage(context);
    await barePage.page.setContent(BARE_PAGE);
    const bareDrags = await bothDrags(barePage.page, barePage.session, false);
    bare.full.push(bareDrags.full);
    bare.slow.push(bareDrags.slow);
    await context.close();

    for (const screen of FINGER_SCREENS) {
      const figures = fingers.get(screen.name);
      const program = await fingerDrag(browser, screen);
      const bare = await fingerDrag(browser, screen, true);
      figures.full.push(program.full);
      figures.slow.push(program.slow);
      figures.bareFull.push(bare.full);
      figures.bareSlow.push(bare.slow);
    }
  }
  // The starts, throttled, of each edition at hand.
  const lms = await platform();
  try {
    const editions = [['the site', server.address]];
    if (process.env.SINGLE)
      editions.push(['Ondulix.html from disk', pathToFileURL(process.env.SINGLE).href]);
    if (process.env.PACKAGE)
      editions.push(['the package in a platform\'s frame', lms.upload(readFileSync(process.env.PACKAGE), 720)]);
    for (const [name, address] of editions) {
      console.log(`the start, throttled: ${name}`);
      const times = [];
      for (let run = 0; run < runs; run++)
        times.push(await throttledStart(browser, address));
      throttledStarts.push([name, median(times)]);
    }
  } finally {
    await lms.stop();
  }
} finally {
  await browser.close();
  server.stop();
}

// The median of each figure over the runs; of the frames, the steps that
// did not come one frame after the one before (with a quarter frame of
// slack), and the slowest.
function summary(drags) {
  const frames = drags.flatMap(d => d.frames);
  return {
    task: median(drags.map(d => d.task)),
    script: median(drags.map(d => d.script)),
    missed: frames.filter(time => time > FRAME * 1.25).length / frames.length,
    slowest: Math.max(...frames),
  };
}
const ms = value => value.toFixed(3) + ' ms';
const mb = bytes => (bytes / 1e6).toFixed(2) + ' MB';
const percent = share => (share * 100).toFixed(1) + ' %';
const verdict = met => met ? 'met' : 'NOT met';
const [programFull, programSlow, bareFull, bareSlow] = [program.full, program.slow, bare.full, bare.slow].map(summary);
const own = programFull.task - bareFull.task;

const brotli = siteBytes('.br'), gzip = siteBytes('.gz');
console.log(`site, brotli: ${mb(brotli)}; gzip: ${mb(gzip)}; uncompressed: ${mb(siteBytes(''))}`);
const single = process.env.SINGLE ? statSync(process.env.SINGLE).size : null;
if (single)
  console.log(`Ondulix.html: ${mb(single)}`);
console.log(`first visit transferred (median of ${runs}): ${mb(median(transfers))}`);
console.log(`navigation to the window's first frame: ${median(firstFrames).toFixed(0)} ms`);
console.log(`navigation to the start chart (info panel closed): ${median(startCharts).toFixed(0)} ms`);
console.log(`scroll step, the program: main thread ${ms(programFull.task)}, of it script ${ms(programFull.script)}`);
console.log(`scroll step, the bare page: main thread ${ms(bareFull.task)}, of it script ${ms(bareFull.script)}`);
console.log(`the program's own main-thread time per step: ${ms(own)}`);
console.log(`CPU throttled x 4, the program: main thread ${ms(programSlow.task)}, script ${ms(programSlow.script)}; ` +
  `steps that missed a 60 Hz frame: ${percent(programSlow.missed)}, slowest ${programSlow.slowest.toFixed(1)} ms`);
console.log(`CPU throttled x 4, the bare page: main thread ${ms(bareSlow.task)}, script ${ms(bareSlow.script)}; ` +
  `steps that missed a 60 Hz frame: ${percent(bareSlow.missed)}, slowest ${bareSlow.slowest.toFixed(1)} ms`);
for (const [name, time] of throttledStarts)
  console.log(`CPU throttled x 4, empty cache: navigation to the program's window, ${name}: ${time.toFixed(0)} ms`);
console.log(`at full speed, steps that missed a 60 Hz frame: the program ${percent(programFull.missed)}, the bare page ${percent(bareFull.missed)}`);

let desktop = null;
if (process.env.DESKTOP_BENCH) {
  const report = JSON.parse(execFileSync(process.env.DESKTOP_BENCH, ['--benchmark_filter=BM_ScrollStep/dpr:1$',
    `--benchmark_repetitions=${runs}`, '--benchmark_report_aggregates_only=true', '--benchmark_format=json'],
  { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  const result = report.benchmarks.find(b => b.aggregate_name === 'median');
  desktop = result.real_time / { ns: 1e6, us: 1e3, ms: 1 }[result.time_unit];
  console.log(`scroll step on the desktop: ${ms(desktop)}; browser / desktop: main thread ${(programFull.task / desktop).toFixed(1)}, ` +
    `script ${(programFull.script / desktop).toFixed(1)}`);
}

for (const screen of FINGER_SCREENS) {
  const { full, slow, bareFull, bareSlow } = fingers.get(screen.name);
  const task = list => median(list.map(figures => figures.task));
  const script = list => median(list.map(figures => figures.script));
  console.log(`a finger drawn over the chart, ${screen.name} (${screen.width} x ${screen.height} at ratio ${screen.ratio}): `
    + `main thread ${ms(task(full))} a step, of it script ${ms(script(full))}; CPU throttled x 4 ${ms(task(slow))}, `
    + `script ${ms(script(slow))}; the same drag on a bare page ${ms(task(bareFull))}, throttled ${ms(task(bareSlow))}`);
}

console.log('goals:');
if (desktop !== null)
  console.log(`  script per step at most 2 x the desktop's step: ${(programFull.script / desktop).toFixed(1)} x: ${verdict(programFull.script <= 2 * desktop)}`);
console.log(`  the program's own main-thread time at most 2 ms: ${ms(own)}: ${verdict(own <= 2)}`);
console.log(`  throttled x 4, every step in a 60 Hz frame: ${percent(programSlow.missed)} missed: ${verdict(programSlow.missed === 0)}`);
for (const screen of FINGER_SCREENS) {
  const slow = median(fingers.get(screen.name).slow.map(figures => figures.task));
  console.log(`  a finger's step on the ${screen.name}, throttled x 4, within a 60 Hz frame: main thread ${ms(slow)}: `
    + `${verdict(slow <= FRAME)}`);
}
console.log(`  the site at most 3 MB with brotli and 4 MB with gzip: ${verdict(brotli <= 3e6 && gzip <= 4e6)}`);
if (single)
  console.log(`  Ondulix.html at most 5 MB: ${verdict(single <= 5e6)}`);
console.log(`  navigation to the start chart at most 2 s: ${verdict(median(startCharts) <= 2000)}`);

// The web edition's size and speed in Debian's headless Chromium, with the
// site on the plain static server:
//  - the bytes a first visit transfers (what the server sent, compressed),
//    and the site's files compressed with gzip and with brotli;
//  - the time from navigation to the window's first frame (the info panel
//    over the chart), and to the start chart after the panel is closed;
//  - a scroll step: the aperture bar dragged to and fro across its range
//    with the arrow keys, each step given a frame of its own; the main
//    thread's busy time (script, painting, compositing) per step, and the
//    script's part of it (the program and Qt's wasm layer); against the
//    desktop's scroll step (ondulix_bench) measured in the same run.
// usage: SITE=build-web/site DESKTOP_BENCH=build/bench/ondulix_bench \
//        node bench/web_bench.mjs [RUNS]
import { execFileSync } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { CLOSE_INFO, CHART, chromium, serve, sleep } from '../tests/web/lib.mjs';

const site = process.env.SITE;
const runs = Number(process.argv[2] ?? 5);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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

// A small part of the page until its pixels change from the page's grey:
// the time it was first seen drawn.
async function firstDrawn(page, clip, started) {
  const blank = await page.screenshot({ clip, encoding: 'base64' });
  for (;;) {
    const now = performance.now();
    if (await page.screenshot({ clip, encoding: 'base64' }) !== blank)
      return now - started;
    await sleep(5);
  }
}

const server = await serve(site);
const browser = await chromium('de-DE');
const transfers = [], firstFrames = [], startCharts = [], steps = [], scripts = [];
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const [width, height] = (process.env.VIEWPORT ?? '1280x1024').split('x').map(Number);
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.setCacheDisabled', { cacheDisabled: true });
    let transferred = 0;
    session.on('Network.loadingFinished', event => { transferred += event.encodedDataLength; });
    await session.send('Performance.enable');

    // The info panel's title, in the window's first frame.
    const title = { x: 300, y: 50, width: 40, height: 16 };
    const started = performance.now();
    await page.goto(server.address, { waitUntil: 'domcontentloaded' });
    firstFrames.push(await firstDrawn(page, title, started));
    // Close the panel as soon as the window takes the click: the chart shows.
    const beforeClose = await page.screenshot({ clip: CHART, encoding: 'base64' });
    for (;;) {
      await page.mouse.click(...CLOSE_INFO);
      if (await page.screenshot({ clip: CHART, encoding: 'base64' }) !== beforeClose)
        break;
      await sleep(5);
    }
    startCharts.push(performance.now() - started);
    await page.waitForNetworkIdle({ idleTime: 500 });
    transfers.push(transferred);

    // The aperture bar has the keyboard after the panel closed. To and fro:
    // 250 steps right to its end, 280 left to its start, 30 back to 50 µm.
    const keys = [...Array(250).fill('ArrowRight'), ...Array(280).fill('ArrowLeft'), ...Array(30).fill('ArrowRight')];
    const busy = async () => {
      const { metrics } = await session.send('Performance.getMetrics');
      return Object.fromEntries(metrics.map(metric => [metric.name, metric.value]));
    };
    const before = await busy();
    await page.evaluate(async keys => {
      // Qt takes the keys at its window element; each step waits a frame, as a drag would.
      let target = document.activeElement;
      while (target?.shadowRoot?.activeElement)
        target = target.shadowRoot.activeElement;
      const frame = () => new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
      for (const key of keys) {
        for (const type of ['keydown', 'keyup'])
          target.dispatchEvent(new KeyboardEvent(type, { key, code: key, bubbles: true, composed: true, cancelable: true }));
        await frame();
      }
    }, keys);
    const after = await busy();
    const per = name => (after[name] - before[name]) / keys.length * 1000;
    steps.push(per('TaskDuration'));
    scripts.push(per('ScriptDuration'));
    await context.close();
  }
} finally {
  await browser.close();
  server.stop();
}

const mb = bytes => (bytes / 1e6).toFixed(2) + ' MB';
console.log(`site, gzip: ${mb(siteBytes('.gz'))}; brotli: ${mb(siteBytes('.br'))}; uncompressed: ${mb(siteBytes(''))}`);
console.log(`first visit transferred (median of ${runs}): ${mb(median(transfers))}`);
console.log(`navigation to the window's first frame: ${median(firstFrames).toFixed(0)} ms`);
console.log(`navigation to the start chart (info panel closed): ${median(startCharts).toFixed(0)} ms`);
console.log(`scroll step in the browser, main thread busy: ${median(steps).toFixed(3)} ms, of it script: ${median(scripts).toFixed(3)} ms`);

// The desktop's scroll step, on the offscreen platform, in the same run.
if (process.env.DESKTOP_BENCH) {
  const report = JSON.parse(execFileSync(process.env.DESKTOP_BENCH, ['--benchmark_filter=BM_ScrollStep/dpr:1$',
    `--benchmark_repetitions=${runs}`, '--benchmark_report_aggregates_only=true', '--benchmark_format=json'],
  { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, encoding: 'utf8' }));
  const desktop = report.benchmarks.find(b => b.aggregate_name === 'median');
  const ms = desktop.real_time / { ns: 1e6, us: 1e3, ms: 1 }[desktop.time_unit];
  console.log(`scroll step on the desktop: ${ms.toFixed(3)} ms; browser / desktop: ${(median(steps) / ms).toFixed(1)} (script only: ${(median(scripts) / ms).toFixed(1)})`);
}

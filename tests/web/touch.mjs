// The web edition on screens of every size, and by finger, in Debian's
// Chromium (its touch screen emulated; a finger's touches sent through the
// DevTools protocol, as the browser gets them from a touch screen):
// - on each screen of the table (a phone, iPads held upright and across, a
//   laptop, a whiteboard, and a learning platform's frames under its
//   header), the whole window shows, as large as fits, and nothing
//   scrolls; the chart is drawn at the screen's resolution, sharp, each
//   curve's column within one device pixel of the desktop's chart drawn at
//   that resolution; turned (width and height swapped) while it runs, the
//   window keeps the aperture, the wavelength and the fields;
// - taps aimed at a scroll bar's arrow, scattered as a finger's are
//   (normal, sigma 8 CSS pixels, seeded; the seed in the log), step the
//   value by exactly one in the arrow's direction at least 97 times in
//   100, and never ten steps or the other way, on every iPad's scale and
//   in the frames;
// - a finger drawn slowly over the chart reads the point under its mark:
//   the fields show the formula's values for that chart pixel, the mark is
//   drawn there, lifting the finger leaves the values, and a copy of the
//   chart has no mark; the window's tiles on the page are then opaque and
//   equal the program's picture put whole again;
// - every reading of the worksheets (docs/worksheets/readings.tsv) by
//   finger alone, in a platform's frame on an upright iPad;
// - two fingers zoom the page, and the program keeps its state.
// usage: SITE=build-web/site PACKAGE=build-web/ondulix-lernpaket-1.0.0.zip E2E_TOOL=build/tests/e2e_tool \
//        node touch.mjs
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';
import {
  CHART, DURCHMESSER, EDIT1, INTENSITAET, KREISBLENDE, SCROLLBAR1_LEFT, SCROLLBAR1_RIGHT,
  SCROLLBAR2_LEFT, SCROLLBAR2_RIGHT, SPALTBLENDE, SPEICHERN, WINKEL, Failure, check, chromium, clipboardPicture,
  WINDOW_TILES, desktopChartAt, difference, fieldText, finish, runTool, saveBytes, serve, sleep, waitFor,
} from './lib.mjs';
import { platform } from './platform.mjs';
import {
  SCREENS, closeInfoPanel, expectTurnKeepsState, expectWholeWindow, screenChart,
} from './screens.mjs';

// The fields' texts for chart pixel (x, y), as the formula gives them.
function readout(x, y) {
  const [angle, intensity] = runTool('readout', String(x), String(y)).trim().split('\n');
  return { angle, intensity };
}

// A run's seed for a name: the same taps in every run, told in the log.
function seedOf(name) {
  let hash = 2166136261;
  for (const c of name)
    hash = Math.imul(hash ^ c.charCodeAt(0), 16777619) >>> 0;
  return hash;
}

// A seeded generator of normal numbers (mulberry32 and Box-Muller), so that
// a run's taps can be made again from the seed in its log.
function normal(seed) {
  let state = seed >>> 0;
  const uniform = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return () => Math.sqrt(-2 * Math.log(1 - uniform())) * Math.cos(2 * Math.PI * uniform());
}

const server = await serve(process.env.SITE);
const lms = await platform();
const packageZip = readFileSync(process.env.PACKAGE);
const browser = await chromium('de-DE');

// The program on a screen of the table, its info panel closed: the page,
// and where the window stands on it (CSS pixels of the page).
async function start(screen) {
  const context = await browser.createBrowserContext();
  const origin = screen.frame ? lms.origin : new URL(server.address).origin;
  await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await context.newPage();
  page.on('pageerror', error => console.log(`page error: ${error.message}`));
  // A phone's or a tablet's browser (isMobile): it reads the page's
  // viewport line and zooms the page at a pinch.
  await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio, hasTouch: true,
    isMobile: !!screen.mobile });
  const session = await page.createCDPSession();
  await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  await page.goto(screen.frame ? lms.upload(packageZip, screen.frame.height, screen.frame.width) : server.address,
    { waitUntil: 'load' });
  const program = { page, session, context, screen };
  // The program's document: the page's, or the frame's.
  program.document = async fn => screen.frame
    ? page.evaluate(`(${fn})(document.querySelector('iframe').contentDocument, document.querySelector('iframe'))`)
    : page.evaluate(`(${fn})(document, null)`);
  program.shot = async () => PNG.sync.read(await page.screenshot({ type: 'png', captureBeyondViewport: false }));
  await closeInfoPanel(program, place => tap(program, place));
  return program;
}

const touch = (program, type, points) => program.session.send('Input.dispatchTouchEvent',
  { type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4 })) });
// Lets the program take what came (its events run in the page's turns).
// (The window system's events are taken in a later turn, and what they
// changed reaches the screen in the frame after that.)
const settle = program => program.page.evaluate(() => new Promise(resolve =>
  setTimeout(() => requestAnimationFrame(() => setTimeout(resolve, 0)), 0)));
// A tap at a place of the window's (its own pixels), or at a page's point.
async function tap(program, place, pagePoint = null) {
  const point = pagePoint ?? program.place.at(place);
  await touch(program, 'touchStart', [point]);
  await touch(program, 'touchEnd', []);
  await settle(program);
}

// A field's text, read by a finger: the field takes a tap, its text is
// selected and copied.
async function field(program, place) {
  return fieldText(program.page, program.place.at(place));
}

try {
  for (const screen of SCREENS) {
    await check(`${screen.name}: the whole window as large as fits, nothing scrolls, the chart sharp; turned, `
      + 'the same state', async () => {
      const program = await start(screen);
      try {
        const { place } = program;
        console.log(`${screen.name}: the window at ${place.width} x ${place.height} CSS pixels, scale `
          + `${place.scale.toFixed(4)}, ${(place.scale * screen.ratio).toFixed(4)} device pixels to its pixel`);
        await expectWholeWindow(program);
        // Turned while it runs: the state stays, the chart is drawn anew.
        for (let i = 0; i < 3; i++)
          await tap(program, SCROLLBAR1_RIGHT);
        await expectField(program, DURCHMESSER, '0,053');
        await touchRead(program, [CHART.x + 407, CHART.y + 320]);
        const angle = await field(program, WINKEL);
        if (screen.frame)
          return; // a frame keeps its size when the device turns
        await expectTurnKeepsState(program, () => program.page.setViewport({ width: screen.height,
          height: screen.width, deviceScaleFactor: screen.ratio, hasTouch: true }),
        (place, text) => expectField(program, place, text), angle);
        console.log(`${screen.name}, turned: scale ${program.place.scale.toFixed(4)}`);
      } finally {
        await program.context.close();
      }
    });
  }

  for (const screen of SCREENS.filter(s => s.ipad)) {
    await check(`${screen.name}: a finger's scattered taps on the arrows step by one`, async () => {
      const program = await start(screen);
      try {
        for (const [arrow, place, direction] of [['the aperture bar\'s right arrow', SCROLLBAR1_RIGHT, 1],
          ['the aperture bar\'s left arrow', SCROLLBAR1_LEFT, -1]]) {
          const seed = seedOf(`${screen.name}: ${arrow}`);
          const gauss = normal(seed);
          const centre = program.place.at(place);
          // From the start's 0,050 mm up, then down from there: never at an end.
          let value = await aperture(program);
          let asAimed = 0;
          for (let i = 0; i < 100; i++) {
            const point = [centre[0] + 8 * gauss(), centre[1] + 8 * gauss()];
            await tap(program, null, point);
            const now = await aperture(program);
            const step = now - value;
            if (step !== 0 && step !== direction)
              throw new Failure(`${arrow}, seed ${seed}, tap ${i} at (${point.map(v => v.toFixed(1)).join(', ')}): `
                + `the value went from ${value} to ${now}`);
            if (step === direction)
              asAimed++;
            value = now;
          }
          console.log(`${screen.name}: ${asAimed} of 100 taps on ${arrow} stepped by one (seed ${seed})`);
          if (asAimed < 97)
            throw new Failure(`${arrow}: ${asAimed} of 100 taps stepped by one (seed ${seed})`);
        }
      } finally {
        await program.context.close();
      }
    });
  }

  for (const screen of SCREENS.filter(s => s.ipad || s.name === 'whiteboard')) {
    await check(`${screen.name}: a finger drawn over the chart reads the point under its mark`, async () => {
      const program = await start(screen);
      try {
        const seed = seedOf(`${screen.name}: reading`);
        const gauss = normal(seed);
        const from = [CHART.x + 200 + Math.round(100 * Math.abs(gauss())), CHART.y + 300 + Math.round(60 * gauss())];
        const before = await screenChart(program);
        const read = await touchRead(program, from, 24, false);
        // The mark on the screen, where the fields say.
        const mark = await findMark(program);
        if (!mark)
          throw new Failure(`no mark on the screen (seed ${seed})`);
        await expectCanvasIsPicture(program, `after the drag (seed ${seed})`);
        const angle = await field(program, WINKEL);
        const intensity = await field(program, INTENSITAET);
        // The finger is still down: the fields were read through the mouse's
        // clicks. They show the values of a chart pixel whose mark stands
        // where it is (below one device pixel to the window's, two
        // neighbours may share the mark's place).
        const near = mark.xs.flatMap(x => mark.ys.map(y => readout(x, y)));
        if (!near.some(values => values.angle === angle && values.intensity === intensity))
          throw new Failure(`the mark stands on chart pixel (${mark.x}, ${mark.y}), whose values are `
            + `${near[0].angle} / ${near[0].intensity}; the fields show ${angle} / ${intensity} (seed ${seed})`);
        await touch(program, 'touchEnd', []);
        await settle(program);
        if (await findMark(program))
          throw new Failure('the mark stayed after the finger was lifted');
        // Where the mark went, the screen shows the chart as before, pixel
        // for pixel: nothing of the mark left, no stripe of the page.
        const after = await screenChart(program);
        const changed = before.data.findIndex((value, i) => value !== after.data[i]);
        if (changed >= 0) {
          const at = Math.floor(changed / 4);
          throw new Failure(`after the drag the chart's device pixel (${at % after.width}, ${Math.floor(at / after.width)}) `
            + `differs from before it (${saveBytes(PNG.sync.write(after), 'after-drag')})`);
        }
        if (await field(program, WINKEL) !== angle)
          throw new Failure('the angle changed when the finger was lifted');
        // A copy of the chart has no mark. The clipboard holds another
        // program's text first, so that the picture waited for is this
        // copy's: the row before copied a picture too, and a read of that one
        // while this copy lands finds its data changed under it.
        await program.page.evaluate(() => navigator.clipboard.writeText('another program\'s text'));
        await tap(program, SPEICHERN);
        const copy = await waitFor(() => clipboardPicture(program.page).then(file => file ?? undefined),
          'no picture on the clipboard', 10);
        const diff = difference(copy, desktopChartAt(1, 50, 500, 'slit'));
        if (diff)
          throw new Failure(`the copy differs from the desktop's chart: ${diff}`);
        console.log(`${screen.name}: read at chart pixel (${mark.x}, ${mark.y}): ${angle} / ${intensity}; `
          + `${read} steps of one chart pixel (seed ${seed})`);
      } finally {
        await program.context.close();
      }
    });
  }

  // Every reading of the worksheets' solution sheet (readings.tsv) by finger
  // alone, as the sheets tell a student with a tablet, in a learning
  // platform's frame on an upright iPad: each bar set by taps on its arrows,
  // the row's curve alone by its check boxes, a finger put on the chart and
  // drawn till its mark stands on the feature (a minimum on the baseline
  // with the finger below the window), then slowly right onto it; the
  // field read once the finger is lifted.
  await check('frame 498 x 897 on an iPad upright: every reading of the worksheets by finger', async () => {
    const program = await start(SCREENS.find(s => s.name === 'frame 498 x 897 on an iPad upright'));
    try {
      const micrometres = text => Math.round(Number(text.replace(',', '.')) * 1000);
      const rows = readFileSync(new URL('../../docs/worksheets/readings.tsv', import.meta.url), 'utf8').trim()
        .split('\n').slice(1).map(line => {
          const [task, aperture, diameter, wavelength, feature, quantity, value] = line.split('\t');
          return { task, aperture, diameter, wavelength, feature, quantity, value };
        })
        // The fewest taps: by wavelength, then by aperture.
        .sort((a, b) => a.wavelength - b.wavelength || micrometres(a.diameter) - micrometres(b.diameter));
      const bars = {
        aperture: { field: DURCHMESSER, left: SCROLLBAR1_LEFT, right: SCROLLBAR1_RIGHT, value: 50 },
        wavelength: { field: EDIT1, left: SCROLLBAR2_LEFT, right: SCROLLBAR2_RIGHT, value: 500 },
      };
      const setBar = async (bar, target, text) => {
        for (; bar.value !== target; bar.value += Math.sign(target - bar.value))
          await tap(program, target > bar.value ? bar.right : bar.left);
        await expectField(program, bar.field, text);
      };
      const shown = { slit: true, circle: false };
      const finger = ([x, y]) => program.place.at([CHART.x + x + 0.5, CHART.y + y + 0.5]);
      let below; // how far below the mark the finger is, in chart pixels
      const wrong = [];
      for (const row of rows) {
        const name = [row.task, row.aperture, row.diameter, row.wavelength, row.feature, row.quantity].join('/');
        await setBar(bars.wavelength, Number(row.wavelength), row.wavelength);
        await setBar(bars.aperture, micrometres(row.diameter), row.diameter);
        for (const [aperture, box] of [['slit', SPALTBLENDE], ['circle', KREISBLENDE]]) {
          if (shown[aperture] !== (row.aperture === aperture)) {
            await tap(program, box);
            shown[aperture] = !shown[aperture];
          }
        }
        const [x, y] = runTool('reading', row.aperture, String(micrometres(row.diameter)), row.wavelength,
          row.feature, row.quantity).trim().split(' ').map(Number);
        // Down left of the feature, high on the chart; then down till the
        // mark stands on the feature's row.
        await moves(program);
        let at = [x - 4, 300];
        await touch(program, 'touchStart', [finger(at)]);
        await settle(program);
        let mark = await findMark(program);
        for (let tries = 0; mark && !mark.ys.includes(y) && tries < 3; tries++) {
          at = [at[0], below === undefined || tries ? at[1] + y - mark.y : y + below];
          await moveFinger(program, finger(at), `${name}: down to row ${y}`);
          mark = await findMark(program);
        }
        if (!mark || !mark.ys.includes(y))
          throw new Failure(`${name}: the mark did not come onto row ${y}: ${JSON.stringify(mark)}`);
        below = at[1] - y;
        for (let step = 1; step <= 4; step++) {
          at = [at[0] + 1, at[1]];
          await moveFinger(program, finger(at), `${name}: right to column ${at[0]}`);
          mark = await findMark(program);
          if (!mark || !mark.xs.includes(at[0]) || !mark.ys.includes(y))
            throw new Failure(`${name}: the finger on column ${at[0]}, the mark on ${JSON.stringify(mark)}`);
        }
        await touch(program, 'touchEnd', []);
        await settle(program);
        const shownText = await field(program, row.quantity === 'angle' ? WINKEL : INTENSITAET);
        if (shownText !== row.value)
          wrong.push(`${name}: the field shows ${shownText}, the table ${row.value}`);
      }
      if (wrong.length)
        throw new Failure(wrong.join('; '));
      console.log(`${rows.length} readings by finger, the finger ${below} chart pixels below its mark`);
    } finally {
      await program.context.close();
    }
  });

  await check('iPad upright: two fingers zoom the page, and the program keeps its state', async () => {
    const program = await start({ ...SCREENS.find(s => s.name === 'iPad upright'), mobile: true });
    try {
      const { page, session, place } = program;
      const before = await page.evaluate(() => visualViewport.scale);
      // The middle of chart pixel (320, 340): no rounding brings it onto a neighbour.
      const [x, y] = place.at([CHART.x + 320.5, CHART.y + 340.5]);
      // Two fingers spread apart around that point, as a hand pinches, a
      // move at each frame.
      await touch(program, 'touchStart', [[x - 20, y], [x + 20, y]]);
      for (let i = 1; i <= 20; i++) {
        await touch(program, 'touchMove', [[x - 20 - 5 * i, y], [x + 20 + 5 * i, y]]);
        await sleep(16);
      }
      await touch(program, 'touchEnd', []);
      const zoom = await waitFor(async () => {
        const view = await page.evaluate(() => ({ scale: visualViewport.scale, left: visualViewport.offsetLeft,
          top: visualViewport.offsetTop }));
        return view.scale > before * 1.5 && view;
      }, 'the pinch did not zoom the page', 10);
      // The program keeps its state under the zoom: its controls, as a
      // screen reader reads them (Qt's mirror of the window, once its switch
      // is pressed), with the aperture as it was. (A finger's reading on
      // the zoomed page is still open: the DevTools' touches there did not
      // reach the chart where the page showed the point.)
      const switchButton = await waitFor(() => page.$('pierce/button.hidden-visually-read-by-screen-reader'),
        'no switch for screen readers', 5);
      await switchButton.evaluate(button => button.click());
      const bar = await waitFor(async () => (await session.send('Accessibility.getFullAXTree')).nodes.find(node =>
        node.role?.value === 'scrollbar' && node.name?.value === 'Durchmesser der Öffnung in mm'),
      'the program lost its controls under the zoom', 5);
      const { node } = await session.send('DOM.describeNode', { backendNodeId: bar.backendDOMNodeId });
      const at = node.attributes?.indexOf('aria-valuetext') ?? -1;
      const value = at >= 0 ? node.attributes[at + 1] : undefined;
      if (value !== '0,05 mm')
        throw new Failure(`under the zoom the aperture reads '${value}'`);
      console.log(`zoomed from ${before} to ${zoom.scale}`);
    } finally {
      await program.context.close();
    }
  });
} finally {
  await browser.close();
  await server.stop();
  await lms.stop();
}
finish();

// What the page shows of the window (its tiles) is the program's picture,
// opaque, not only where the last paints changed it:
// - every pixel of the window's box is opaque (the window paints all of its
//   own, and a pixel cleared but not painted again lets the page show
//   through, as at a field's edge after its text changed);
// - put whole again from the program's picture (as after canvases the
//   browser lost and gave back blank), the screen stays the same, pixel for
//   pixel (a part no tile was given would have stayed stale).
async function expectCanvasIsPicture(program, what) {
  await settle(program);
  const box = [Math.floor(program.place.width * program.screen.ratio),
    Math.floor(program.place.height * program.screen.ratio)];
  const opaque = await program.document(`(doc => {
    const tiles = (${WINDOW_TILES})(doc);
    for (const tile of tiles) {
      const width = Math.min(${box[0]} - tile.left, tile.width), height = Math.min(${box[1]} - tile.top, tile.height);
      if (width <= 0 || height <= 0)
        continue;
      const { data } = tile.context.getImageData(0, 0, width, height);
      for (let i = 3; i < data.length; i += 4)
        if (data[i] !== 255)
          return { tiles: tiles.length,
            clear: [tile.left + Math.floor(i / 4) % width, tile.top + Math.floor(i / 4 / width), data[i]] };
    }
    return { tiles: tiles.length };
  })`);
  if (!opaque.tiles)
    throw new Failure(`${what}: the page has no window canvas`);
  if (opaque.clear)
    throw new Failure(`${what}: the canvas's pixel (${opaque.clear[0]}, ${opaque.clear[1]}) is not opaque (alpha `
      + `${opaque.clear[2]}): the page shows through (${saveBytes(PNG.sync.write(await program.shot()), 'see-through')})`);
  const shown = await program.shot();
  await program.document(`(doc => {
    for (const { context, width, height } of (${WINDOW_TILES})(doc)) {
      context.clearRect(0, 0, width, height);
      context.canvas.dispatchEvent(new Event('contextrestored'));
    }
  })`);
  let again;
  const differs = () => shown.data.findIndex((value, i) => value !== again.data[i]);
  await waitFor(async () => {
    await settle(program);
    again = await program.shot();
    return differs() < 0;
  }, () => {
    const at = Math.floor(differs() / 4);
    return `${what}: the screen's device pixel (${at % shown.width}, ${Math.floor(at / shown.width)}) differs from `
      + `the program's picture (${saveBytes(PNG.sync.write(shown), 'before-whole')}, `
      + `${saveBytes(PNG.sync.write(again), 'whole')})`;
  }, 10);
}

async function expectField(program, place, text) {
  let shown;
  await waitFor(async () => (shown = await field(program, place)) === text,
    () => `${program.screen.name}: the field shows '${shown}', expected '${text}'`, 5);
}

// The aperture in micrometres, as its field shows it.
async function aperture(program) {
  return Math.round(Number((await field(program, DURCHMESSER)).replace(',', '.')) * 1000);
}
// How many pointer moves the program's page has had (counted from the
// first call on).
async function moves(program) {
  return program.document(doc => {
    const view = doc.defaultView;
    if (view.ondulixTouchMoves === undefined) {
      view.ondulixTouchMoves = 0;
      doc.addEventListener('pointermove', () => view.ondulixTouchMoves++, true);
    }
    return view.ondulixTouchMoves;
  });
}
// A finger that is down moved to point (the page's CSS pixels): the move
// reaches the page, then the program draws what it changed in the next
// frame. (No screenshot before the page has the move: DevTools then gave a
// touch at half its coordinates, as the page's own pointer events showed.)
async function moveFinger(program, point, what) {
  const before = await moves(program);
  await touch(program, 'touchMove', [point]);
  await waitFor(async () => await moves(program) > before, `${what}: the move did not reach the page`, 5);
  await settle(program);
}

// A finger put on the chart at place (the window's pixels) and drawn to the
// right by steps of one chart pixel: the mark moves one pixel a step.
// Returns the steps; with lift, the finger is lifted at the end.
async function touchRead(program, place, steps = 0, lift = true) {
  // In the middle of a pixel, as a finger would land (not on an edge,
  // where the page's rounding of a position could go either way).
  const [x0, y0] = program.place.at([place[0] + 0.5, place[1] + 0.5]);
  const pixel = 1 * program.place.scale; // one of the window's pixels, in CSS pixels
  await moves(program);
  await touch(program, 'touchStart', [[x0, y0]]);
  await settle(program);
  // The chart pixel under the finger, and so under the mark.
  const under = i => ({ x: place[0] - CHART.x + i, y: place[1] - CHART.y });
  const first = await findMark(program);
  if (!first)
    throw new Failure('no mark under a finger on the chart');
  for (let i = 1; i <= steps; i++) {
    await moveFinger(program, [x0 + i * pixel, y0], `step ${i}`);
    // The mark stands at the place of the pixel the finger went to: one
    // further each step, at the same height (the mark's height above the
    // finger depends on the pixel's row alone).
    const mark = await findMark(program);
    const want = under(i);
    if (!mark || !mark.xs.includes(want.x) || mark.row !== first.row) {
      const shown = saveBytes(PNG.sync.write(await screenChart(program)), 'mark');
      throw new Failure(`step ${i}: the finger on chart pixel ${want.x}, the mark at chart pixel `
        + `${JSON.stringify(mark && mark.xs)}, device row ${mark && mark.row} (first ${first.row}) (${shown})`);
    }
  }
  if (lift) {
    await touch(program, 'touchEnd', []);
    await settle(program);
  }
  return steps;
}

// The mark on the screen (its colour, pure blue, the chart never has): the
// chart pixel under its centre, or null.
async function findMark(program) {
  const shown = await screenChart(program);
  let sx = 0;
  let sy = 0;
  let n = 0;
  const rows = new Map();
  const columns = new Map();
  for (let y = 0; y < shown.height; y++) {
    for (let x = 0; x < shown.width; x++) {
      const i = (y * shown.width + x) * 4;
      if (shown.data[i] === 0 && shown.data[i + 1] === 0 && shown.data[i + 2] === 255) {
        rows.set(y, (rows.get(y) ?? 0) + 1);
        columns.set(x, (columns.get(x) ?? 0) + 1);
        sx += x;
        sy += y;
        n++;
      }
    }
  }
  if (!n)
    return null;
  // The horizontal arms lie in the rows with the most of the mark's pixels,
  // the vertical ones in the columns with the most: a line one screen pixel
  // wide, whose middle (the left one of two) is the mark's centre.
  const most = map => {
    const top = Math.max(...map.values());
    const lines = [...map.keys()].filter(key => map.get(key) === top).sort((a, b) => a - b);
    return lines[0] + Math.floor((lines.length - 1) / 2);
  };
  // The chart's picture lies on the screen pixel for pixel from where
  // screenChart() cuts it, and the program puts the mark of chart pixel m
  // at its device pixel floor((m + 0.5) * scale * ratio): the chart pixels
  // at the mark's place (two where the screen has fewer pixels than the
  // window), and the one in the middle of the mark's device pixel.
  const perPixel = program.place.scale * program.screen.ratio;
  const at = device => {
    const pixels = [];
    for (let m = Math.floor((device - 1) / perPixel); m <= Math.ceil((device + 1) / perPixel); m++)
      if (Math.floor((m + 0.5) * perPixel + 1e-9) === device || Math.floor((m + 0.5) * perPixel - 1e-9) === device)
        pixels.push(m);
    return pixels;
  };
  const column = most(columns);
  const row = most(rows);
  return { x: Math.floor((column + 0.5) / perPixel), y: Math.floor((row + 0.5) / perPixel), xs: at(column),
    ys: at(row), column, row };
}

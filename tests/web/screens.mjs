// The window on a screen of any size, as the browser tests read it back:
// where the page shows it and at what scale, the chart's pixels at the
// screen's resolution against the desktop's, and the window as large as
// fits with nothing scrolling. A program here is the page that runs
// Ondulix, as each test drives it:
//  - screen: { name, ratio } (the device pixel ratio);
//  - document(fn): fn(document, frame) run in the program's document (frame,
//    the element of the platform's frame, or null), its result returned;
//  - shot(): the viewport's pixels as a PNG (pngjs), at device resolution;
//  - place: placement()'s answer, kept by the test.
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';
import { CHART, CLOSE_INFO, DURCHMESSER, EDIT1, LAYOUT, WINKEL, Failure, desktopChartAt, sleep, waitFor } from './lib.mjs';

// The screens: CSS pixels and device pixel ratio; a frame is a learning
// platform's (Moodle's player shows a package in such a frame on an iPad
// across, upright, and in a desktop's browser), on a course page of the
// size given.
export const SCREENS = [
  { name: 'phone across', width: 844, height: 390, ratio: 3 },
  { name: 'iPad mini upright', width: 744, height: 1133, ratio: 2, ipad: true },
  { name: 'iPad mini across', width: 1133, height: 744, ratio: 2, ipad: true },
  { name: 'iPad upright', width: 820, height: 1180, ratio: 2, ipad: true },
  { name: 'iPad across', width: 1180, height: 820, ratio: 2, ipad: true },
  { name: 'iPad Pro upright', width: 1024, height: 1366, ratio: 2, ipad: true },
  { name: 'laptop', width: 1366, height: 657, ratio: 1 },
  { name: 'whiteboard', width: 1920, height: 1080, ratio: 2 },
  { name: 'frame 462 x 666 on an iPad across', frame: { width: 462, height: 666 }, width: 1024, height: 768, ratio: 2, ipad: true },
  { name: 'frame 498 x 897 on an iPad upright', frame: { width: 498, height: 897 }, width: 768, height: 1024, ratio: 2, ipad: true },
  { name: 'frame 650 x 744 in a desktop\'s browser', frame: { width: 650, height: 744 }, width: 1280, height: 1024, ratio: 1 },
];

// Where the window stands: the box of the page that shows it, in the
// page's CSS pixels (in a frame, moved by the frame's place), and the scale.
// The program scales itself to the largest size at which its window fits
// its screen, the whole page; the box is that size in whole CSS pixels, and
// what the screen element shows of the page.
export async function placement(program) {
  const box = await program.document((doc, frame) => {
    const screen = doc.getElementById('screen');
    const own = screen.getBoundingClientRect();
    const at = frame ? frame.getBoundingClientRect() : { left: 0, top: 0 };
    const view = frame ? { width: frame.clientWidth, height: frame.clientHeight }
      : { width: doc.documentElement.clientWidth, height: doc.documentElement.clientHeight };
    // The part of the screen element that shows: its clip's insets.
    const inset = (getComputedStyle(screen).clipPath.match(/^inset\(([^)]*)\)$/)?.[1] ?? '0px')
      .replace(/\s+round.*$/, '').split(' ').map(parseFloat);
    const [top, right = top, bottom = top, left = right] = inset;
    return { left: own.left + left + at.left, top: own.top + top + at.top, width: own.width - left - right,
      height: own.height - top - bottom, inside: { left: own.left + left, top: own.top + top }, view,
      screen: { width: own.width, height: own.height } };
  });
  const scale = Math.min(box.screen.width / LAYOUT.width, box.screen.height / LAYOUT.height);
  return { ...box, scale, at: ([x, y]) => [box.left + x * scale, box.top + y * scale] };
}

// The chart's pixels as the screen shows them, at the device's resolution.
export async function screenChart(program) {
  const { place } = program;
  const ratio = program.screen.ratio;
  // The whole viewport, cut at the chart's device pixels.
  const whole = await program.shot();
  // The window's canvas on whole device pixels, and in it the chart's
  // picture from the device pixel nearest to where the chart begins.
  const left = Math.round(place.left * ratio) + Math.round(CHART.x * place.scale * ratio);
  const top = Math.round(place.top * ratio) + Math.round(CHART.y * place.scale * ratio);
  const width = Math.min(Math.round(CHART.width * place.scale * ratio), whole.width - left);
  const height = Math.min(Math.round(CHART.height * place.scale * ratio), whole.height - top);
  const part = new PNG({ width, height });
  PNG.bitblt(whole, part, left, top, width, height, 0, 0);
  return part;
}

// The curve's pixels (black) of a picture, as a mask.
export function curveMask(png) {
  const mask = new Uint8Array(png.width * png.height);
  for (let i = 0; i < mask.length; i++)
    mask[i] = png.data[i * 4] < 60 && png.data[i * 4 + 1] < 60 && png.data[i * 4 + 2] < 60 ? 1 : 0;
  return mask;
}

// The program's window (the toolkit's element for it) covers the whole
// page, or the frame: the program's screen, on which a finger drawn over the
// chart goes on reading beyond the part that shows (a mark on the chart's
// baseline stands a finger's width above a finger below the window).
export async function expectScreenIsPage(program) {
  let last;
  await waitFor(async () => {
    last = await program.document(doc => {
      const find = root => {
        for (const element of root.querySelectorAll('*')) {
          if (element.classList.contains('qt-window'))
            return element;
          const inner = element.shadowRoot && find(element.shadowRoot);
          if (inner)
            return inner;
        }
        return null;
      };
      const page = doc.documentElement;
      const window = find(doc.getElementById('screen'));
      const own = window && window.getBoundingClientRect();
      return { page: [page.clientWidth, page.clientHeight], window: own && [own.width, own.height] };
    });
    return last.window && Math.abs(last.window[0] - last.page[0]) < 1 && Math.abs(last.window[1] - last.page[1]) < 1;
  }, () => `${program.screen.name}: the program's window is ${last.window?.join(' x ')} CSS pixels on a page of `
    + `${last.page.join(' x ')}`, 5);
}

// The screen's chart against the desktop's drawn at the screen's
// resolution (expected, a file): every column of the curve within one
// device pixel, and sharp, no colour that the desktop's chart lacks but in
// a few pixels (a blurred enlargement mixes its colours everywhere).
export async function expectChartColumns(program, expected, what) {
  let last;
  await waitFor(async () => (last = await chartColumns(program, expected)).ok,
    () => `${program.screen.name}: ${what}: ${last.text}`, 10);
}
export async function chartColumns(program, expected) {
  const want = PNG.sync.read(readFileSync(expected));
  const shown = await screenChart(program);
  const wanted = curveMask(want);
  const drawn = curveMask(shown);
  const at = (mask, png, x, y) => x >= 0 && y >= 0 && x < png.width && y < png.height && mask[y * png.width + x];
  // The chart may start a fraction of a device pixel off (its place in the
  // window is a fraction of one): the best whole shift, then each curve
  // pixel on the screen within one device pixel of one of the desktop's.
  let best = null;
  for (let dx = -1; dx <= 1; dx++) {
    for (let dy = -1; dy <= 1; dy++) {
      let off = 0;
      let first = null;
      let curve = 0;
      for (let y = 0; y < shown.height; y++) {
        for (let x = 0; x < shown.width; x++) {
          if (!drawn[y * shown.width + x])
            continue;
          curve++;
          let near = false;
          for (let ey = -1; ey <= 1 && !near; ey++)
            for (let ex = -1; ex <= 1 && !near; ex++)
              near = at(wanted, want, x + dx + ex, y + dy + ey);
          if (!near) {
            off++;
            first ??= [x, y];
          }
        }
      }
      if (curve > shown.width && (!best || off < best.off))
        best = { off, first, dx, dy, curve };
    }
  }
  const colours = new Set();
  for (let i = 0; i < want.data.length; i += 4)
    colours.add(want.data.readUInt32BE(i));
  let foreign = 0;
  for (let i = 0; i < shown.data.length; i += 4)
    if (!colours.has(shown.data.readUInt32BE(i)))
      foreign++;
  const share = foreign / (shown.width * shown.height);
  const text = (best ? `${best.off} of the curve's ${best.curve} pixels more than one device pixel from the `
    + `desktop's${best.first ? `, the first at (${best.first.join(', ')})` : ''}` : 'no curve on the screen')
    + `; ${(share * 100).toFixed(2)} % of the pixels in colours the desktop's chart lacks (${shown.width} x `
    + `${shown.height} shown, ${want.width} x ${want.height} expected)`;
  return { ok: !!best && best.off === 0 && share < 0.01, text };
}

// The whole window on the screen, at its top left, as large as fits: the
// box reaches the page's or the frame's width or height, the program's
// window covers the whole page, and nothing scrolls.
export async function expectWholeWindow(program) {
  const { place } = program;
  if (place.inside.left !== 0 || place.inside.top !== 0 || place.width > place.view.width
    || place.height > place.view.height)
    throw new Failure(`the window's box ${JSON.stringify(place)} leaves the page`);
  if (place.view.width - place.width >= 1 && place.view.height - place.height >= 1)
    throw new Failure(`the window could be larger: ${place.width} x ${place.height} in ${place.view.width} x `
      + `${place.view.height}`);
  await expectScreenIsPage(program);
  const scrolls = await program.document(doc => {
    const s = doc.scrollingElement;
    return s.scrollWidth > s.clientWidth || s.scrollHeight > s.clientHeight;
  });
  if (scrolls)
    throw new Failure('the page scrolls');
}

// The device turned while the program runs (turn() swaps the page's width
// and height), with the aperture at 0,053 mm and the angle read: the window
// follows at its new scale, drawn anew at the screen's resolution, and keeps
// the aperture, the wavelength and the fields (expectField(place, text)
// waits for a field's text).
export async function expectTurnKeepsState(program, turn, expectField, angle) {
  const before = program.place.scale;
  await turn();
  await waitFor(async () => {
    const now = await placement(program);
    return Math.abs(now.scale - before) > 1e-3 ? (program.place = now) : false;
  }, 'the window did not follow the turn', 10);
  await expectChartColumns(program, desktopChartAt(program.place.scale * program.screen.ratio, 53, 500, 'slit'),
    'the chart after the turn');
  await expectScreenIsPage(program);
  await expectField(DURCHMESSER, '0,053');
  await expectField(EDIT1, '500');
  await expectField(WINKEL, angle);
}

// Once the program's page has loaded: waits till the program shows, reads
// where its window stands (program.place), and closes its info panel with
// press(place), a tap or a click at a place of the window's, till the start
// chart shows. The first press may come before the window takes input.
export async function closeInfoPanel(program, press) {
  const { screen } = program;
  await waitFor(() => program.document(doc => {
    const element = doc && doc.getElementById('screen');
    return !!element && !element.hidden && element.childElementCount > 0;
  }), `${screen.name}: the program did not appear`, 60);
  program.place = await placement(program);
  const startChart = desktopChartAt(program.place.scale * screen.ratio, 50, 500, 'slit');
  let last;
  await waitFor(async () => {
    await press(CLOSE_INFO);
    last = await chartColumns(program, startChart);
    return last.ok || await sleep(200);
  }, () => `${screen.name}: the start chart: ${last.text}`, 30);
}

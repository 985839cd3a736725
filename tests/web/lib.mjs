// What the browser tests share: the site on a plain static server, Debian's
// browser, the desktop's pictures to compare with (e2e_tool), and waiting
// on conditions.
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const work = mkdtempSync(join(tmpdir(), 'ondulix-web-'));

// The desktop build's helper (e2e_tool): the desktop's charts, and what the
// window says about its controls.
const tool = process.env.E2E_TOOL;
export function runTool(...args) {
  return execFileSync(tool, args, {
    env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', LC_ALL: 'C.UTF-8' }, encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
  });
}

// The layout's places, in the window's (and so the page's) pixels, as the
// window reports them: a control's rectangle, its centre, a check box's box
// (at its left, as high as it), a scroll bar's right arrow button and its
// trough just left of that button.
const names = ['PaintBox1', 'Button1', 'Button2', 'Button3', 'Ende', 'CheckBox1', 'CheckBox2', 'Durchmesser', 'Edit1',
  'Winkel', 'Intensitaet', 'ScrollBar1', 'ScrollBar2', 'Hinweis'];
const places = new Map(runTool('place', ...names).trim().split('\n').map((line, i) => {
  const [x, y, width, height] = line.split(' ').map(Number);
  return [names[i], { x, y, width, height }];
}));
const place = (name) => places.get(name);
const centre = ({ x, y, width, height }) => [x + Math.floor(width / 2), y + Math.floor(height / 2)];
const box = ({ x, y, height }) => [x + Math.floor(height / 2), y + Math.floor(height / 2)];
const rightArrow = ({ x, y, width, height }) => [x + width - 5, y + Math.floor(height / 2)];
const leftArrow = ({ x, y, height }) => [x + 6, y + Math.floor(height / 2)];
const rightTrough = ({ x, y, width, height }) => [x + width - 17, y + Math.floor(height / 2)];
export const CHART = place('PaintBox1');
export const CLOSE_INFO = centre(place('Button3'));
export const KREISBLENDE = box(place('CheckBox2'));
export const SPALTBLENDE = box(place('CheckBox1'));
export const SPEICHERN = centre(place('Button1'));
export const INFO = centre(place('Button2'));
export const ENDE = centre(place('Ende'));
export const DURCHMESSER = centre(place('Durchmesser'));
export const EDIT1 = centre(place('Edit1'));
export const WINKEL = centre(place('Winkel'));
export const INTENSITAET = centre(place('Intensitaet'));
export const SCROLLBAR1_RIGHT = rightArrow(place('ScrollBar1'));
export const SCROLLBAR2_RIGHT = rightArrow(place('ScrollBar2'));
export const SCROLLBAR1_LEFT = leftArrow(place('ScrollBar1'));
export const SCROLLBAR2_LEFT = leftArrow(place('ScrollBar2'));
const SCROLLBAR1_TROUGH = rightTrough(place('ScrollBar1'));
// The window's whole layout. The page scales it as a whole to the largest
// size that fits (the smaller of the two ratios of the page's size to it).
export const LAYOUT = { width: 969, height: 689 };
// A page on which the window stands at its own size, one CSS pixel to a
// pixel of its own, as on a desktop (the layout's height, and room beside
// it), and a learning platform's course page, whose frame is given its size.
export const PAGE = { width: 1280, height: LAYOUT.height, deviceScaleFactor: 1 };
export const COURSE = { width: 1280, height: 1024, deviceScaleFactor: 1 };
// The message a refused copy shows.
export const HINWEIS = place('Hinweis');

export class Failure extends Error {}

let failures = 0;
let passes = 0;
export async function check(name, body) {
  // ONLY (a regular expression) runs only the checks it names, as when a
  // developer works on one of them.
  if (process.env.ONLY && !new RegExp(process.env.ONLY).test(name))
    return;
  try {
    await body();
    passes++;
    console.log(`PASS ${name}`);
  } catch (error) {
    failures++;
    console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
  }
}
export function finish() {
  console.log(`${passes} passed, ${failures} failed`);
  process.exitCode = failures ? 1 : 0;
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Waits until probe() returns something other than undefined, null or false,
// asking every interval milliseconds; fails with what() after the time is out.
export async function waitFor(probe, what, seconds = 20, interval = 50) {
  const end = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await probe();
    if (last !== undefined && last !== null && last !== false)
      return last;
    if (Date.now() > end)
      throw new Failure(typeof what === 'function' ? await what() : what);
    await sleep(interval);
  }
}

// The site on the plain static server, at a free port.
export async function serve(site) {
  const server = spawn(process.execPath, [join(here, '../../scripts/serve-site.mjs'), site, '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once('data', data => resolve(String(data).trim()));
    server.once('exit', code => reject(new Error(`the server ended (${code})`)));
  });
  const ended = new Promise(resolve => server.once('exit', resolve));
  return { address, stop: () => { server.kill(); return ended; } };
}

// Debian's Chromium, headless, with the browser's language (de-DE, en-US).
export async function chromium(language = 'de-DE', extra = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic', `--lang=${language}`, `--accept-lang=${language}`, ...extra],
    env: { ...process.env, LANGUAGE: language.replace('-', '_'), LANG: `${language.replace('-', '_')}.UTF-8` },
  });
}

// A private X server (Xvfb) for a browser that needs a real display: its
// DISPLAY, and stop() to end it.
export async function xvfb(size = '1280x1024') {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    server.stdio[3].once('data', data => resolve(`:${String(data).trim()}`));
    server.once('exit', code => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { display, stop: () => server.kill() };
}
// The X clipboard's picture, as another program reads it (xclip), or null.
export function xClipboardPicture(display) {
  const run = (...args) => execFileSync('xclip', ['-selection', 'clipboard', ...args],
    { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'], timeout: 5000 });
  try {
    if (!String(run('-t', 'TARGETS', '-o')).split('\n').includes('image/png'))
      return null;
    return saveBytes(run('-t', 'image/png', '-o'), 'clipboard');
  } catch {
    return null;
  }
}
// The environment in which a program's C library knows the locale given
// (de_DE): a minimal Debian has none, and then it is compiled into the
// scratch folder (LOCPATH), as the desktop's end-to-end tests do it.
export function localeEnvironment(language) {
  const name = `${language.replace('-', '_')}.UTF-8`;
  const known = String(execFileSync('locale', ['-a'])).split('\n')
    .some(line => line.toLowerCase().replace('utf8', 'utf-8') === name.toLowerCase());
  if (known)
    return { LANG: name };
  const folder = join(work, 'locale');
  mkdirSync(folder, { recursive: true });
  try { // localedef -c reports warnings in its status even when it wrote the locale
    execFileSync('localedef', ['-c', '-i', language.replace('-', '_'), '-f', 'UTF-8', join(folder, name)],
      { stdio: 'ignore' });
  } catch { }
  if (!existsSync(join(folder, name, 'LC_NUMERIC')))
    throw new Failure(`the locale ${name} is missing, and localedef could not make it (Debian package: locales)`);
  return { LANG: name, LOCPATH: folder };
}
// The X clipboard's text, read and written as another program does (xclip).
export function xClipboardText(display) {
  const options = { env: { ...process.env, DISPLAY: display }, timeout: 5000 };
  return {
    read: async () => {
      try {
        return String(execFileSync('xclip', ['-selection', 'clipboard', '-o'], { ...options, stdio: ['ignore', 'pipe', 'ignore'] }));
      } catch {
        return '';
      }
    },
    write: async text => {
      execFileSync('xclip', ['-selection', 'clipboard', '-i'], { ...options, input: text, stdio: ['pipe', 'ignore', 'ignore'] });
    },
  };
}
// Debian's Firefox ESR over WebDriver BiDi, with the browser's language, on
// the X server given: headless Firefox keeps no pictures on its clipboard.
// Its test switch lets a page read the clipboard without asking, as the
// tests read the fields through it.
export async function firefox(language, display) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
    headless: false,
    extraPrefsFirefox: {
      'intl.accept_languages': language,
      'intl.locale.requested': language,
      'dom.events.testing.asyncClipboard': true,
    },
    env: { ...process.env, DISPLAY: display, LANGUAGE: language.replace('-', '_'),
      LANG: `${language.replace('-', '_')}.UTF-8` },
  });
}
// A scroll bar's minimum, maximum, single and page step, as the window's
// design has them.
export function scrollBarRange(bar) {
  const [minimum, maximum, singleStep, pageStep] = runTool('range', bar).trim().split(' ').map(Number);
  return { minimum, maximum, singleStep, pageStep };
}
let pictures = 0;
// The desktop's chart for D (micrometres), lambda (nanometres) and the
// curves traced in order, from the desktop build's own model.
export function desktopChart(diameter, wavelength, ...curves) {
  return desktopChartAt(1, diameter, wavelength, ...curves);
}
// The same on a screen of device pixel ratio ratio, drawn at its resolution.
export function desktopChartAt(ratio, diameter, wavelength, ...curves) {
  const file = join(work, `expected-${diameter}-${wavelength}-${curves.join('-') || 'none'}-${ratio}x.png`);
  runTool('expected', file, String(diameter), String(wavelength), ...curves, `ratio=${ratio}`);
  return file;
}
// Null when the two pictures are equal, else what differs.
export function difference(a, b) {
  try {
    runTool('compare', a, b);
    return null;
  } catch (error) {
    return String(error.stderr || error.message).trim();
  }
}
// Null when the two pictures are equal outside the rectangle inside (of
// a), else the first pixel that differs. With part, a is compared with
// that rectangle of b.
export function differenceOutside(a, b, inside, part = null) {
  const [one, two] = [a, b].map(file => PNG.sync.read(readFileSync(file)));
  const at = part ?? { x: 0, y: 0, width: two.width, height: two.height };
  if (one.width !== at.width || one.height !== at.height)
    return `sizes differ: ${one.width}x${one.height} and ${at.width}x${at.height}`;
  for (let y = 0; y < one.height; y++) {
    for (let x = 0; x < one.width; x++) {
      if (x >= inside.x && x < inside.x + inside.width && y >= inside.y && y < inside.y + inside.height)
        continue;
      const first = one.data.readUInt32BE((y * one.width + x) * 4);
      const second = two.data.readUInt32BE(((y + at.y) * two.width + x + at.x) * 4);
      if (first !== second)
        return `pixel (${x}, ${y}): ${first.toString(16)} against ${second.toString(16)}`;
    }
  }
  return null;
}
export function saveBytes(bytes, name) {
  const file = join(work, `${name}-${++pictures}.png`);
  writeFileSync(file, bytes);
  return file;
}

// The window's pixels on the page, as the source of a function for the page:
// given a document, it gives the tiles the window is drawn on (in its shadow
// trees too), each with its 2D context (the page's canvas of an offscreen
// tile has none of its own) and its place in the window's picture, in device
// pixels.
export const WINDOW_TILES = `root => {
  const find = root => [...root.querySelectorAll('.qt-window-tiles canvas'),
    ...[...root.querySelectorAll('*')].filter(e => e.shadowRoot).flatMap(e => find(e.shadowRoot))];
  return find(root).map(canvas => ({
    context: canvas.qtContext2d,
    left: Number(canvas.dataset.deviceX), top: Number(canvas.dataset.deviceY),
    width: canvas.width, height: canvas.height,
  }));
}`;

// The page's pixels in a rectangle, as a PNG file.
export async function shot(page, clip, name = 'screen') {
  return saveBytes(await page.screenshot({ clip, type: 'png', captureBeyondViewport: false }), name);
}

// Waits until the page's chart equals the desktop's picture in expected.
export async function expectChart(page, expected, what) {
  let diff;
  await waitFor(async () => {
    diff = difference(await shot(page, CHART, 'chart'), expected);
    return diff === null;
  }, () => `${what}: the chart differs from the desktop's (${diff})`, 10);
}

// After a visit, with the server gone (as with no network), the program
// still starts: its service worker kept the site. A server of its own, so
// that the others can go on.
export async function expectOffline(page, site) {
  const own = await serve(site);
  // The server ends also when the browser fails on the way (a server left
  // running would keep the whole test from ending).
  try {
    await open(page, own.address);
    await waitFor(() => page.evaluate(async () => {
      if (!navigator.serviceWorker)
        return false;
      await navigator.serviceWorker.ready;
      for (const name of await caches.keys())
        if (await (await caches.open(name)).match('ondulix.wasm'))
          return true;
      return false;
    }), 'the service worker kept no copy of the program', 60);
  } finally {
    await own.stop();
  }
  await open(page, own.address);
  await expectField(page, DURCHMESSER, '0,05', 'Durchmesser without a server');
}
// Loads the program and closes its info panel: the start chart shows (on a
// screen of device pixel ratio ratio).
export async function open(page, address, ratio = 1) {
  await page.goto(address, { waitUntil: 'load' });
  await closeInfo(page, ratio);
}
// Once the program appeared: closes its info panel, and the start chart shows.
async function closeInfo(page, ratio = 1) {
  await waitFor(() => page.$eval('#screen', screen => !screen.hidden && screen.childElementCount > 0),
    'the program did not appear', 60);
  const start = desktopChartAt(ratio, 50, 500, 'slit');
  // The first click may come before the window takes input: click until it took.
  let diff;
  await waitFor(async () => {
    await page.mouse.click(...CLOSE_INFO);
    diff = difference(await shot(page, CHART, 'start'), start);
    return diff === null || await sleep(200);
  }, () => `the chart after closing the info panel differs from the desktop's (${diff})`, 30);
}

// The program in the frame of a learning platform's course page (address,
// served by tests/web/platform.mjs), as the tests drive a page: places and
// pixels are the frame's, moved to where the frame stands in the page; the
// page's scripts run in the frame; the clipboard is the page's, which is
// the user's. Its info panel is left open.
export async function framed(page, address) {
  await page.goto(address, { waitUntil: 'load' });
  const [left, top] = await page.evaluate(() => {
    const frame = document.querySelector('iframe');
    const box = frame.getBoundingClientRect();
    return [box.left + frame.clientLeft, box.top + frame.clientTop];
  });
  const at = (x, y) => [x + left, y + top];
  const frame = {
    left, top, page,
    mouse: {
      move: (x, y) => page.mouse.move(...at(x, y)),
      click: (x, y) => page.mouse.click(...at(x, y)),
      wheel: delta => page.mouse.wheel(delta),
    },
    keyboard: page.keyboard,
    screenshot: ({ clip, ...options }) => page.screenshot({ ...options, clip: { ...clip, x: clip.x + left, y: clip.y + top } }),
    // fn's text, run in the frame's own realm, with the arguments given.
    evaluate: (fn, ...args) => page.evaluate((source, args) =>
      Promise.resolve(document.querySelector('iframe').contentWindow.eval(`(${source})`).apply(null, args)),
    String(fn), args),
    $eval: (selector, fn) => frame.evaluate((selector, source) => eval(`(${source})`)(document.querySelector(selector)),
      selector, String(fn)),
    textClipboard: textClipboard(page),
  };
  return frame;
}
// The same, with the info panel closed: the start chart shows.
export async function openFramed(page, address) {
  const frame = await framed(page, address);
  await closeInfo(frame);
  return frame;
}

// The clipboard's text as the page's user has it: the browser's own
// clipboard, or what page.textClipboard ({ write, read }) reads elsewhere
// (an engine whose pages may not read the clipboard).
function textClipboard(page) {
  return page.textClipboard ?? {
    write: text => page.evaluate(text => navigator.clipboard.writeText(text), text),
    read: () => page.evaluate(() => navigator.clipboard.readText()),
  };
}
// A field's text as a user gets it: click in, select all, copy, and read
// the clipboard.
export async function fieldText(page, [x, y]) {
  const clipboard = textClipboard(page);
  await clipboard.write('-');
  await page.mouse.click(x, y);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  return waitFor(async () => {
    const text = await clipboard.read();
    return text !== '-' && text;
  }, 'nothing was copied from the field', 5);
}
export async function expectField(page, place, expected, what) {
  let text;
  await waitFor(async () => (text = await fieldText(page, place)) === expected,
    () => `${what}: the field shows '${text}', expected '${expected}'`, 5);
}

// The mouse cursor the program's window shows (Qt sets it on the window's
// element, inside its shadow tree).
export async function cursorShown(page) {
  return page.evaluate(() => {
    const find = root => root.querySelector('div.qt-window-contents')
      ?? [...root.querySelectorAll('*')].filter(e => e.shadowRoot).map(e => find(e.shadowRoot)).find(e => e);
    return find(document)?.style.cursor;
  });
}

// The picture on the browser's clipboard, as a PNG file, or null.
export async function clipboardPicture(page) {
  const base64 = await page.evaluate(async () => {
    for (const item of await navigator.clipboard.read()) {
      if (!item.types.includes('image/png'))
        continue;
      const bytes = new Uint8Array(await (await item.getType('image/png')).arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(binary);
    }
    return null;
  });
  return base64 && saveBytes(Buffer.from(base64, 'base64'), 'clipboard');
}

// The desktop's end-to-end session on an opened page: keys, clicks, the
// cursor's readout and the copies give the desktop's charts and texts.
// copied(page, expected, what) checks a copy of the chart.
export async function endToEnd(page, copied) {
  await expectField(page, DURCHMESSER, '0,05', 'start value of Durchmesser');
  await expectField(page, EDIT1, '500', 'start value of Edit1');

  // Tick "Kreisblende": red over the chart, black traced again on top.
  await page.mouse.click(...KREISBLENDE);
  const blackOnTop = desktopChart(50, 500, 'slit', 'circle', 'slit');
  await expectChart(page, blackOnTop, 'ticking Kreisblende');
  await copied(page, blackOnTop, 'both curves, black on top');

  // ScrollBar1: a click in the trough right of the thumb (+10), two arrow keys (+2).
  await page.mouse.click(...SCROLLBAR1_TROUGH);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await expectChart(page, desktopChart(62, 500, 'slit', 'circle'), 'scroll bar 1 at 62');
  await expectField(page, DURCHMESSER, '0,062', 'Durchmesser after the scroll steps');

  // Untick "Spaltblende"; ScrollBar2's right arrow button (+1), then End.
  await page.mouse.click(...SPALTBLENDE);
  await page.mouse.click(...SCROLLBAR2_RIGHT);
  await expectChart(page, desktopChart(62, 501, 'circle'), 'scroll bar 2 at 501');
  await page.keyboard.press('End');
  const longest = scrollBarRange('ScrollBar2').maximum;
  const circle = desktopChart(62, longest, 'circle');
  await expectChart(page, circle, 'scroll bar 2 at its end');
  await expectField(page, EDIT1, String(longest), 'Edit1 after End');
  await copied(page, circle, 'circle alone');

  // The cursor over the chart: the +0.5 degree tick at 100 %, the top left corner.
  const readAt = async (x, y, field, text, what) => {
    await page.mouse.move(CHART.x + x, CHART.y + y);
    await expectField(page, field, text, what);
  };
  await readAt(407, 20, WINKEL, '0,50', 'angle at the +0.5 degree tick');
  await readAt(407, 20, INTENSITAET, '100,00', 'intensity at 100 %');
  await readAt(0, 0, INTENSITAET, '103,30', 'intensity at the top row');
  await readAt(0, 0, WINKEL, '-1,83', 'angle at the left edge');
  // A crosshair over the chart, the ordinary arrow beside it.
  await page.mouse.move(CHART.x + 300, CHART.y + 300);
  await waitFor(async () => await cursorShown(page) === 'crosshair', 'no crosshair over the chart', 5);
  await page.mouse.move(800, 600);
  await waitFor(async () => await cursorShown(page) === 'default', 'the crosshair shows beside the chart', 5);

  // Onto the gap between chart and panels: blank.
  await page.mouse.move(CHART.x + 200, CHART.y + 300);
  await page.mouse.move(652, 300);
  await expectField(page, WINKEL, '        ', 'angle after leaving onto the window background');
}

// Checks a copy of the chart in a browser on an X server: either the X
// clipboard has the desktop's chart and the screen's (read by xclip, as
// another program reads it), or the window shows the German message of a
// refused copy and nothing else changes. Counts each outcome in copies.
export function copiedToX(display, copies) {
  return copiedOrRefused(() => xClipboardPicture(display), copies);
}
// The same with the clipboard's picture as picture(page) reads it (a file,
// or null while there is none).
export function copiedOrRefused(picture, copies) {
  const whole = { x: 0, y: 0, width: 969, height: 689 };
  return async (page, expected, what) => {
    await textClipboard(page).write('another program\'s text');
    const before = await shot(page, whole, 'before');
    const message = await shot(page, HINWEIS, 'hint-before');
    await page.mouse.click(...SPEICHERN);
    const outcome = await waitFor(async () => {
      const copy = await picture(page);
      if (copy)
        return { picture: copy };
      if (difference(await shot(page, HINWEIS, 'hint'), message) !== null)
        return { refused: true };
      return undefined;
    }, `${what}: neither a picture on the clipboard nor a message`, 10);
    if (outcome.picture) {
      copies.written++;
      let diff = difference(outcome.picture, expected);
      if (diff)
        throw new Failure(`${what}: the clipboard's picture differs from the desktop's (${diff})`);
      diff = difference(outcome.picture, await shot(page, CHART, 'chart'));
      if (diff)
        throw new Failure(`${what}: the clipboard's picture differs from the screen (${diff})`);
    } else {
      copies.refused++;
      const outside = differenceOutside(await shot(page, whole, 'after'), before, HINWEIS);
      if (outside)
        throw new Failure(`${what}: the window changed outside the message: ${outside}`);
    }
  };
}

// In a browser whose language is English the fields use English separators.
export async function expectEnglishNumbers(page, address) {
  await open(page, address);
  await expectField(page, DURCHMESSER, '0.05', 'Durchmesser in English');
  await page.mouse.move(CHART.x + 407, CHART.y + 20);
  await expectField(page, WINKEL, '0.50', 'angle in English');
}

// "Ende" ends the program, and the page says so; nothing of the program
// stays in it.
export async function expectEnded(page) {
  await page.mouse.click(...ENDE);
  const message = await waitFor(() => page.$eval('#status', status => !status.hidden && status.textContent),
    'the page did not say that the program ended', 10);
  if (!/Ondulix wurde beendet/.test(message) || !/[Nn]eu laden/.test(message))
    throw new Failure(`the page says '${message}'`);
  if (await page.$eval('#screen', screen => !screen.hidden || screen.childElementCount > 0))
    throw new Failure('the program\'s screen is still in the page');
}

// Ondulix.html (SINGLE) as a teacher has it: renamed by the browser's
// download, in a folder whose name has spaces, an umlaut and a dash, on a
// read-only medium. Read-only for root too where the test may mount
// (PRIVATE_MOUNTS: in a mount namespace of its own), else by its mode.
// Returns its file: address.
let copiesOnDisk = 0;
export function singleFileOnDisk() {
  const folder = join(work, `Unterricht Physik – Klasse 10 (Übung ${++copiesOnDisk})`);
  const file = join(folder, 'Ondulix (1).html');
  mkdirSync(folder);
  copyFileSync(process.env.SINGLE, file);
  chmodSync(file, 0o444);
  chmodSync(folder, 0o555);
  if (process.env.PRIVATE_MOUNTS) {
    execFileSync('mount', ['--bind', '-o', 'ro', folder, folder]);
    process.on('exit', () => {
      try {
        execFileSync('umount', [folder]);
      } catch { } // the namespace ends with the test all the same
    });
  }
  let writable = true;
  try {
    writeFileSync(join(folder, 'probe'), '');
  } catch {
    writable = false;
  }
  if (writable && process.env.PRIVATE_MOUNTS)
    throw new Failure(`the folder for Ondulix.html stayed writable: ${folder}`);
  if (writable)
    console.log(`note: ${folder} is writable for this user (root, without a mount of its own)`);
  return pathToFileURL(file).href;
}

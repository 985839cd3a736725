// The web edition in Debian's Firefox ESR, driven over WebDriver BiDi: the
// desktop's end-to-end session gives the desktop's charts and field texts;
// a copy puts the chart on the clipboard, or the window says that the
// browser refused it; a reload without the server shows the program;
// numbers follow the browser's language (intl.accept_languages).
// usage: SITE=build-web/site E2E_TOOL=build/tests/e2e_tool node firefox.mjs
import {
  CHART, DURCHMESSER, HINWEIS, SPEICHERN, WINKEL, Failure, check, difference, differenceOutside,
  endToEnd, expectField, expectOffline, finish, firefox, open, serve, shot, waitFor, xClipboardPicture, xvfb,
} from './lib.mjs';

const server = await serve(process.env.SITE);
const screen = await xvfb();
console.log(`site ${process.env.SITE} at ${server.address}`);

async function newPage(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1024, deviceScaleFactor: 1 });
  page.on('pageerror', error => console.log(`page error: ${error.message}`));
  return page;
}

// A copy: either the X clipboard has the desktop's chart and the screen's
// (read by xclip, as another program reads it), or the window shows the
// German message and nothing else changes.
const copies = { written: 0, refused: 0 };
async function copied(page, expected, what) {
  await page.evaluate(() => navigator.clipboard.writeText('another program\'s text'));
  const before = await shot(page, { x: 0, y: 0, width: 969, height: 689 }, 'before');
  const message = await shot(page, HINWEIS, 'hint-before');
  await page.mouse.click(...SPEICHERN);
  const outcome = await waitFor(async () => {
    const picture = xClipboardPicture(screen.display);
    if (picture)
      return { picture };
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
    const outside = differenceOutside(await shot(page, { x: 0, y: 0, width: 969, height: 689 }, 'after'), before,
      HINWEIS);
    if (outside)
      throw new Failure(`${what}: the window changed outside the message: ${outside}`);
  }
}

const browser = await firefox('de-DE', screen.display);
try {
  const page = await newPage(browser);
  await check('Firefox: the end-to-end session of the desktop', async () => {
    await open(page, server.address);
    await endToEnd(page, copied);
    console.log(`Firefox copies: ${copies.written} on the clipboard, ${copies.refused} refused with the message`);
  });
  await check('Firefox: a reload without the server shows the program', async () => {
    await expectOffline(page, process.env.SITE);
  });
} finally {
  await browser.close();
}

await check('Firefox: numbers follow the browser\'s language: English', async () => {
  const english = await firefox('en-US', screen.display);
  try {
    const page = await newPage(english);
    await open(page, server.address);
    await expectField(page, DURCHMESSER, '0.05', 'Durchmesser in English');
    await page.mouse.move(CHART.x + 407, CHART.y + 20);
    await expectField(page, WINKEL, '0.50', 'angle in English');
  } finally {
    await english.close();
  }
});

server.stop();
screen.stop();
finish();

// The web edition in Debian's Firefox ESR, driven over WebDriver BiDi: the
// desktop's end-to-end session gives the desktop's charts and field texts;
// a copy puts the chart on the clipboard, or the window says that the
// browser refused it; a reload without the server shows the program;
// numbers follow the browser's language (intl.accept_languages); the
// package for learning platforms does the same in a platform's frame.
// usage: SITE=build-web/site SINGLE=build-web/Ondulix.html PACKAGE=build-web/ondulix-lernpaket-1.0.0.zip \
//        E2E_TOOL=build/tests/e2e_tool node firefox.mjs
import {
  PAGE, check, copiedToX, endToEnd, expectEnglishNumbers, expectOffline, finish, firefox, open, serve,
  singleFileOnDisk, xvfb,
} from './lib.mjs';
import { packageSession } from './platform.mjs';

const server = await serve(process.env.SITE);
const screen = await xvfb();
console.log(`site ${process.env.SITE} at ${server.address}`);

async function newPage(browser) {
  const page = await browser.newPage();
  await page.setViewport(PAGE);
  page.on('pageerror', error => console.log(`page error: ${error.message}`));
  return page;
}

const copies = { written: 0, refused: 0 };
const copied = copiedToX(screen.display, copies);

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
  await check('Firefox: Ondulix.html from disk: the desktop\'s session', async () => {
    const before = { ...copies };
    await open(page, singleFileOnDisk());
    await endToEnd(page, copied);
    console.log(`Firefox copies from disk: ${copies.written - before.written} on the clipboard, `
      + `${copies.refused - before.refused} refused with the message`);
  });
  await check('Firefox: the package in a learning platform\'s frame: the desktop\'s session', async () => {
    await packageSession(page, copied);
  });
} finally {
  await browser.close();
}

await check('Firefox: numbers follow the browser\'s language: English', async () => {
  const english = await firefox('en-US', screen.display);
  try {
    const page = await newPage(english);
    await expectEnglishNumbers(page, server.address);
  } finally {
    await english.close();
  }
});

server.stop();
screen.stop();
finish();

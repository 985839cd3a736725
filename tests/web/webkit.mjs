// The web edition in WebKit, the engine of Safari and of every browser on
// an iPad: Debian's WebKitGTK (its MiniBrowser, driven through
// WebKitWebDriver with selenium-webdriver's W3C client) on a private Xvfb.
// The desktop's end-to-end session gives the desktop's charts and field
// texts; a copy puts the chart on the X clipboard, or the window says that
// the browser refused it; a reload without the server shows the program;
// numbers follow the browser's language; the package for learning
// platforms does the same in a platform's frame. On the iPads' screens of
// the table (tests/web/screens.mjs, at device pixel ratio 2), the site and
// the package in the platforms' frames show the whole window as large as
// fits, sharp, and keep their state when the screen turns. (WebKitGTK's
// driver gives a pointer of the touch type to the page as a mouse, so the
// finger's checks run in Chromium alone: tests/web/touch.mjs.)
// usage: SITE=build-web/site SINGLE=build-web/Ondulix.html PACKAGE=build-web/ondulix-lernpaket-1.0.0.zip \
//        E2E_TOOL=build/tests/e2e_tool node webkit.mjs
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { PNG } from 'pngjs';
import {
  CHART, DURCHMESSER, PAGE, SCROLLBAR1_RIGHT, WINKEL, check, copiedToX, endToEnd,
  expectEnglishNumbers, expectField, expectOffline, fieldText, finish, localeEnvironment, open, serve,
  singleFileOnDisk, waitFor, xClipboardText, xvfb,
} from './lib.mjs';
import { packageSession, platform } from './platform.mjs';
import { SCREENS, closeInfoPanel, expectTurnKeepsState, expectWholeWindow } from './screens.mjs';
import { WebDriverPage } from './webdriver-page.mjs';

const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/libexec/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser'].find(existsSync);
if (!miniBrowser)
  throw new Error('no MiniBrowser of WebKitGTK (Debian package: webkit2gtk-driver)');

// A crashed web process can leave a WebDriver call waiting for ever: the
// whole test has twenty minutes. Should they run out, the log says what still
// holds the test open.
setTimeout(() => {
  console.log('FAIL WebKit: the test did not end within twenty minutes; still open: '
    + `${process.getActiveResourcesInfo().join(', ')}; drivers' processes: ${[...drivers].map(d => d.pid).join(', ')}`);
  process.exit(1);
}, 1_200_000).unref();

const server = await serve(process.env.SITE);
// Large enough for an iPad Pro's page at ratio 2 and the browser's bar.
const screen = await xvfb('2200x2900');
console.log(`site ${process.env.SITE} at ${server.address}, ${miniBrowser}`);

const freePort = () => new Promise(resolve => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// WebKitGTK 2.54's web process now and then aborts as Skia compiles one of
// WebKit's own colour filters ("[skia] ... fatal error: "error: 1: integer
// is too large: 255"", then "WebProcess CRASHED"), as a session opens the
// page. It is the engine's fault, and it comes on Skia's software path
// (WEBKIT_SKIA_ENABLE_CPU_RENDERING, as on a machine without usable
// graphics drivers, which this one is) as well as on the GPU's: in about
// one session of twenty on one machine, in two of five in one run on
// another. A check that failed with it in the browser's log runs once
// more; any other failure, and any other crash, fails at once.
let skiaAborted = false;
const drivers = new Set();
const skiaAbort = /\[skia\].*fatal error/;

// WebKitWebDriver on a free port, MiniBrowser in automation mode, in the
// browser's language (WebKitGTK takes it from the environment).
async function webkit(language, ratio = 1) {
  const port = await freePort();
  const locale = language.replace('-', '_');
  // The driver leads a process group of its own, which its MiniBrowser and
  // the browser's web and network processes join: they inherit its error
  // output, and one of them left behind would hold that pipe, and this
  // test, open. Ending the driver ends the whole group.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    detached: true,
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, DISPLAY: screen.display, LANGUAGE: locale, ...localeEnvironment(language),
      WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1', GDK_SCALE: String(ratio) },
  });
  drivers.add(driver);
  driver.end = () => {
    try {
      process.kill(-driver.pid, 'SIGKILL');
    } catch { } // the group has ended
    driver.stderr.destroy();
    drivers.delete(driver);
  };
  let tail = ''; // a line may come in two chunks
  driver.stderr.on('data', chunk => {
    process.stderr.write(chunk);
    tail = (tail + chunk.toString()).slice(-4096);
    if (skiaAbort.test(tail)) {
      skiaAborted = true;
      tail = '';
    }
  });
  await waitFor(async () => {
    try {
      return (await fetch(`http://127.0.0.1:${port}/status`)).ok;
    } catch {
      return false;
    }
  }, 'WebKitWebDriver did not start', 20);
  const page = await WebDriverPage.connect(`http://127.0.0.1:${port}`, {
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
  });
  await page.driver.get('about:blank');
  await page.setViewport(PAGE);
  page.textClipboard = xClipboardText(screen.display);
  const close = page.close.bind(page);
  page.close = async () => {
    await close().catch(() => {});
    driver.end();
  };
  return page;
}

// check() in a new browser session in the browser's language, with that
// one more run.
async function checkWebKit(name, language, body, ratio = 1) {
  const session = async () => {
    const page = await webkit(language, ratio);
    try {
      await body(page);
    } finally {
      await page.close();
    }
  };
  await check(name, async () => {
    skiaAborted = false;
    try {
      await session();
    } catch (error) {
      if (!skiaAborted)
        throw error;
      console.log(`WebKit's web process aborted in Skia's shader compiler during "${name}": once more`);
      skiaAborted = false;
      await session();
    }
  });
}

// The program on a screen of the table (a frame's in the platform lms),
// its info panel closed, as screens.mjs reads it back.
async function startOn(page, screen, lms) {
  await page.setViewport(screen);
  await page.goto(screen.frame
    ? lms.upload(readFileSync(process.env.PACKAGE), screen.frame.height, screen.frame.width) : server.address);
  const document = screen.frame ? 'document.querySelector(\'iframe\').contentDocument, '
    + 'document.querySelector(\'iframe\')' : 'document, null';
  const program = {
    page, screen,
    document: fn => page.driver.executeScript(`return (${fn})(${document});`),
    shot: async () => PNG.sync.read(Buffer.from(await page.driver.takeScreenshot(), 'base64')),
  };
  await closeInfoPanel(program, place => page.mouse.click(...program.place.at(place)));
  return program;
}

const copies = { written: 0, refused: 0 };
const copied = copiedToX(screen.display, copies);

try {
  await checkWebKit('WebKit: the end-to-end session of the desktop', 'de-DE', async page => {
    await open(page, server.address);
    await endToEnd(page, copied);
    console.log(`WebKit copies: ${copies.written} on the clipboard, ${copies.refused} refused with the message`);
  });
  await checkWebKit('WebKit: a reload without the server shows the program', 'de-DE',
    page => expectOffline(page, process.env.SITE));
  await checkWebKit('WebKit: numbers follow the browser\'s language: English', 'en-US',
    page => expectEnglishNumbers(page, server.address));
  await checkWebKit('WebKit: Ondulix.html from disk: the desktop\'s session', 'de-DE', async page => {
    const before = { ...copies };
    await open(page, singleFileOnDisk());
    await endToEnd(page, copied);
    console.log(`WebKit copies from disk: ${copies.written - before.written} on the clipboard, `
      + `${copies.refused - before.refused} refused with the message`);
  });
  await checkWebKit('WebKit: the package in a learning platform\'s frame: the desktop\'s session', 'de-DE', async page => {
    await packageSession(page, copied);
  });
  const lms = await platform();
  try {
    for (const screen of SCREENS.filter(s => s.ipad)) {
      await checkWebKit(`WebKit, ${screen.name}: the whole window as large as fits, nothing scrolls, the chart `
        + 'sharp; turned, the same state', 'de-DE', async page => {
        const program = await startOn(page, screen, lms);
        const field = (place, text) => expectField(page, program.place.at(place), text, `${screen.name}`);
        console.log(`WebKit, ${screen.name}: scale ${program.place.scale.toFixed(4)}`);
        await expectWholeWindow(program);
        for (let i = 0; i < 3; i++)
          await page.mouse.click(...program.place.at(SCROLLBAR1_RIGHT));
        await field(DURCHMESSER, '0,053');
        await page.mouse.move(...program.place.at([CHART.x + 407.5, CHART.y + 320.5]));
        const angle = await fieldText(page, program.place.at(WINKEL));
        if (screen.frame)
          return; // a frame keeps its size when the device turns
        await expectTurnKeepsState(program, () => page.setViewport({ width: screen.height, height: screen.width }),
          field, angle);
        console.log(`WebKit, ${screen.name}, turned: scale ${program.place.scale.toFixed(4)}`);
      }, screen.ratio);
    }
  } finally {
    await lms.stop();
  }
} finally {
  for (const driver of drivers)
    driver.end();
  server.stop();
  screen.stop();
}
finish();

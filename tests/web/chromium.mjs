// The web edition in Debian's Chromium, served by a plain static server:
// the same actions as the desktop's end-to-end test give the desktop's
// charts and field texts; the clipboard gets the chart as PNG, or the
// window says that the browser refused it; a reload without a network
// shows the program; the decimal separator follows the browser's language;
// "Ende" ends the program and the page says so; a browser that
// lacks what the program needs is told so, with the versions of the page's
// own table, and starts nothing; the program's code uses the exceptions'
// encoding that the page checks for; Ondulix.html from disk does what the
// site does and asks for nothing; the package for learning platforms, on
// an imitated platform (platform.mjs), starts in the platform's frame
// within 4.5 MB, asks nothing elsewhere, gives the desktop's session,
// and runs a new upload at the next visit; Ondulix.html starts as the
// platform's file resource. Screens of every size and touch: touch.mjs.
// usage: SITE=build-web/site SINGLE=build-web/Ondulix.html PACKAGE=build-web/ondulix-lernpaket-1.0.0.zip \
//        E2E_TOOL=build/tests/e2e_tool node chromium.mjs
import { readFileSync } from 'node:fs';
import { PNG } from 'pngjs';
import {
  CHART, COURSE, PAGE, CLOSE_INFO, DURCHMESSER, EDIT1, ENDE, HINWEIS, INFO, INTENSITAET, KREISBLENDE, LAYOUT, SCROLLBAR1_RIGHT,
  SCROLLBAR2_RIGHT, SPALTBLENDE, SPEICHERN, WINKEL, Failure, check, chromium, clipboardPicture, desktopChart,
  desktopChartAt, difference, differenceOutside, endToEnd, expectChart, expectEnded, expectEnglishNumbers,
  WINDOW_TILES, expectField, fieldText, finish, framed, open, openFramed, serve, shot, singleFileOnDisk, waitFor,
} from './lib.mjs';
import { platform, unzip } from './platform.mjs';

// V8's switch for the first encoding of WebAssembly's exceptions (try,
// catch_all), the one the build pins: without it, the engine reads only
// the later one (exnref), as one from before exceptions or one that
// dropped the first would.
const WITHOUT_FIRST_ENCODING = '--js-flags=--no-wasm-legacy-eh';

const site = process.env.SITE;
const server = await serve(site);
const origin = new URL(server.address).origin;
console.log(`site ${site} at ${server.address}`);

// A page as a user has it: in front, with the focus (headless pages have
// none of their own, and the Clipboard API asks for it), the window at its own size (PAGE).
async function newPage(browser, { clipboard = true, at = origin } = {}) {
  const context = browser.defaultBrowserContext();
  await context.clearPermissionOverrides();
  if (clipboard)
    await context.overridePermissions(at, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await browser.newPage();
  await page.setViewport(PAGE);
  const session = await page.createCDPSession();
  await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  if (!clipboard) {
    await session.send('Browser.setPermission',
      { origin: at, permission: { name: 'clipboard-write', allowWithoutSanitization: false }, setting: 'denied' });
  }
  page.on('pageerror', error => console.log(`page error: ${error.message}`));
  return page;
}

// Copies the chart and checks the clipboard's picture against the desktop's
// and against the screen.
async function expectClipboard(page, expected, what) {
  await page.evaluate(() => navigator.clipboard.writeText('another program\'s text'));
  await page.mouse.click(...SPEICHERN);
  const picture = await waitFor(() => clipboardPicture(page).then(file => file ?? undefined),
    `${what}: no picture on the clipboard`, 10);
  let diff = difference(picture, expected);
  if (diff)
    throw new Failure(`${what}: the clipboard's picture differs from the desktop's (${diff})`);
  diff = difference(picture, await shot(page, CHART, 'chart'));
  if (diff)
    throw new Failure(`${what}: the clipboard's picture differs from the screen (${diff})`);
}

const browser = await chromium('de-DE');
try {
  const page = await newPage(browser);

  await check('the end-to-end session of the desktop, in the browser', async () => {
    await open(page, server.address);
    await endToEnd(page, expectClipboard);
  });

  await check('a reload without a network shows the program', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitFor(() => page.evaluate(async () => {
      const names = await caches.keys();
      for (const name of names)
        if (await (await caches.open(name)).match('ondulix.wasm'))
          return true;
      return false;
    }), 'the service worker kept no copy of the program', 60);
    await page.setOfflineMode(true);
    try {
      await open(page, server.address);
      await expectField(page, DURCHMESSER, '0,05', 'Durchmesser without a network');
    } finally {
      await page.setOfflineMode(false);
    }
  });

  await check('Chromium can install the site as an app', async () => {
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length)
      throw new Failure(installabilityErrors.map(error => error.errorId).join(', '));
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    const sizes = manifest.icons.map(icon => icon.sizes).sort().join(' ');
    if (manifest.name !== 'Ondulix' || manifest.lang !== 'de' || manifest.display !== 'standalone'
      || sizes !== '192x192 512x512')
      throw new Failure(`manifest: ${JSON.stringify(manifest)}`);
  });

  await check('a canvas the browser gives back blank after a lost context is painted whole again', async () => {
    await open(page, server.address);
    const start = desktopChart(50, 500, 'slit');
    await expectChart(page, start, 'the chart before the canvas was lost');
    // What a browser does under memory pressure: a 2D canvas loses its
    // pixels, and when it is given back it is blank and says so. Here all
    // of the window's tiles.
    const tiles = await page.evaluate(`(${WINDOW_TILES})(document).map(({ context, width, height }) =>
      context.clearRect(0, 0, width, height)).length`);
    if (tiles === 0)
      throw new Failure('the page has no window canvas');
    await waitFor(async () => difference(await shot(page, CHART, 'cleared'), start) !== null,
      'the cleared canvas still shows the chart', 10);
    await page.evaluate(`(${WINDOW_TILES})(document).forEach(({ context }) =>
      context.canvas.dispatchEvent(new Event('contextrestored')))`);
    // Nothing in the window changed: only the restore can bring the chart back.
    await expectChart(page, start, 'the chart after the canvas was restored');
    await expectField(page, DURCHMESSER, '0,05', 'Durchmesser after the canvas was restored');
  });

  await check('"Ende" ends the program, and the page says so', async () => {
    await open(page, server.address);
    await expectEnded(page);
  });
  await page.close();

  await check('without OffscreenCanvas the window is drawn on one canvas, and draws the same', async () => {
    const plain = await newPage(browser);
    // As a browser that cannot hand a canvas's drawing to an OffscreenCanvas.
    await plain.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
    await open(plain, server.address);
    const tiles = await plain.evaluate(`(${WINDOW_TILES})(document).length`);
    if (tiles !== 1)
      throw new Failure(`the window is drawn on ${tiles} canvases, not one`);
    await plain.mouse.click(...SCROLLBAR2_RIGHT);
    await expectChart(plain, desktopChart(50, 501, 'slit'), 'scroll bar 2 at 501');
    await plain.close();
  });

  await check('a refused copy is said in the window, and nothing else changes', async () => {
    const refused = await newPage(browser, { clipboard: false });
    await open(refused, server.address);
    // From the keyboard: Tab from the aperture bar to "Speichern --> Clipboard", Space.
    for (let i = 0; i < 4; i++)
      await refused.keyboard.press('Tab');
    const before = await shot(refused, { x: 0, y: 0, width: 969, height: 689 }, 'before');
    const message = await shot(refused, HINWEIS, 'hint-before');
    await refused.keyboard.press('Space');
    // The message appears where the window was plain before.
    await waitFor(async () => difference(await shot(refused, HINWEIS, 'hint'), message) !== null,
      'no message in the window after the refused copy', 10);
    // A screen reader reads it (Qt's mirror of the window in the page).
    const switchButton = await waitFor(() => refused.$('pierce/button.hidden-visually-read-by-screen-reader'),
      'no switch for screen readers', 5);
    if (await switchButton.evaluate(button => button.textContent) !== 'Screenreader aktivieren')
      throw new Failure('the switch for screen readers is not in German');
    await switchButton.evaluate(button => button.click());
    const said = await waitFor(() => refused.$$eval('pierce/textarea', areas => areas
      .filter(area => !area.ariaHidden || area.ariaHidden === 'false')
      .map(area => area.textContent).find(text => text.includes('Zwischenablage'))),
    'a screen reader finds no message', 5);
    if (said !== 'Der Browser hat das Kopieren in die Zwischenablage nicht erlaubt.')
      throw new Failure(`the message reads '${said}'`);
    // Everything else as before.
    const after = await shot(refused, { x: 0, y: 0, width: 969, height: 689 }, 'after');
    const outside = differenceOutside(after, before, HINWEIS);
    if (outside)
      throw new Failure(`the window changed outside the message: ${outside}`);
    await refused.close();
  });

  await check('a screen reader in the browser finds what Orca finds on the desktop', async () => {
    const reader = await newPage(browser);
    await open(reader, server.address);
    // A screen-reader user turns Qt's mirror of the window on with its switch.
    const switchButton = await waitFor(() => reader.$('pierce/button.hidden-visually-read-by-screen-reader'),
      'no switch for screen readers', 5);
    await switchButton.evaluate(button => button.click());
    const session = await reader.createCDPSession();
    // The browser's accessibility tree: what is not ignored, by role and name.
    // A range's spoken value (aria-valuetext) is read from the node's element:
    // DevTools leaves its "valuetext" empty for every range, a plain page's
    // slider too, though the platform's interface passes it on.
    const spoken = async node => {
      if (!node.backendDOMNodeId)
        return undefined;
      const { node: element } = await session.send('DOM.describeNode', { backendNodeId: node.backendDOMNodeId });
      const at = element.attributes?.indexOf('aria-valuetext') ?? -1;
      return at >= 0 ? element.attributes[at + 1] : undefined;
    };
    const tree = async () => Promise.all((await session.send('Accessibility.getFullAXTree')).nodes
      .filter(node => !node.ignored)
      .map(async node => ({
        role: node.role?.value, name: node.name?.value ?? '', value: String(node.value?.value ?? ''),
        checked: node.properties?.find(p => p.name === 'checked')?.value?.value,
        orientation: node.properties?.find(p => p.name === 'orientation')?.value?.value,
        valuetext: node.role?.value === 'scrollbar' ? await spoken(node) : undefined,
      })));
    const expectNode = async (role, name, test, what) => {
      let nodes = [];
      await waitFor(async () => {
        nodes = (await tree()).filter(node => node.role === role);
        return nodes.some(node => node.name === name && test(node));
      }, () => `${what}: no ${role} '${name}' as expected among ${JSON.stringify(nodes)}`, 10);
    };
    await expectNode('scrollbar', 'Durchmesser der Öffnung in mm',
      node => node.valuetext === '0,05 mm' && node.orientation === 'horizontal', 'the aperture bar');
    await expectNode('scrollbar', 'Wellenlänge in nm', node => node.valuetext === '500 nm', 'the wavelength bar');
    await expectNode('checkbox', 'Spaltblende', node => node.checked === 'true', 'Spaltblende');
    await expectNode('checkbox', 'Kreisblende', node => node.checked === 'false', 'Kreisblende');
    for (const name of ['Speichern in die Zwischenablage', 'Ende', 'Info'])
      await expectNode('button', name, () => true, 'a button');
    // Blank readouts read as blank, not as their labels.
    await expectNode('textbox', 'Winkel in Grad', node => node.value === '', 'the blank angle readout');
    // They follow the program: a step of the aperture bar, a ticked box,
    // the readouts under the cursor.
    await reader.mouse.click(656 + 16 + 212, 8 + 148 + 6);
    await expectNode('scrollbar', 'Durchmesser der Öffnung in mm', node => node.valuetext === '0,051 mm',
      'the aperture bar after a step');
    await reader.mouse.click(...KREISBLENDE);
    await expectNode('checkbox', 'Kreisblende', node => node.checked === 'true', 'Kreisblende ticked');
    await reader.mouse.move(CHART.x + 407, CHART.y + 20);
    await expectNode('textbox', 'Winkel in Grad', node => node.value === '0,50', 'the angle readout');
    await expectNode('textbox', 'Intensität in Prozent', node => node.value === '100,00', 'the intensity readout');
    // The explanation, with the info panel open again; the blank cover
    // panel is not in the tree.
    await reader.mouse.click(...INFO);
    await expectNode('textbox', 'Erklärung', node => node.value.includes('Besselfunktion'), 'the explanation');
    if ((await tree()).some(node => node.name === 'Abdeckung'))
      throw new Failure('the blank cover panel is in the tree');
    await reader.close();
  });

} finally {
  await browser.close();
}

// The package for learning platforms and Ondulix.html as a file resource,
// on an imitated platform (platform.mjs), each visit in a browser context
// of its own, with an empty cache.
const lms = await platform({ site });
const lmsBrowser = await chromium('de-DE');
try {
  const packageZip = readFileSync(process.env.PACKAGE);
  async function platformVisit(browser, { width = COURSE.width, height = COURSE.height, touch = false, before = null } = {}) {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(lms.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1, hasTouch: touch });
    const session = await page.createCDPSession();
    await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    if (before)
      await page.evaluateOnNewDocument(before);
    const visit = { page, session, requests: [], complaints: [], close: () => context.close() };
    page.on('request', request => visit.requests.push(request.url()));
    page.on('console', message => {
      if (message.type() === 'error' || message.type() === 'warn')
        visit.complaints.push(message.text());
    });
    page.on('pageerror', error => visit.complaints.push(error.message));
    return visit;
  }
  // The program in the frame has started and shows no message of the page's.
  async function expectStarted(frame) {
    await waitFor(() => frame.$eval('#screen', screen => !screen.hidden && screen.childElementCount > 0),
      'the program did not appear in the frame', 60);
    if (await frame.$eval('#status', status => !status.hidden))
      throw new Failure(`the frame's page says: ${await frame.$eval('#status', status => status.textContent.trim())}`);
  }
  // Nothing asked of another origin, nothing said on the console, the SCORM API left alone.
  async function expectQuiet(visit) {
    const outside = visit.requests.filter(url => !url.startsWith(`${lms.origin}/`) && !/^(data|blob):/.test(url));
    if (outside.length)
      throw new Failure(`requests that leave the platform: ${outside.join(', ')}`);
    if (visit.complaints.length)
      throw new Failure(`the console says: ${visit.complaints.join(' | ')}`);
    const calls = await visit.page.evaluate(() => window.apiCalls);
    if (calls && calls.length)
      throw new Failure(`the package called the SCORM API: ${calls.join(', ')}`);
  }
  const PACKAGE_PATH = '/pluginfile.php/32/mod_scorm/content/';

  await check('the package in a platform\'s 500-pixel frame: starts, asks nothing elsewhere, no service worker, '
    + 'at most 4.5 MB on a first visit', async () => {
    const visit = await platformVisit(lmsBrowser);
    try {
      lms.forget();
      const frame = await framed(visit.page, lms.upload(packageZip));
      await expectStarted(frame);
      await visit.page.waitForNetworkIdle({ idleTime: 500 });
      const sent = lms.sent(PACKAGE_PATH);
      console.log(`the package's first visit: ${sent} bytes (${lms.requests(PACKAGE_PATH)
        .map(entry => `${entry.path.split('/').pop()} ${entry.bytes}`).join(', ')})`);
      if (sent > 4.5e6)
        throw new Failure(`a first visit fetched ${sent} bytes`);
      if (lms.requests(PACKAGE_PATH).some(entry => entry.path.endsWith('/ondulix.wasm')))
        throw new Failure('the page fetched the unpacked program too');
      const workers = await frame.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length);
      if (workers)
        throw new Failure(`${workers} service workers registered`);
      await expectQuiet(visit);
    } finally {
      await visit.close();
    }
  });

  await check('the package in a platform\'s frame: the desktop\'s session', async () => {
    const visit = await platformVisit(lmsBrowser);
    try {
      const frame = await openFramed(visit.page, lms.upload(packageZip, LAYOUT.height));
      await endToEnd(frame, expectClipboard);
      await expectQuiet(visit);
    } finally {
      await visit.close();
    }
  });

  await check('the package without DecompressionStream fetches the program unpacked, and starts', async () => {
    const visit = await platformVisit(lmsBrowser, { before: () => { delete window.DecompressionStream; } });
    try {
      lms.forget();
      await openFramed(visit.page, lms.upload(packageZip, LAYOUT.height));
      const fetched = lms.requests(PACKAGE_PATH).map(entry => entry.path.split('/').pop());
      if (!fetched.includes('ondulix.wasm') || fetched.includes('ondulix.wasm.gz'))
        throw new Failure(`fetched: ${fetched.join(', ')}`);
    } finally {
      await visit.close();
    }
  });

  await check('a platform that sends the packed program gzip-encoded: the page takes it as the browser unpacked it', async () => {
    const encoding = await platform({ gzipEncoded: true });
    const context = await lmsBrowser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(COURSE);
      await openFramed(page, encoding.upload(packageZip, LAYOUT.height));
      const fetched = encoding.requests(PACKAGE_PATH).map(entry => entry.path.split('/').pop());
      if (!fetched.includes('ondulix.wasm.gz') || fetched.includes('ondulix.wasm'))
        throw new Failure(`fetched: ${fetched.join(', ')}`);
    } finally {
      await context.close();
      await encoding.stop();
    }
  });

  await check('beside the site\'s service worker on the same origin, a new upload is what the next visit gets', async () => {
    const visit = await platformVisit(lmsBrowser);
    try {
      // The site at the origin's root, as a school's homepage: its service
      // worker's scope takes in the platform's paths.
      await visit.page.goto(`${lms.origin}/`, { waitUntil: 'load' });
      await visit.page.evaluate(() => navigator.serviceWorker.ready);
      const first = await openFramed(visit.page, lms.upload(packageZip, LAYOUT.height));
      const old = await first.evaluate(() => ondulixVersion);
      // The next version, uploaded over this one: the platform serves it
      // under the next revision, and the course page frames that.
      const files = unzip(packageZip).map(({ name, bytes }) => [name, name !== 'index.html' ? bytes
        : Buffer.from(bytes.toString('utf8').replace(`const ondulixVersion = '${old}';`, 'const ondulixVersion = \'0a1b2c3d4e5f\';'))]);
      lms.forget();
      const course = lms.upload(files, LAYOUT.height);
      const revision = new URL(course).searchParams.get('rev');
      const next = await openFramed(visit.page, course);
      const version = await next.evaluate(() => ondulixVersion);
      if (version !== '0a1b2c3d4e5f')
        throw new Failure(`the next visit runs version ${version}, not the upload's`);
      const fetched = lms.requests(PACKAGE_PATH).map(entry => entry.path);
      if (!fetched.some(path => path.endsWith('/ondulix.wasm.gz')) || fetched.some(path => !path.startsWith(`${PACKAGE_PATH}${revision}/`)))
        throw new Failure(`the next visit fetched: ${fetched.join(', ')}`);
      await expectQuiet(visit);
    } finally {
      await visit.close();
    }
  });

  await check('Ondulix.html as a platform\'s file resource, in its frame: the start chart, nothing asked elsewhere', async () => {
    const visit = await platformVisit(lmsBrowser);
    try {
      await openFramed(visit.page, lms.file('Ondulix.html', readFileSync(process.env.SINGLE), LAYOUT.height));
      await expectQuiet(visit);
    } finally {
      await visit.close();
    }
  });

} finally {
  await lmsBrowser.close();
  await lms.stop();
}

await check('numbers follow the browser\'s language: English', async () => {
  const english = await chromium('en-US');
  try {
    const page = await newPage(english);
    await expectEnglishNumbers(page, server.address);
  } finally {
    await english.close();
  }
});

// Ondulix.html opened from disk, with the network off: the page is the
// site's program, asks for nothing but itself, and says nothing on the
// console. The test allows the page the clipboard, as the site is allowed
// it: the fields are read through it, and each copy of the chart lands on
// it as on the site.
async function fromDisk(language, body) {
  const browser = await chromium(language);
  try {
    const address = singleFileOnDisk();
    const page = await newPage(browser, { at: 'file://' });
    await page.setOfflineMode(true);
    const requests = [];
    const complaints = [];
    page.on('request', request => {
      if (!request.url().startsWith('data:'))
        requests.push(request.url());
    });
    page.on('console', message => {
      if (message.type() === 'error' || message.type() === 'warn')
        complaints.push(message.text());
    });
    page.on('pageerror', error => complaints.push(error.message));
    await body(page, address);
    if (!requests.includes(address))
      throw new Failure(`the page's own request was not seen: ${requests.join(', ')}`);
    const others = requests.filter(url => url !== address);
    if (others.length)
      throw new Failure(`the page asked for more than itself: ${others.join(', ')}`);
    if (complaints.length)
      throw new Failure(`the console says: ${complaints.join(' | ')}`);
  } finally {
    await browser.close();
  }
}
// A browser older than the floor: the page says so, names the oldest
// versions that run Ondulix, and starts nothing of the program. The
// versions are read from the page's own table of what the program needs
// (ondulixNeeds in web/index.html), the one place where they are written:
// the text names the latest of each column among the rows an edition
// needs, the site all but Ondulix.html's own. Each row is taken from the
// browser in turn, as an old browser lacks it, by a script before the
// page's or by a switch of the browser's engine; a row the test has no way
// to take fails it.
const lacks = {
  'WebAssembly exceptions': [
    { what: 'no WebAssembly at all', hide: () => { delete window.WebAssembly; } },
    // The exceptions' first encoding, the one the build pins (web/CMakeLists.txt):
    // V8 without it is a browser from before it, or one that dropped it.
    { what: 'WebAssembly exceptions only in their later encoding (exnref)', flags: [WITHOUT_FIRST_ENCODING] },
  ],
  'WebAssembly.compileStreaming': [{ what: 'no WebAssembly.compileStreaming', hide: () => { delete WebAssembly.compileStreaming; } }],
  'TransformStream': [{ what: 'no TransformStream', hide: () => { delete window.TransformStream; } }],
  'DecompressionStream': [{ what: 'no DecompressionStream', hide: () => { delete window.DecompressionStream; } }],
};
const COLUMNS = ['chrome', 'firefox', 'safari', 'ios'];
// -1, 0 or 1 as version a comes before, with or after b ('15.2' after '15').
function compareVersions(a, b) {
  const [x, y] = [a, b].map(version => version.split('.').map(Number));
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const step = (x[i] ?? 0) - (y[i] ?? 0);
    if (step)
      return Math.sign(step);
  }
  return 0;
}
// The page's table, as the page in the browser has it.
async function needsOf(page) {
  const needs = await page.evaluate(() => ondulixNeeds.map(need =>
    ({ what: need.what, file: need.file === true, chrome: need.chrome, firefox: need.firefox, safari: need.safari, ios: need.ios })));
  for (const need of needs) {
    for (const column of COLUMNS) {
      if (!/^[1-9][0-9]*(\.[0-9]+)?$/.test(need[column]))
        throw new Failure(`the page's table gives '${need.what}' in ${column} the version '${need[column]}'`);
    }
  }
  return needs;
}
// The words a too-old browser is told, for the rows an edition needs.
function tooOldText(needs) {
  const floor = Object.fromEntries(COLUMNS.map(column =>
    [column, needs.map(need => need[column]).reduce((a, b) => compareVersions(a, b) >= 0 ? a : b)]));
  return ['Dieser Browser ist zu alt für Ondulix.',
    `Ondulix läuft in Chrome und Edge ab Version ${floor.chrome}, Firefox ab Version ${floor.firefox} `
    + `und Safari ab Version ${floor.safari} (auf iPad und iPhone ab iPadOS und iOS ${floor.ios}). `
    + 'Bitte aktualisieren Sie den Browser, oder öffnen Sie Ondulix in einem anderen.'];
}
// The page at address (the site, or Ondulix.html when file) in a browser
// that lacks what lack takes away.
async function expectTooOld(browser, address, lack, file) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', request => requests.push(request.url()));
  if (lack.hide)
    await page.evaluateOnNewDocument(lack.hide);
  await page.goto(address, { waitUntil: 'load' });
  const needs = (await needsOf(page)).filter(need => file || !need.file);
  const said = await page.$eval('#status', status => !status.hidden
    && [status.querySelector('#message').textContent, status.querySelector('#detail').textContent]);
  const expected = tooOldText(needs);
  if (JSON.stringify(said) !== JSON.stringify(expected))
    throw new Failure(`the page says ${JSON.stringify(said)}, expected ${JSON.stringify(expected)}`);
  if (await page.$eval('#progress', progress => !progress.hidden) || await page.$eval('#reload', button => !button.hidden))
    throw new Failure('the page shows a progress bar or "Neu laden" beside the message');
  // Nothing of the program started. The site would have asked for the
  // program's files at once, while the page was read; Ondulix.html holds
  // them, and would have taken its packed code out of the page at once
  // (load-file.js). The program's screen is hidden and empty either way.
  if (file) {
    if (!await page.evaluate(() => document.getElementById('program')?.textContent.length > 0))
      throw new Failure('Ondulix.html began to unpack the program all the same');
  } else {
    const program = requests.filter(url => /ondulix\.(js|wasm)|qtloader|sw\.js/.test(url));
    if (program.length)
      throw new Failure(`the page loaded the program all the same: ${program.join(', ')}`);
  }
  if (await page.$eval('#screen', screen => !screen.hidden || screen.childElementCount > 0))
    throw new Failure('the program\'s screen shows in the page');
  await page.close();
}
await check('the page\'s table of what the program needs names a way to go without each row here', async () => {
  const browser = await chromium('de-DE');
  try {
    const page = await browser.newPage();
    await page.goto(singleFileOnDisk(), { waitUntil: 'domcontentloaded' });
    const rows = (await needsOf(page)).map(need => need.what).sort();
    if (JSON.stringify(rows) !== JSON.stringify(Object.keys(lacks).sort()))
      throw new Failure(`the page's rows ${JSON.stringify(rows)}, the test's ${JSON.stringify(Object.keys(lacks).sort())}`);
  } finally {
    await browser.close();
  }
});
for (const [row, ways] of Object.entries(lacks)) {
  for (const lack of ways) {
    const site = row !== 'DecompressionStream';
    await check(`a browser with ${lack.what} is told that it is too old, ${site ? 'on the site and ' : ''}from disk`, async () => {
      const browser = await chromium('de-DE', lack.flags);
      try {
        if (site)
          await expectTooOld(browser, server.address, lack, false);
        await expectTooOld(browser, singleFileOnDisk(), lack, true);
      } finally {
        await browser.close();
      }
    });
  }
}
await check('the site runs without DecompressionStream, which only Ondulix.html needs', async () => {
  const browser = await chromium('de-DE');
  try {
    const page = await browser.newPage();
    await page.setViewport(PAGE);
    await page.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
    await open(page, server.address);
  } finally {
    await browser.close();
  }
});
// The program's code uses the exceptions' encoding that the page checks
// for, the one the build pins, and only that one: V8 refuses a module that
// mixes both (checked here too), so code that validates with both
// encodings and not without the first uses the first alone.
async function validates(browser, ...modules) {
  const page = await browser.newPage();
  await page.goto(`${origin}/manifest.webmanifest`);
  const valid = await page.evaluate(async modules => Promise.all(modules.map(async module =>
    WebAssembly.validate(typeof module === 'string' ? await (await fetch(module)).arrayBuffer() : new Uint8Array(module)))),
  modules);
  await page.close();
  return valid;
}
await check('the program\'s code uses the exceptions\' first encoding alone, the one the page checks for', async () => {
  // Two functions, one with try and catch_all, one with try_table.
  const mixed = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 3, 2, 0, 0, 10, 15, 2,
    6, 0, 6, 64, 25, 11, 11, 6, 0, 31, 64, 0, 11, 11];
  const browser = await chromium('de-DE');
  try {
    const [program, both] = await validates(browser, 'ondulix.wasm', mixed);
    if (!program)
      throw new Failure('the program\'s code does not validate');
    if (both)
      throw new Failure('this Chromium takes a module that mixes both encodings: the check proves nothing');
  } finally {
    await browser.close();
  }
  const old = await chromium('de-DE', [WITHOUT_FIRST_ENCODING]);
  try {
    const [program] = await validates(old, 'ondulix.wasm');
    if (program)
      throw new Failure('the program\'s code validates without the first encoding');
  } finally {
    await old.close();
  }
});

await check('Ondulix.html from disk, without a network: the desktop\'s session, "Ende", nothing asked for', async () => {
  await fromDisk('de-DE', async (page, address) => {
    await open(page, address);
    await endToEnd(page, expectClipboard);
    await expectEnded(page);
  });
});
await check('Ondulix.html from disk: numbers follow the browser\'s language: English', async () => {
  await fromDisk('en-US', (page, address) => expectEnglishNumbers(page, address));
});

server.stop();
finish();

// web/make-site.cmake on a stand-in program (a script, Qt's loader that
// fails at once, an empty module): the version follows what is served, so
// a text put into either page changes it and the same files keep it, and
// the same files give the same package for learning platforms, byte for
// byte; a script that would break the page's HTML when inlined is refused
// at build time, with a message that says why; and a text put into the page's
// JavaScript reaches the page as written, whatever quotes, backslashes,
// semicolons, line breaks or tags it holds (in Chromium, on the site and
// from disk).
// usage: node make-site.mjs   (needs cmake, zopfli, brotli, zip, Chromium)
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Failure, check, chromium, finish, serve, waitFor, work } from './lib.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
// The page's files as web/CMakeLists.txt names them.
const pageFiles = readFileSync(join(root, 'web/CMakeLists.txt'), 'utf8').match(/set\(page_files ([^)]*)\)/)[1]
  .trim().split(/\s+/).join(',');

const standIn = {
  'ondulix.js': '// A stand-in for the program\'s script.\nvar ondulixStandIn = true;\n',
  'qtloader.js': 'function qtLoad() {\n  throw new Error(\'a stand-in loads no program\');\n}\n',
  'ondulix.wasm': Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]),
};

// Runs make-site.cmake with the program's files changed by program and the
// advice after a failed start of each edition (site, file) replaced by
// texts: { status, output, site, single, version }.
let builds = 0;
// With elsewhere, as on another machine: another time zone and umask, and
// the program's files with other times.
function makeSite({ program = {}, texts = {}, elsewhere = false } = {}) {
  const folder = join(work, `make-site-${++builds}`);
  const programDir = join(folder, 'program');
  mkdirSync(programDir, { recursive: true });
  for (const [name, bytes] of Object.entries({ ...standIn, ...program })) {
    writeFileSync(join(programDir, name), bytes);
    if (elsewhere)
      utimesSync(join(programDir, name), new Date('2031-07-04T13:37:00Z'), new Date('2031-07-04T13:37:00Z'));
  }
  const advice = Object.entries(texts).map(([edition, text]) => `-D${edition.toUpperCase()}_RETRY_TEXT=${text}`);
  const site = join(folder, 'site');
  const single = join(folder, 'Ondulix.html');
  const run = spawnSync('sh', ['-c', `umask ${elsewhere ? '027' : '022'} && exec "$@"`, 'sh', 'cmake', `-DSITE=${site}`, `-DSINGLE=${single}`, '-DZOPFLI=zopfli', '-DBROTLI=brotli',
    `-DPROGRAM_DIR=${programDir}`, `-DPAGE_DIR=${join(root, 'web')}`, `-DICON=${join(root, 'resources/ondulix.svg')}`,
    `-DPAGE_FILES=${pageFiles}`, `-DPACKAGE=${join(folder, 'package.zip')}`, `-DPACKAGE_DIR=${join(folder, 'lernpaket')}`,
    '-DZIP=zip', '-DPACKAGE_VERSION=1.0.0', ...advice, '-P', join(root, 'web/make-site.cmake')],
  { encoding: 'utf8', env: { ...process.env, TZ: elsewhere ? 'Pacific/Auckland' : 'UTC' } });
  const result = { status: run.status, output: `${run.stdout}${run.stderr}`, site, single, package: join(folder, 'package.zip') };
  if (run.status === 0) {
    const version = readFileSync(join(site, 'sw.js'), 'utf8').match(/const version = '([0-9a-f]{12})';/);
    if (!version)
      throw new Failure('the service worker names no version');
    result.version = version[1];
  }
  return result;
}
function built(options) {
  const result = makeSite(options);
  if (result.status !== 0)
    throw new Failure(`make-site.cmake failed:\n${result.output}`);
  return result;
}

let first;
await check('the same files give the same version, which stands in each page and the service worker, '
  + 'and the same package for learning platforms', async () => {
  first = built();
  const again = built({ elsewhere: true });
  if (again.version !== first.version)
    throw new Failure(`two builds of the same files: ${first.version} and ${again.version}`);
  if (!readFileSync(first.package).equals(readFileSync(again.package)))
    throw new Failure('two builds of the same files, in another time zone and umask, gave two different packages');
  for (const file of [join(first.site, 'index.html'), first.single, join(first.site, '../lernpaket/index.html')]) {
    const page = readFileSync(file, 'utf8');
    if (!page.includes(`const ondulixVersion = '${first.version}';`))
      throw new Failure(`${file} names another version than ${first.version}`);
    const left = page.match(/@[A-Z_]+@/);
    if (left)
      throw new Failure(`${file} still holds ${left[0]}`);
  }
});

await check('a text only Ondulix.html holds, one only the site holds, and the program\'s script each change the version', async () => {
  const changes = {
    'Ondulix.html\'s advice': { texts: { file: 'Bitte öffnen Sie die Datei in einem neueren Browser.' } },
    'the site\'s advice': { texts: { site: 'Bitte prüfen Sie die Verbindung, dann laden Sie die Seite neu.' } },
    'the program\'s script': { program: { 'ondulix.js': `${standIn['ondulix.js']}// changed\n` } },
  };
  for (const [what, change] of Object.entries(changes)) {
    const version = built(change).version;
    if (version === first.version)
      throw new Failure(`${what} changed, the version stayed ${version}`);
  }
});

const refusals = [
  ['the program\'s script', 'ondulix.js', 'var end = "</script>";\n', 'holds </script'],
  ['the program\'s script (in capitals)', 'ondulix.js', 'var end = "</SCRIPT>";\n', 'holds </script'],
  ['Qt\'s loader', 'qtloader.js', 'var html = "<!-- <script>";\n', 'holds <!-- and <script'],
];
for (const [what, name, text, reason] of refusals) {
  await check(`${what} with ${JSON.stringify(text.trim())} is refused, with the reason`, async () => {
    const result = makeSite({ program: { [name]: text } });
    if (result.status === 0)
      throw new Failure('make-site.cmake built the page all the same');
    // (CMake breaks its messages' lines.)
    if (!result.output.replace(/\s+/g, ' ').includes(`${name} cannot stand inside the page: it ${reason}`))
      throw new Failure(`make-site.cmake failed without saying why:\n${result.output}`);
  });
}
await check('a script with <!-- but no <script is inlined', async () => {
  built({ program: { 'ondulix.js': 'var html = "<!-- a comment -->";\n' } });
});

await check('texts with quotes, backslashes, a semicolon, a line break and tags reach the page as written', async () => {
  const texts = {
    site: 'Der Server sagt: \'nicht da\'; prüfen Sie "die Verbindung" unter C:\\Schule\\ </script><!-- <script>\nund laden Sie neu.',
    file: 'Öffnen Sie \\"Ondulix.html\\" neu; \'aktuell\' heißt:\n</SCRIPT> <!-- nicht älter.',
  };
  const result = built({ texts });
  const server = await serve(result.site);
  const browser = await chromium('de-DE');
  try {
    for (const [edition, address] of [['site', server.address], ['file', pathToFileURL(result.single).href]]) {
      const page = await browser.newPage();
      await page.goto(address, { waitUntil: 'load' });
      let said;
      await waitFor(async () => (said = await page.$eval('#status', status => !status.hidden
        && [status.querySelector('#message').textContent, status.querySelector('#detail').textContent])) !== false
        && said[0] === 'Ondulix konnte nicht geladen werden.',
      () => `the ${edition}'s page did not say that the program could not be loaded: ${JSON.stringify(said)}`, 20);
      if (said[1] !== texts[edition])
        throw new Failure(`the ${edition}'s page says ${JSON.stringify(said[1])}, expected ${JSON.stringify(texts[edition])}`);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
});

finish();

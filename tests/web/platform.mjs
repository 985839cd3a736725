// A learning platform, as Moodle serves what a teacher uploads: the
// package's files under a deep path with the upload's revision in it
// (.../pluginfile.php/32/mod_scorm/content/5/index.html), a course page
// that shows them in a frame under the platform's header, with no
// allowfullscreen and with a SCORM 1.2 runtime (scorm-again) as window.API,
// and a file resource (Ondulix.html) in a frame of its own. Each file goes
// as it is: no compression, no choice by the browser's Accept-Encoding, a
// type by the file's extension where the platform knows it and
// application/octet-stream for every other (.wasm, .gz), kept by the
// browser for a day. The server counts the bytes it sends for each path.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { COURSE, LAYOUT, endToEnd, openFramed } from './lib.mjs';

// A program of Debian's unzip package, its output as text.
function unzipTool(program, args) {
  const run = spawnSync(program, args, { encoding: 'utf8', maxBuffer: 1 << 24 });
  if (run.error)
    throw new Error(`${program} did not run: ${run.error.message} (Debian package: unzip)`);
  if (run.status !== 0)
    throw new Error(`${program} ${args.join(' ')}: ${run.stdout}${run.stderr}`);
  return run.stdout;
}

// A zip's files, in the order of its central directory (zipinfo -1):
// [{ name, bytes }], after unzip -t has checked each one (its local header,
// its size, its CRC).
export function unzip(zip) {
  const folder = mkdtempSync(join(tmpdir(), 'ondulix-zip-'));
  try {
    const archive = join(folder, 'package.zip');
    writeFileSync(archive, zip);
    unzipTool('unzip', ['-tqq', archive]);
    const names = unzipTool('zipinfo', ['-1', archive]).split('\n').filter(name => name !== '');
    unzipTool('unzip', ['-qq', archive, '-d', join(folder, 'files')]);
    return names.map(name => ({ name, bytes: readFileSync(join(folder, 'files', name)) }));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'application/javascript', '.svg': 'image/svg+xml',
  '.xml': 'application/xml', '.png': 'image/png', '.css': 'text/css',
};
const require = createRequire(import.meta.url);
function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

// The header of the course page, in CSS pixels.
export const HEADER = 96;
export const SIDE = 16;

function coursePage(frame, height, width) {
  return `<!doctype html>
<html lang="de"><head><meta charset="utf-8"><title>Physik 10b: Ondulix</title>
<link rel="icon" href="data:,">
<style>
  body { margin: 0; font: 14px sans-serif; }
  header { height: ${HEADER - 16}px; margin-bottom: 16px; background: #0f47ad; color: white; padding: 0 ${SIDE}px;
    display: flex; align-items: center; box-sizing: border-box; }
  main { padding: 0 ${SIDE}px; }
  iframe { display: block; border: 0; width: ${width ? `${width}px` : '100%'}; height: ${height}px; }
</style>
<script src="/lib/scorm12.min.js"></script>
<script>
  // The platform's SCORM 1.2 runtime, and a record of every call to it.
  window.API = new Scorm12API({ autocommit: false });
  window.apiCalls = [];
  for (const name of ['LMSInitialize', 'LMSFinish', 'LMSGetValue', 'LMSSetValue', 'LMSCommit']) {
    const call = window.API[name].bind(window.API);
    window.API[name] = (...args) => { window.apiCalls.push(name); return call(...args); };
  }
</script></head>
<body><header>Physik 10b › Wellenoptik › Ondulix</header>
<main><iframe id="scorm_object" title="Ondulix" src="${frame}"></iframe></main></body></html>`;
}

// The platform on a free port: upload(zip) makes the package's next
// revision and returns its course page's address (of a frame height
// pixels high; its revision is the address's rev); file(html) does the same for a file resource. With site,
// the site's folder is served at the origin's root as a school's homepage
// would serve it. sent(prefix) is the bytes sent for the paths that begin
// with prefix since the last forget(). With gzipEncoded, a .gz file goes
// as its content gzip-encoded (Content-Encoding: gzip), as a server that
// takes the suffix for an encoding sends it.
export async function platform({ site = null, gzipEncoded = false } = {}) {
  const runtime = readFileSync(require.resolve('scorm-again/scorm12/min'));
  const revisions = new Map();
  const files = new Map();
  let revision = 4;
  let counted = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const send = (status, type, bytes, cache = 'public, max-age=86400', more = {}) => {
      response.writeHead(status, { 'content-type': type, 'content-length': bytes.length, 'cache-control': cache, ...more });
      response.end(request.method === 'HEAD' ? undefined : bytes);
      counted.push({ path: url.pathname, bytes: bytes.length });
    };
    let match;
    if (url.pathname === '/mod/scorm/player.php' || url.pathname === '/mod/resource/view.php') {
      const frame = url.pathname === '/mod/scorm/player.php'
        ? `/pluginfile.php/32/mod_scorm/content/${url.searchParams.get('rev')}/index.html`
        : `/pluginfile.php/41/mod_resource/content/1/${encodeURIComponent(url.searchParams.get('file'))}`;
      send(200, 'text/html; charset=utf-8',
        Buffer.from(coursePage(frame, Number(url.searchParams.get('height')), Number(url.searchParams.get('width')) || null)),
        'no-cache');
    } else if (url.pathname === '/lib/scorm12.min.js') {
      send(200, 'application/javascript', runtime);
    } else if ((match = url.pathname.match(/^\/pluginfile\.php\/32\/mod_scorm\/content\/([0-9]+)\/(.+)$/))
      && revisions.get(match[1])?.has(match[2])) {
      const encoded = gzipEncoded && match[2].endsWith('.gz') ? { 'content-encoding': 'gzip' } : {};
      send(200, TYPES[extname(match[2])] ?? 'application/octet-stream', revisions.get(match[1]).get(match[2]),
        undefined, encoded);
    } else if ((match = url.pathname.match(/^\/pluginfile\.php\/41\/mod_resource\/content\/1\/(.+)$/))
      && files.has(decoded(match[1]))) {
      send(200, 'text/html; charset=utf-8', files.get(decoded(match[1])));
    } else if (site && /^\/[a-z0-9.-]*$/.test(url.pathname)) {
      const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
      try {
        send(200, TYPES[extname(name)] ?? 'application/octet-stream', readFileSync(`${site}/${name}`), 'no-cache');
      } catch {
        send(404, 'text/plain', Buffer.from('nicht gefunden\n'));
      }
    } else {
      send(404, 'text/plain', Buffer.from('nicht gefunden\n'));
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://localhost:${server.address().port}`;
  return {
    origin,
    // zip: the zip's bytes, or its files as [name, bytes] pairs.
    // width: the frame's, in CSS pixels; without it, the page's less its margins.
    upload(zip, height = 500, width = null) {
      const pairs = Buffer.isBuffer(zip) ? unzip(zip).map(file => [file.name, file.bytes]) : zip;
      revisions.set(String(++revision), new Map(pairs));
      return `${origin}/mod/scorm/player.php?rev=${revision}&height=${height}${width ? `&width=${width}` : ''}`;
    },
    file(name, html, height = 500) {
      files.set(name, html);
      return `${origin}/mod/resource/view.php?file=${encodeURIComponent(name)}&height=${height}`;
    },
    requests: prefix => counted.filter(entry => entry.path.startsWith(prefix)),
    sent: prefix => counted.filter(entry => entry.path.startsWith(prefix)).reduce((sum, entry) => sum + entry.bytes, 0),
    forget() { counted = []; },
    stop: () => new Promise(resolve => server.close(resolve)),
  };
}

// The desktop's end-to-end session in the package (PACKAGE) on a platform
// of its own, in a frame as tall as the window's layout, where the window
// stands at its own size (lib.mjs's
// endToEnd; copied checks each copy of the chart).
export async function packageSession(page, copied) {
  const lms = await platform();
  try {
    await page.setViewport(COURSE);
    const frame = await openFramed(page, lms.upload(readFileSync(process.env.PACKAGE), LAYOUT.height));
    await endToEnd(frame, copied);
  } finally {
    await lms.stop();
  }
}

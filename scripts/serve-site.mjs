// A plain static server for the web edition's site: files only, no
// directory listings, a brotli or gzip copy where the browser takes one.
// usage: node serve-site.mjs FOLDER [PORT]   (default port 8080; 0: any free
// port). Prints the address it serves at.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const root = resolve(process.argv[2] ?? '.');
const port = Number(process.argv[3] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

function file(path) {
  try {
    const stat = statSync(path);
    return stat.isFile() ? stat : null;
  } catch {
    return null;
  }
}

const server = createServer((request, response) => {
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  if (path.endsWith('/'))
    path += 'index.html';
  const full = normalize(join(root, path));
  // Nothing outside the site's folder.
  if (!full.startsWith(root + sep) || !file(full) || (request.method !== 'GET' && request.method !== 'HEAD')) {
    response.writeHead(file(full) ? 405 : 404, { 'content-type': 'text/plain' }).end('nicht gefunden\n');
    return;
  }
  const headers = { 'content-type': types[extname(full)] ?? 'application/octet-stream', 'cache-control': 'no-cache' };
  let served = full;
  const accepted = request.headers['accept-encoding'] ?? '';
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (new RegExp(`\\b${encoding}\\b`).test(accepted) && file(full + suffix)) {
      served = full + suffix;
      headers['content-encoding'] = encoding;
      break;
    }
  }
  headers['vary'] = 'accept-encoding';
  const stat = file(served);
  headers['content-length'] = stat.size;
  headers['last-modified'] = stat.mtime.toUTCString();
  response.writeHead(200, headers);
  if (request.method === 'HEAD')
    response.end();
  else
    createReadStream(served).pipe(response);
});
server.listen(port, '127.0.0.1', () => console.log(`http://localhost:${server.address().port}/`));

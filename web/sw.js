// Keeps the site for use without a network. Each version of the site has a
// cache of its own, named after it; when a new version takes over, the older
// caches go.
'use strict';
const version = '@VERSION@';
const cacheName = 'ondulix-' + version;
const files = ['./', 'index.html', 'ondulix.js', 'ondulix.wasm', 'qtloader.js', 'ondulix.svg',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(cacheName)
    .then(cache => cache.addAll(files.map(file => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('ondulix-') && name !== cacheName)
      .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin)
    return;
  if (url.searchParams.get('v') === version) {
    // A file of this version: from the cache, as it never changes.
    const plain = url.origin + url.pathname;
    event.respondWith(caches.open(cacheName)
      .then(cache => cache.match(plain))
      .then(cached => cached || fetch(request)));
    return;
  }
  // The page and everything else: the network first, so that a new version
  // is seen at the next visit; the cache without a network.
  event.respondWith(fetch(request).catch(() =>
    caches.open(cacheName).then(cache => cache.match(request, { ignoreSearch: true }))
      .then(cached => cached || Response.error())));
});

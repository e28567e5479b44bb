// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: keeps the page, its scripts, the game and its icons in a cache of this
// build, so that a later visit starts the game with the network off. Each build has a cache of its
// own, named by a hash of its files (the build writes VERSION and FILES in); the next build's
// worker fills its cache, takes over and drops the old one.
'use strict';

const VERSION = '@TCGAME_WEB_VERSION@';
const CACHE = 'tcgame-' + VERSION;
const FILES = [@TCGAME_WEB_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Past the browser's HTTP cache, so that the files are this build's.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('tcgame-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The build's own files from its cache (the page's address whatever its ?settings); anything
// else from the network.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) { return hit || fetch(request); });
  }));
});

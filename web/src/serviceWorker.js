// The page's service worker: it keeps the page, its scripts, the engine and the built-in song
// in a cache, so that the page opens and plays without a network after one visit. The network
// comes first (a newer page is taken as soon as it is there); the cache answers when it fails.
// Songs opened by address are not kept.
const cacheName = 'ymmusic-player-@YM_WEB_CACHE@';
// The page's files, as the build lists them (web/CMakeLists.txt).
const shell = ['./', @YM_WEB_SHELL@];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(shell)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

const inShell = (url) => url.origin === self.location.origin &&
  shell.some((f) => new URL(f, self.registration.scope).pathname === url.pathname);

self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || !inShell(url))
    return;
  e.respondWith(fetch(e.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(cacheName).then((cache) => cache.put(url.pathname, copy));
    }
    return response;
  }).catch(() => caches.match(url.pathname)));
});

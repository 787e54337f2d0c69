// Keeps every file of the game, so that after the first visit it plays with no network.
// The build writes the version (from the files' contents) and the list of files.
const CACHE = 'nail-salon-@VERSION@';
const FILES = [
@SITE_FILES@];

self.addEventListener('install', (event) => {
  // The whole new version is kept before it is used, each file asked again of the server:
  // one the page has just loaded comes from the browser's HTTP cache once the server says
  // it has not changed.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  // A new version takes over only when no page runs the old one (the browser waits for
  // that), so a page never mixes the files of two versions; then the old cache goes.
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('nail-salon-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});

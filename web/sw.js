// Keeps the whole page from the first visit, so it opens and works with no
// network. Each version keeps its files in a cache of its own, filled whole
// before it takes over; it takes over on the next visit, once no page of
// the old version is open, so a page never mixes files of two versions.
const VERSION = 'unbuilt'; // the build writes the site's content hash here
const CACHE = `dipswitch-${VERSION}`;
const FILES = [
  './', 'index.html', 'dip.css', 'dip.js', 'forms.js', 'switchbank.js', 'core.wasm', 'manifest.webmanifest',
  'icon.svg', 'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png',
];

self.addEventListener('install', (event) => {
  // From the server, not the browser's HTTP cache, which may hold files of
  // the version before.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith('dipswitch-') && name !== CACHE)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  event.respondWith(caches.open(CACHE).then(async (cache) =>
    (await cache.match(event.request, { ignoreSearch: true })) ?? fetch(event.request)));
});

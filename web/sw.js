// Keeps the whole page from the first visit, so it opens and works with no
// network. Each version keeps its files in a cache of its own, filled whole
// before it takes over; it takes over on the next visit, once no page of
// the old version is open. The files a page loads lie in a folder named for
// its version, and the version before keeps its cache: a page of it that
// is still loading while the new one takes over finds its own files, so a
// page never mixes files of two versions.
const VERSION = 'unbuilt'; // the build writes the site's content hash here
const CACHE = `dipswitch-${VERSION}`;
// Every file the page loads, by its place in this version's folder: the rig
// and its hand-on too, kept even where they were never opened online. The
// build writes the list here from the page's one list of files.
const VERSIONED_FILES = [];
// The scanner's files, its decoder large: kept once the scanner is used.
const ON_USE_FILES = [];
const FILES = [
  './', 'index.html', 'manifest.webmanifest',
  'icon-32.png', 'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png',
  ...VERSIONED_FILES.map((file) => `${VERSION}/${file}`),
];

self.addEventListener('install', (event) => {
  // From the server, not the browser's HTTP cache, which may hold files of
  // the version before.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  // The version before keeps its files: a page of it may still be loading
  // them while this one takes over, and must not find them gone (it would
  // fetch the new ones). Older versions go. Caches list oldest first.
  event.waitUntil(caches.keys().then((names) => {
    const before = names.filter((name) => name.startsWith('dipswitch-') && name !== CACHE);
    return Promise.all(before.slice(0, -1).map((name) => caches.delete(name)));
  }));
});

// This version's files first (the page itself among them), then a file of
// the version before, for a page of it; the network only for what neither
// has, and the scanner's files kept from it.
const onUse = new Set(ON_USE_FILES.map((file) => new URL(`${VERSION}/${file}`, self.registration.scope).href));
self.addEventListener('fetch', (event) => {
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const kept = (await cache.match(event.request, { ignoreSearch: true })) ?? (await caches.match(event.request, { ignoreSearch: true }));
    if (kept) return kept;
    const response = await fetch(event.request);
    // No room to keep it: it works this visit all the same.
    if (response.ok && onUse.has(event.request.url)) await cache.put(event.request, response.clone()).catch(() => {});
    return response;
  }));
});

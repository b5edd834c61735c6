// Keeps the game on the phone and starts it from there: every file of one build lives in a cache
// named by that build's content hash, and is answered from it without asking the network, so a
// start on a slow or dead connection takes as long as one offline. The build writes VERSION and
// FILES in (tools/web.sh build). The browser checks this script for a change at every start; a
// new build's worker fills its own cache in the background (the page itself keeps playing the
// old one, already loaded), then takes over and drops the old caches, and the page says a new
// version is ready: the next start runs it.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'sawdust-' + VERSION;
const PREFIX = 'sawdust-';

// A first visit's page has fetched the large files into this cache itself (its loading bar
// counts them); only what is not there yet is fetched, so nothing comes down twice.
async function precache() {
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.map(async (name) => {
    const url = new URL(name, self.registration.scope).href;
    if (await cache.match(url, { ignoreVary: true })) return;
    // Past the browser's own cache: a stale copy there must not go into a new version.
    const response = await fetch(url, { cache: 'no-cache' });
    if (!response.ok) throw new Error(name + ': ' + response.status);
    await cache.put(url, response);
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(precache().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n)));
    const replaced = names.some((n) => n.startsWith(PREFIX) && n !== CACHE);
    await self.clients.claim();
    // The page that runs the old build shows the note.
    if (replaced) {
      for (const client of await self.clients.matchAll({ type: 'window' })) client.postMessage({ sawdust: 'updated', version: VERSION });
    }
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page with its options in the address (index.html?args=...) is the same page.
    const page = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : null;
    const hit = (page && (await cache.match(page, { ignoreVary: true }))) ||
      (await cache.match(request, { ignoreSearch: request.mode === 'navigate', ignoreVary: true }));
    if (hit) return hit;
    // Anything else (a remote configuration on the site, say) is the network's.
    return fetch(request);
  })());
});

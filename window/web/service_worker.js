// The site's service worker: it caches the whole site when it installs and serves the files from
// that cache from then on, so the page loads with the server gone. The page itself is asked of the
// server first, because it names the build the server has now: every other file is asked for with
// its build's version in the address, so the first load after a new build runs the new build's
// files, and one build's page never runs another build's script or wasm.
'use strict';

const version = '@SITE_VERSION@';
const files = [@SITE_FILES@];
const scope = self.registration.scope;
const pages = [new URL('./', scope).href, new URL('index.html', scope).href];
// One cache per build and per site: another site on the same origin keeps its own.
const prefix = 'sunmirrors ' + scope + ' ';
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Past the HTTP cache, whose copy of the page may be an older build's, and only this build's:
    // a page that names another build would be served with none of its files.
    const page = await fetch('./', { cache: 'no-cache' });
    if (!page.ok || !(await page.clone().text()).includes('?v=' + version)) {
      throw new Error('the server has another build than ' + version);
    }
    await cache.put('./', page);
    // The versioned files are the same at an address whatever the HTTP cache holds.
    await cache.addAll(files);
    // A page that has started holds all it needs, so the new build need not wait for it to close.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(prefix) && name !== cacheName) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

async function fromServerElseCache(request) {
  let answer = null;
  try {
    answer = await fetch(request.url, { cache: 'no-cache' });
    if (answer.ok) {
      return answer;
    }
  } catch (error) {
    // The server is gone: this build's copy.
  }
  const copy = await caches.match('./', { cacheName });
  return copy || answer || Response.error();
}

async function fromCacheElseServer(request) {
  return (await caches.match(request, { cacheName })) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') {
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.mode === 'navigate' && pages.includes(url.href)) {
    event.respondWith(fromServerElseCache(request));
  } else {
    event.respondWith(fromCacheElseServer(request));
  }
});

// The site's service worker: it caches the whole site when it installs and serves the files from
// that cache from then on, so the page loads with the server gone. The page itself is asked of the
// server first, because it names the build the server has now: every other file is asked for with
// its build's version in the address, so the first load after a new build runs the new build's
// files, and one build's page never runs another build's script or wasm.
'use strict';

const version = '@SITE_VERSION@';
// Every file of the site: its address, and the SHA-256 of its bytes. './' is the page.
const files = [
  @SITE_FILES@];
const scope = self.registration.scope;
const pages = [new URL('./', scope).href, new URL('index.html', scope).href];
// One cache per build and per site: another site on the same origin keeps its own.
const prefix = 'sunmirrors ' + scope + ' ';
const cacheName = prefix + version;

function hex(digest) {
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file as this build made it, or an error: a server halfway through copying a new build in
// gives some files of each, and the cache must not keep such a mix.
async function fetchBuilt(address, digest) {
  // The page past the HTTP cache, whose copy may be an older build's; a versioned address is
  // this build's file in any cache.
  const answer = await fetch(address, address === './' ? { cache: 'no-cache' } : {});
  const bytes = await answer.clone().arrayBuffer();
  if (!answer.ok || hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) {
    throw new Error('the server has another ' + address + ' than build ' + version);
  }
  return answer;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const answers = await Promise.all(files.map((file) => fetchBuilt(file[0], file[1])));
    try {
      const cache = await caches.open(cacheName);
      await Promise.all(answers.map((answer, at) => cache.put(files[at][0], answer)));
    } catch (error) {
      await caches.delete(cacheName);  // half a cache, as when the disk is full
      throw error;
    }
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

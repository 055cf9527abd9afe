// Countersteer's service worker: after the first visit the game starts from its cache, offline
// too, and from the home screen.
//
// BUILD_ID below is written by the build: when it copies web/ to build/web it replaces the
// placeholder (BUILD_ID between two at-signs) in this file and in index.html with the content
// hash of build-id.txt. A new build therefore means a new sw.js, which the browser installs
// beside the old one into a cache of its own; when it takes over it deletes the older caches. A copy
// that was not substituted (web/ served as it is) fetches from the network first instead, so it
// never serves stale files while the game is being worked on.
'use strict';

const BUILD_ID = '@BUILD_ID@';
const RELEASED = BUILD_ID.charAt(0) !== '@';
const CACHE_PREFIX = 'countersteer-';
const CACHE = CACHE_PREFIX + (RELEASED ? BUILD_ID : 'dev');

// Without them the game does not start; the .gz is cached, or the plain file where there is none.
const REQUIRED = ['index.html', 'loader.js', 'countersteer.js'];
const GAME_FILES = ['countersteer.wasm', 'countersteer.data'];
// Nice to have offline: a missing icon must not stop the install.
const OPTIONAL = ['manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png'];

const scope = new URL(self.registration.scope);
const keyOf = (name) => new URL(name, scope).href;
const CACHED = new Set(
  [...REQUIRED, ...OPTIONAL, ...GAME_FILES, ...GAME_FILES.map((name) => name + '.gz')].map(keyOf)
);
const PAGE = keyOf('index.html');

// Past any HTTP cache on the way: the files must be this build's.
function fetchFresh(name) {
  const url = keyOf(name) + (RELEASED ? '?v=' + encodeURIComponent(BUILD_ID) : '');
  return fetch(new Request(url, { cache: 'no-cache' }));
}

async function store(cache, name) {
  const response = await fetchFresh(name);
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  await cache.put(keyOf(name), response);
}

async function storeGameFile(cache, name) {
  // The page only uses the .gz where it can decompress it.
  if (typeof DecompressionStream === 'function') {
    try {
      const response = await fetchFresh(name + '.gz');
      if (response.ok) {
        await cache.put(keyOf(name + '.gz'), response);
        return;
      }
    } catch (e) {
      // fall back to the plain file
    }
  }
  await store(cache, name);
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) =>
      Promise.all([
        ...REQUIRED.map((name) => store(cache, name)),
        ...GAME_FILES.map((name) => storeGameFile(cache, name)),
        ...OPTIONAL.map((name) => store(cache, name).catch(() => {})),
      ])
    )
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith(CACHE_PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim())
  );
});

// A page that holds all of the old build's files in memory lets a waiting new build take over.
self.addEventListener('message', (event) => {
  if (event.data && event.data.countersteer === 'take-over') self.skipWaiting();
});

async function cacheFirst(key, request) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(key);
  return hit || fetch(request);
}

async function networkFirst(key, request) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(key, response.clone());
    return response;
  } catch (e) {
    const hit = await cache.match(key);
    if (hit) return hit;
    throw e;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // Cached by path: the page's query string holds the game's arguments, the files' the build id.
  let key = url.origin + url.pathname;
  if (key === scope.href) key = PAGE; // start_url "."
  if (!CACHED.has(key)) return;
  event.respondWith(RELEASED ? cacheFirst(key, request) : networkFirst(key, request));
});

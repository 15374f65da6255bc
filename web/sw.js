// The page's service worker: after one visit the page and all three programs run without the
// network. The build writes the version (a hash of every file of the page's folder) and the
// list of those files into this script, so a new build is a new worker: it keeps a whole copy
// of its own files under its own name, and the copy of the build before is dropped once it
// has taken over. Pages come from the network while there is one; a page that came from the
// copy takes all its files from that same copy, so a page never mixes two builds.
"use strict";

var VERSION = "@VERSION@";
var FILES = "@FILES@".split(" ");
var PREFIX = "retro-page-";
var CACHE = PREFIX + VERSION;

// The pages (by client id) that came from the copy.
var fromCopy = new Set();

self.addEventListener("install", function (event) {
  event.waitUntil(
    caches
      .open(CACHE)
      .then(function (cache) {
        // Past the browser's HTTP cache, which may still hold files of the build before.
        return cache.addAll(
          FILES.map(function (file) {
            return new Request(file, { cache: "no-cache" });
          }),
        );
      })
      .then(function () {
        return self.skipWaiting();
      }),
  );
});

self.addEventListener("activate", function (event) {
  event.waitUntil(
    caches
      .keys()
      .then(function (names) {
        return Promise.all(
          names
            .filter(function (name) {
              return name.indexOf(PREFIX) === 0 && name !== CACHE;
            })
            .map(function (name) {
              return caches.delete(name);
            }),
        );
      })
      .then(function () {
        return self.clients.claim();
      }),
  );
});

// The copy's answer: the page itself whatever its query (?program=...) or however its
// folder is named.
function kept(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request.mode === "navigate" ? "index.html" : request);
  });
}

function orError(response) {
  return response || Response.error();
}

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(
      fetch(request).catch(function () {
        fromCopy.add(event.resultingClientId);
        return kept(request).then(orError);
      }),
    );
  } else if (fromCopy.has(event.clientId)) {
    event.respondWith(
      kept(request).then(function (response) {
        return response || fetch(request);
      }),
    );
  } else {
    event.respondWith(
      fetch(request).catch(function () {
        return kept(request).then(orError);
      }),
    );
  }
});

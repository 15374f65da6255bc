// The page's service worker: after one visit the page and all three programs run without the
// network. It keeps every file of the page's folder (files.json lists them) and answers from
// the network while there is one, keeping what it fetched, and from what it kept when there is
// none.
"use strict";

var CACHE = "retro-page";

self.addEventListener("install", function (event) {
  event.waitUntil(
    fetch("files.json")
      .then(function (response) {
        return response.json();
      })
      .then(function (files) {
        return caches.open(CACHE).then(function (cache) {
          return cache.addAll(files);
        });
      })
      .then(function () {
        return self.skipWaiting();
      }),
  );
});

self.addEventListener("activate", function (event) {
  event.waitUntil(self.clients.claim());
});

// The page itself, whatever its query (?program=...) or however its folder is named.
function kept(request) {
  if (request.mode !== "navigate") return caches.match(request);
  return caches.match("index.html");
}

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then(function (response) {
        if (response.ok && request.mode !== "navigate") {
          var copy = response.clone();
          caches.open(CACHE).then(function (cache) {
            cache.put(request, copy);
          });
        }
        return response;
      })
      .catch(function () {
        return kept(request).then(function (response) {
          return response || Response.error();
        });
      }),
  );
});

// Replay and recording in the page. A script comes from ?replay=URL (this site only), from the
// link itself (#script=, the script's UTF-8 bytes in base64url), or from a .script file dropped
// on the page or opened from the toolbar; the program plays it from its start at the speed it
// was recorded, and its `shot` and `sound` lines become files to download. The Record button
// restarts the program and records what the user does, as RETRO_RECORD does on the desktop; the
// Screenshot button saves what the screen shows and, while recording, puts the shot in the
// recording. The program's host (host/web/web_host.js) does the playing and the recording;
// this file only carries scripts and files between it and the user.
"use strict";

var RetroReplay = (function () {
  var PROGRAMS = ["curvex", "skyrook", "shapeloom"];
  // The most script a #script= link carries, in bytes (the link is about a third longer).
  var LINK_LIMIT = 8192;
  // A file larger than this is not taken for a script.
  var FILE_LIMIT = 16 * 1024 * 1024;
  // Where a dropped or opened script waits for the page that restarts the program to play it.
  var HANDOVER = "retro-replay";

  var $ = function (id) {
    return document.getElementById(id);
  };
  var program = null;
  var ended = false; // the program has ended: its host takes no more requests
  var recording = null; // { started: Date, text: "" } while the program is recorded
  var stopping = false;
  var lastScript = null; // { name, text }: the script the link button gives
  var shotNames = {};

  // A line for the user: the toolbar's status while a program runs, the chooser's note else.
  function say(text, problem) {
    var line = $("run").hidden ? $("chooser-note") : $("status");
    line.textContent = text;
    line.classList.toggle("problem", !!problem);
    line.hidden = false;
  }

  function host() {
    return window.Module && Module.retroHost;
  }

  // Whether the program still runs, so that the host can be asked for something.
  function running() {
    return !!(host() && host().canvas && !ended);
  }

  // Local time as the desktop names its files: 2027-01-02-114500.
  function stamp(date) {
    var two = function (n) {
      return String(n).padStart(2, "0");
    };
    return (
      date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate()) + "-" +
      two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds())
    );
  }

  function download(name, blob) {
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    // Revoked later: the browser may still be reading it.
    setTimeout(function () {
      URL.revokeObjectURL(a.href);
    }, 60000);
  }

  // An RGBA picture as a PNG file. The canvas keeps every pixel of an opaque picture as it is.
  function png(image) {
    var canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.getContext("2d").putImageData(image, 0, 0);
    return new Promise(function (resolve, reject) {
      canvas.toBlob(function (blob) {
        if (blob) resolve(blob);
        else reject(new Error("the browser could not make the PNG"));
      }, "image/png");
    });
  }

  // base64url of bytes, without padding, and back (null for text that is not base64url).
  function toBase64url(bytes) {
    var s = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  function fromBase64url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    var s = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // UTF-8 bytes as text, or null when they are not UTF-8.
  function utf8(bytes) {
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch (e) {
      return null;
    }
  }

  // The program a recording names in its first line ("# skyrook, recorded ..."), or null.
  function programOf(text) {
    var m = /^\uFEFF?#\s*(\w+)/.exec(text);
    return m && PROGRAMS.indexOf(m[1]) >= 0 ? m[1] : null;
  }

  // This page for `name` without a script; `hash` ("#record") may follow.
  function pageUrl(name, hash) {
    return location.pathname + "?program=" + encodeURIComponent(name) + (hash || "");
  }

  // Starts `name` afresh from this page's address (a page load: the program's start).
  function restart(name, hash) {
    history.replaceState(null, "", pageUrl(name, hash));
    location.reload();
  }

  // The script a link or a URL asks to replay, as { name, text }, or a reason it cannot be had.
  function linkScript() {
    var m = /^#script=(.*)$/.exec(location.hash);
    if (!m) return null;
    var bytes = fromBase64url(m[1]);
    var text = bytes && utf8(bytes);
    if (text === null)
      return {
        problem: "Not replayed: the link's script is damaged (it is not base64url of UTF-8 text).",
      };
    return { name: "the link's script", text: text };
  }

  function urlScript(value) {
    var url;
    try {
      url = new URL(value, location.href);
    } catch (e) {
      return Promise.resolve({
        problem: "Not replayed: \u201c" + value + "\u201d is not an address.",
      });
    }
    if (url.origin !== location.origin)
      return Promise.resolve({
        problem:
          "Not replayed: " + url.href + " is not on this site; the page replays scripts from " +
          location.origin + " only.",
      });
    var name = decodeURIComponent(url.pathname.split("/").pop() || url.href);
    // mode "same-origin" also refuses a redirect to another site.
    return fetch(url.href, { mode: "same-origin", credentials: "same-origin" })
      .then(function (response) {
        if (!response.ok)
          throw new Error(response.status + (response.statusText ? " " + response.statusText : ""));
        return response.arrayBuffer();
      })
      .then(function (buffer) {
        if (buffer.byteLength > FILE_LIMIT) throw new Error("it is larger than a script can be");
        var text = utf8(new Uint8Array(buffer));
        if (text === null) throw new Error("it is not UTF-8 text");
        return { name: name, text: text };
      })
      .catch(function (err) {
        return { problem: "Not replayed: could not fetch " + url.href + ": " + err.message + "." };
      });
  }

  // A script handed over by the page before this one (a dropped or opened file).
  function handedOver(name) {
    try {
      var value = sessionStorage.getItem(HANDOVER);
      sessionStorage.removeItem(HANDOVER);
      var script = value && JSON.parse(value);
      return script && script.program === name ? { name: script.name, text: script.text } : null;
    } catch (e) {
      return null;
    }
  }

  // The script this page load plays, or null; a reason it cannot, as { problem }.
  function requestedScript(name) {
    var handed = handedOver(name);
    if (handed) return Promise.resolve(handed);
    var replay = new URLSearchParams(location.search).get("replay");
    if (replay !== null) return urlScript(replay);
    return Promise.resolve(linkScript());
  }

  // Recording ---------------------------------------------------------------------------------

  function showControls() {
    var record = $("record");
    record.textContent = recording ? "Stop recording" : "Record";
    record.setAttribute("aria-pressed", recording ? "true" : "false");
    record.disabled = stopping;
    $("copy-link").disabled = !lastScript;
  }

  // The recording as RETRO_RECORD writes it: a comment naming the program, the time and the
  // file, then the lines.
  function recordingText() {
    var when = stamp(recording.started).replace(/-(\d\d)(\d\d)(\d\d)$/, " $1:$2:$3");
    var head =
      "# " + program + ", recorded in the page " + when + "; play it with RETRO_PLAYBACK=" +
      recordingName();
    return head + "\n" + recording.text;
  }

  function recordingName() {
    return program + "-" + stamp(recording.started) + ".script";
  }

  // The host has written the last line: the recording becomes a file.
  function recordingStopped() {
    if (!recording) return;
    var name = recordingName(),
      text = recordingText();
    recording = null;
    stopping = false;
    lastScript = { name: name, text: text };
    download(name, new Blob([text], { type: "text/plain" }));
    say("Recording saved as " + name + ".");
    showControls();
  }

  function toggleRecording() {
    if (!recording) return restart(program, "#record");
    if (!running()) return recordingStopped(); // the program has ended: all is written
    stopping = true;
    showControls();
    host().stopRecording();
    $("screen").focus();
  }

  // Screenshots -------------------------------------------------------------------------------

  // A name not yet given in this page: a second shot in the same second gets "-2".
  function shotName() {
    var stem = program + "-" + stamp(new Date()),
      name = stem + ".png";
    for (var n = 2; shotNames[name]; n++) name = stem + "-" + n + ".png";
    shotNames[name] = true;
    return name;
  }

  function saveShot(name, image) {
    png(image).then(
      function (blob) {
        download(name, blob);
        say("Screenshot saved as " + name + (recording ? " and in the recording." : "."));
      },
      function (err) {
        say("No screenshot: " + err.message + ".", true);
      },
    );
  }

  function screenshot() {
    var h = host();
    if (!h || !h.frames) return say("No screenshot: nothing is shown yet.", true);
    if (running()) h.requestShot(shotName());
    else {
      // The program has ended: the canvas holds its last screen.
      var c = h.client,
        image = h.canvas.getContext("2d").getImageData(c.x, c.y, c.width, c.height);
      saveShot(shotName(), image);
    }
    $("screen").focus();
  }

  // Links -------------------------------------------------------------------------------------

  function copyLink() {
    if (!lastScript) return;
    var bytes = new TextEncoder().encode(lastScript.text);
    var box = $("link");
    if (bytes.length > LINK_LIMIT) {
      box.hidden = true;
      return say(
        "No link: the script is " + Math.ceil(bytes.length / 1024) + " KB, and a link holds " +
          LINK_LIMIT / 1024 + " KB of script. Share the file " + lastScript.name + " instead.",
        true,
      );
    }
    var link = location.origin + pageUrl(program, "#script=" + toBase64url(bytes));
    box.value = link;
    box.hidden = false;
    box.select();
    var copied = navigator.clipboard
      ? navigator.clipboard.writeText(link)
      : Promise.reject(new Error("no clipboard"));
    copied.then(
      function () {
        say("Link copied: it replays " + lastScript.name + ".");
      },
      function () {
        say("Copy the link from the box: it replays " + lastScript.name + ".");
      },
    );
  }

  // Dropped and opened files ------------------------------------------------------------------

  function openFile(file) {
    if (!/\.script$/i.test(file.name))
      return say("Not replayed: " + file.name + " is not a .script file.", true);
    if (file.size > FILE_LIMIT)
      return say("Not replayed: " + file.name + " is larger than a script can be.", true);
    file.arrayBuffer().then(
      function (buffer) {
        var text = utf8(new Uint8Array(buffer));
        if (text === null) return say("Not replayed: " + file.name + " is not UTF-8 text.", true);
        var target = programOf(text) || program;
        if (!target)
          return say(
            "Not replayed: " + file.name + " does not say which program it is for; open the " +
              "program first, then drop the script on it.",
            true,
          );
        try {
          sessionStorage.setItem(
            HANDOVER,
            JSON.stringify({ program: target, name: file.name, text: text }),
          );
        } catch (e) {
          var why = " for the restart (" + e.message + ").";
          return say("Not replayed: the browser would not keep " + file.name + why, true);
        }
        restart(target);
      },
      function (err) {
        say("Not replayed: " + file.name + " could not be read (" + err.message + ").", true);
      },
    );
  }

  function listenForFiles() {
    document.addEventListener("dragover", function (e) {
      if (e.dataTransfer && Array.from(e.dataTransfer.types).indexOf("Files") >= 0) {
        e.preventDefault();
        e.dataTransfer.dropEffect = "copy";
      }
    });
    document.addEventListener("drop", function (e) {
      if (!e.dataTransfer || !e.dataTransfer.files.length) return;
      e.preventDefault();
      openFile(e.dataTransfer.files[0]);
    });
  }

  // Replay ------------------------------------------------------------------------------------

  function offer(name, blob) {
    var list = $("replay-files");
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    list.appendChild(a);
    list.hidden = false;
  }

  function offerShot(name, image) {
    png(image).then(
      function (blob) {
        offer(name, blob);
      },
      function (err) {
        say("The replay's " + name + " was not made: " + err.message + ".", true);
      },
    );
  }

  // The replay has played its last line, or the program ended first (`unplayed` says what it
  // never reached).
  function replayEnded(unplayed, outputMissing) {
    if (!unplayed) say("Replay finished");
    else if (!outputMissing) say("Replay finished (" + unplayed + ").");
    else say("Replay stopped: " + unplayed + ".", true);
  }

  // Called by the page before the program loads: what this page load plays or records, and the
  // page's side of it. Resolves when the program may start.
  function prepare(name, module) {
    program = name;
    var page = module.retroPage;
    page.recorded = function (text) {
      if (recording) recording.text += text;
    };
    page.recordingStopped = recordingStopped;
    page.saveShot = saveShot;
    page.offerShot = offerShot;
    page.offerSound = function (name, bytes) {
      offer(name, new Blob([bytes], { type: "audio/wav" }));
    };
    page.replayEnded = replayEnded;
    page.replayProblem = function (text) {
      say("Not replayed: " + text + ".", true);
    };
    var onExit = module.onExit,
      onAbort = module.onAbort;
    module.onExit = function (code) {
      ended = true;
      recordingStopped(); // all it recorded is written by now
      onExit(code);
    };
    module.onAbort = function (what) {
      ended = true;
      recordingStopped();
      onAbort(what);
    };
    $("record").addEventListener("click", toggleRecording);
    $("screenshot").addEventListener("click", screenshot);
    $("copy-link").addEventListener("click", copyLink);
    $("open-script").addEventListener("click", function () {
      $("script-file").click();
    });
    $("script-file").addEventListener("change", function () {
      var file = $("script-file").files[0];
      $("script-file").value = "";
      if (file) openFile(file);
    });
    window.addEventListener("beforeunload", function (e) {
      if (!recording || !recording.text) return;
      e.preventDefault(); // the recording would be lost: the browser asks first
      e.returnValue = "";
    });

    if (location.hash === "#record") {
      history.replaceState(null, "", pageUrl(name));
      recording = { started: new Date(), text: "" };
      module.retroRecord = true;
      showControls();
      say("Recording " + name + " from its start: press Stop recording to save it.");
      return Promise.resolve();
    }
    showControls();
    return requestedScript(name).then(function (script) {
      if (!script) return;
      if (script.problem) return say(script.problem, true);
      lastScript = script;
      module.retroReplay = script;
      showControls();
      say("Replaying " + script.name + ": keys and clicks are ignored until it ends.");
    });
  }

  listenForFiles();
  return { prepare: prepare };
})();

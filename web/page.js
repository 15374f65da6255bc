// The page: offers the three programs, starts the one that ?program= names, keeps its canvas at
// a crisp size, and tells the user in one line what went wrong or that the program has ended.
"use strict";

(function () {
  var PROGRAMS = ["curvex", "skyrook", "shapeloom"];

  var $ = function (id) {
    return document.getElementById(id);
  };
  var screen = $("screen"),
    stage = $("stage");
  var name = new URLSearchParams(location.search).get("program");
  var started = false,
    ended = false;
  var frame = { width: screen.width, height: screen.height, aspect: 1 };
  var lastError = "";

  // Where a frame of frame_w x frame_h goes in an area of out_w x out_h device pixels: the same
  // rules as the desktop window. Square pixels at a whole multiple (1:1 at least); other pixels
  // at their true shape, taking a whole number of rows per frame row when that comes within
  // 10 % of the height.
  function pictureSize(outW, outH, frameW, frameH, aspect) {
    if (Math.abs(aspect - 1) < 1e-6 || !(aspect > 0)) {
      var k = Math.max(1, Math.min(Math.floor(outW / frameW), Math.floor(outH / frameH)));
      return { width: frameW * k, height: frameH * k };
    }
    var shownH = frameH * aspect;
    var scale = Math.min(outW / frameW, outH / shownH);
    var w = Math.max(1, Math.round(frameW * scale)),
      h = Math.max(1, Math.round(shownH * scale));
    var rows = Math.floor(h / frameH);
    if (rows >= 1 && rows * frameH >= 0.9 * h) {
      h = rows * frameH;
      w = Math.max(1, Math.round((h * frameW) / shownH));
    }
    return { width: w, height: h };
  }

  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === stage;
    var top = stage.getBoundingClientRect().top;
    var outW = full ? window.innerWidth : stage.clientWidth;
    var outH = full ? window.innerHeight : Math.max(200, window.innerHeight - top - 16);
    var p = pictureSize(
      Math.floor(outW * ratio),
      Math.floor(outH * ratio),
      frame.width,
      frame.height,
      frame.aspect,
    );
    screen.style.width = p.width / ratio + "px";
    screen.style.height = p.height / ratio + "px";
    // Whole multiples show every pixel alike; at other sizes nearest-neighbour still keeps the
    // edges hard, and rows alike where the height is a whole multiple.
    screen.style.imageRendering = "pixelated";
  }

  // A line for the user over the stage, in place of the canvas when the program cannot run.
  function tell(text, options) {
    options = options || {};
    $("message-text").textContent = text;
    $("message-actions").hidden = !options.restart;
    $("message").hidden = false;
    if (options.hideScreen) screen.hidden = true;
    if (options.restart) $("restart").focus();
  }

  function fail(text) {
    ended = true;
    tell(text, { hideScreen: !started, restart: true });
  }

  // Emscripten's words for an abort, as a reason a user can read.
  function reason(what) {
    var text = String(what).replace(/^RuntimeError: /, "");
    if (/fetching of the wasm failed|failed to load wasm/.test(text))
      return "the file could not be fetched";
    text = text.replace(/^Aborted\((.*)\)(\. Build with .*)?$/, "$1");
    return text;
  }

  function status(text) {
    $("status").textContent = text;
  }

  function showChooser(note) {
    $("chooser").hidden = false;
    $("run").hidden = true;
    if (note) {
      $("chooser-note").textContent = note;
      $("chooser-note").hidden = false;
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function (err) {
        status("Fullscreen is not available here (" + err.message + ").");
      });
    }
    screen.focus();
  }

  // The mute button's state lasts for the tab, through "Start again" (which reloads the page).
  function savedMuted() {
    try {
      return sessionStorage.getItem("muted") === "1";
    } catch (e) {
      return false; // storage refused: every start has sound
    }
  }

  function showMuted(muted) {
    var button = $("mute");
    button.setAttribute("aria-pressed", muted ? "true" : "false");
    button.textContent = muted ? "Sound: off" : "Sound: on";
  }

  function setMuted(muted) {
    showMuted(muted);
    try {
      sessionStorage.setItem("muted", muted ? "1" : "0");
    } catch (e) {
      // storage refused: the choice holds until the page is left
    }
    var host = window.Module && Module.retroHost;
    if (host) {
      host.setMuted(muted);
      host.startAudio();
    }
  }

  function run(program) {
    $("chooser").hidden = true;
    $("run").hidden = false;
    $("name").textContent = program;
    document.title = program;
    document.querySelectorAll("nav a").forEach(function (a) {
      if (a.dataset.program === program) a.setAttribute("aria-current", "page");
    });
    $("keys").appendChild($("keys-" + program).content.cloneNode(true));
    frame.aspect = program === "shapeloom" ? 1 : 1.3714;
    showMuted(savedMuted());
    fit();
    window.addEventListener("resize", fit);
    document.addEventListener("fullscreenchange", fit);
    $("fullscreen").addEventListener("click", toggleFullscreen);
    $("mute").addEventListener("click", function () {
      setMuted($("mute").getAttribute("aria-pressed") !== "true");
    });
    $("restart").addEventListener("click", function () {
      location.reload();
    });

    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      fail("This browser cannot run WebAssembly, which " + program + " needs.");
      return;
    }

    var script = "bin/" + program + ".js";
    window.Module = {
      thisProgram: program,
      print: function (text) {
        console.log(text);
      },
      printErr: function (text) {
        lastError = text;
        console.warn(text);
      },
      retroPage: {
        frame: function (width, height, aspect) {
          frame = { width: width, height: height, aspect: aspect };
          fit();
        },
        status: status,
        fullscreen: toggleFullscreen,
        title: function (title) {
          document.title = title === program ? program : program + " \u2013 " + title;
        },
      },
      onRuntimeInitialized: function () {
        started = true;
        if (savedMuted()) Module.retroHost.setMuted(true);
        screen.focus();
      },
      onExit: function (code) {
        if (ended) return;
        ended = true;
        var why = code === 0 ? "" : " with status " + code + (lastError ? ": " + lastError : "");
        tell(program + " has ended" + why + ".", { restart: true });
      },
      onAbort: function (what) {
        if (!started)
          fail("Could not load " + program + " (bin/" + program + ".wasm): " + reason(what) + ".");
        else fail(program + " stopped with an error: " + reason(what) + ".");
      },
    };
    var element = document.createElement("script");
    element.src = script;
    element.onerror = function () {
      fail("Could not load " + script + ". Build the web version with scripts/web --build.");
    };
    document.body.appendChild(element);
    screen.focus();
  }

  window.addEventListener("error", function (e) {
    if (name && !ended) fail("The page stopped with an error: " + e.message);
  });

  if (!name) showChooser();
  else if (PROGRAMS.indexOf(name) < 0)
    showChooser("There is no program named \u201c" + name + "\u201d here. Choose one of these.");
  else run(name);
})();

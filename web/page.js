// The page: offers the three programs, starts the one that ?program= names, keeps its canvas at
// a crisp size, and tells the user in one line what went wrong or that the program has ended.
"use strict";

(function () {
  var PROGRAMS = ["curvex", "skyrook", "shapeloom"];

  var $ = function (id) {
    return document.getElementById(id);
  };
  var screen = $("screen"),
    picture = $("picture"),
    stage = $("stage"),
    play = $("play"),
    text = $("text");
  var name = new URLSearchParams(location.search).get("program");
  var started = false,
    ended = false;
  var frame = { width: screen.width, height: screen.height, aspect: 1 };
  var lastError = "";
  // The last input came from a finger: curvex then takes its keys from the device's keyboard.
  var byFinger = false;

  // On-screen keys by data-key, as KeyboardEvent.code names them; other keys are characters.
  var KEY_CODES = {
    Left: "ArrowLeft",
    Right: "ArrowRight",
    Up: "ArrowUp",
    Down: "ArrowDown",
    Ctrl: "ControlLeft",
    Esc: "Escape",
    Enter: "Enter",
    Backspace: "Backspace",
  };

  function host() {
    return window.Module && Module.retroHost;
  }

  // A screen with a finger for a pointer (or one that has been touched): on-screen keys.
  function touchScreen() {
    document.documentElement.classList.add("touch");
    ["pad-left", "pad-right"].forEach(function (id) {
      $(id).hidden = !$(id).childElementCount;
    });
  }

  // Room under the stage that on-screen keys below it take.
  function padsBelow() {
    var bottom = stage.getBoundingClientRect().top + 1,
      below = 0;
    ["pad-left", "pad-right"].forEach(function (id) {
      var r = $(id).getBoundingClientRect();
      if (!$(id).hidden && r.top > bottom) below = Math.max(below, r.height + 8);
    });
    return below;
  }

  // The picture as big as the stage allows, by the host's own rules, in device pixels (the
  // browser lays a box on whole device pixels); canvas#screen under it at the same place and
  // size.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var full = document.fullscreenElement === play;
    var top = stage.getBoundingClientRect().top;
    var outW = stage.clientWidth;
    var outH = full
      ? window.innerHeight - padsBelow()
      : Math.max(150, window.innerHeight - top - padsBelow() - 12);
    var h = host(),
      p = h && h.place(Math.floor(outW * ratio), Math.floor(outH * ratio), ratio);
    if (!p) {
      // Not yet started, or ended: the frame's shape at the stage's width.
      var w = Math.min(outW, frame.width);
      p = { width: w * ratio, height: w * ratio * (frame.height * frame.aspect) / frame.width };
    } else {
      h.setPicture(p.width, p.height);
      // The picture covers the canvas, which still takes the pointer: the browser need not
      // draw it as well.
      screen.classList.add("covered");
    }
    screen.style.width = p.width / ratio + "px";
    screen.style.height = p.height / ratio + "px";
  }

  // Keys go to the program again: to the text field when a finger typed on curvex.
  function focusProgram() {
    if (ended) return;
    if (byFinger && !text.hidden) text.focus({ preventScroll: true });
    else screen.focus({ preventScroll: true });
  }

  // The pointer on the canvas: a finger on curvex brings up the device's keyboard.
  function pointed(e) {
    byFinger = e.pointerType === "touch";
    if (byFinger) touchScreen();
    focusProgram();
  }

  // On-screen key `button`: held while a finger (or the mouse) holds it, several at once.
  function padKey(button) {
    var key = button.dataset.key,
      code = KEY_CODES[key];
    var down = function (e) {
      e.preventDefault(); // the keyboard stays where it is
      var h = host();
      if (!h) return;
      button.setPointerCapture(e.pointerId);
      button.classList.add("held");
      if (code) h.keyDown(code, false, false);
      else h.typeText(key);
    };
    var up = function () {
      button.classList.remove("held");
      var h = host();
      if (h && code) h.keyUp(code);
    };
    button.addEventListener("pointerdown", down);
    button.addEventListener("pointerup", up);
    button.addEventListener("pointercancel", up);
    button.addEventListener("lostpointercapture", up);
    button.addEventListener("contextmenu", function (e) {
      e.preventDefault();
    });
    // From the keyboard (Enter or Space on the focused button): one press.
    button.addEventListener("click", function (e) {
      var h = host();
      if (e.detail !== 0 || !h) return;
      if (code) {
        h.keyDown(code, false, false);
        h.keyUp(code);
      } else h.typeText(key);
    });
  }

  function addPads(program) {
    var template = $("pad-" + program);
    if (!template) return;
    template.content.querySelectorAll(".pad-part").forEach(function (part) {
      var copy = part.cloneNode(true);
      $(part.dataset.side === "left" ? "pad-left" : "pad-right").appendChild(copy);
      copy.querySelectorAll("button[data-key]").forEach(padKey);
    });
    play.classList.add("pads-" + program);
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
    lockEscape();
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

  function canFullscreen() {
    return !!(document.fullscreenEnabled && play.requestFullscreen);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (canFullscreen()) {
      play.requestFullscreen().catch(function (err) {
        status("Fullscreen is not available here (" + err.message + ").");
      });
    } else status("This browser shows no page in fullscreen.");
    focusProgram();
  }

  // In fullscreen Esc is the program's where the browser lets a page have it (holding Esc
  // leaves fullscreen, as the browser says). Once the program has ended, Esc is the browser's
  // again: a short press leaves fullscreen.
  function lockEscape() {
    var keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.lock) return;
    if (document.fullscreenElement && !ended) keyboard.lock(["Escape"]).catch(function () {});
    else keyboard.unlock();
  }

  function fullscreenChanged() {
    lockEscape();
    fit();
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

  // Calls `then` once the page has been on screen: when the browser reports its first
  // contentful paint, which it does once that frame has been presented. A timer set from the
  // frame's own callback fires before that, while the frame may still be on its way. A browser
  // that reports no paints: after the first frame.
  function onScreen(then) {
    var types = (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes) || [];
    if (types.indexOf("paint") < 0) {
      requestAnimationFrame(function () {
        setTimeout(then, 0);
      });
      return;
    }
    var observer = new PerformanceObserver(function (list) {
      if (!list.getEntriesByName("first-contentful-paint").length) return;
      observer.disconnect();
      then();
    });
    observer.observe({ type: "paint", buffered: true });
  }

  // The service worker keeps a copy of the page and all three programs for offline use. Its
  // first copy is a download of every program: it waits until the program on this page has
  // started, so that over a slow link the program's own files do not share it.
  function keepCopy() {
    if ("serviceWorker" in navigator)
      navigator.serviceWorker.register("sw.js").catch(function (err) {
        console.warn("No offline copy of the page: " + err.message);
      });
  }

  function run(program) {
    $("chooser").hidden = true;
    $("run").hidden = false;
    $("name").textContent = program;
    document.title = program;
    // Each program its own app on a phone's home screen, with its own icon.
    $("manifest").href = program + ".webmanifest";
    $("icon").href = "icons/" + program + ".svg";
    $("touch-icon").href = "icons/" + program + "-180.png";
    document.querySelectorAll("nav a").forEach(function (a) {
      if (a.dataset.program === program) a.setAttribute("aria-current", "page");
    });
    $("keys").appendChild($("keys-" + program).content.cloneNode(true));
    // The first frame's shape, so that the page keeps its place while the program loads: the
    // DOS screen, or shapeloom's client area with its menu bar.
    frame =
      program === "shapeloom"
        ? { width: 692, height: 453, aspect: 1 }
        : { width: 640, height: 350, aspect: 1.3714 };
    text.hidden = program !== "curvex";
    addPads(program);
    if (window.matchMedia && matchMedia("(any-pointer: coarse)").matches) touchScreen();
    showMuted(savedMuted());
    fit();
    window.addEventListener("resize", fit);
    // The stage's width changes with the layout around it (its height follows the picture).
    var stageWidth = 0;
    if (window.ResizeObserver)
      new ResizeObserver(function () {
        if (stage.clientWidth === stageWidth) return;
        stageWidth = stage.clientWidth;
        requestAnimationFrame(fit);
      }).observe(stage);
    document.addEventListener("fullscreenchange", fullscreenChanged);
    $("fullscreen").hidden = !canFullscreen();
    $("fullscreen").addEventListener("click", toggleFullscreen);
    $("mute").addEventListener("click", function () {
      setMuted($("mute").getAttribute("aria-pressed") !== "true");
      focusProgram();
    });
    // A click or tap beside the canvas gives the keys back to the program.
    document.addEventListener("pointerup", function (e) {
      if (!e.target.closest("button, a, input, textarea, canvas, #keys")) {
        byFinger = false;
        focusProgram();
      }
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
        pointer: pointed,
        title: function (title) {
          document.title = title === program ? program : program + " \u2013 " + title;
        },
      },
      onRuntimeInitialized: function () {
        started = true;
        if (savedMuted()) Module.retroHost.setMuted(true);
        if (program === "curvex") Module.retroHost.listenText(text);
        focusProgram();
        keepCopy();
      },
      onExit: function (code) {
        if (ended) return;
        ended = true;
        lockEscape();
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
    // A replay or a recording is settled first: a script to fetch delays the start. The program
    // then loads once the page around it is on screen, so that its compilation does not hold
    // back the page's first paint.
    RetroReplay.prepare(program, Module).then(function () {
      onScreen(function () {
        document.body.appendChild(element);
      });
    });
    focusProgram();
  }

  window.addEventListener("error", function (e) {
    if (name && !ended) fail("The page stopped with an error: " + e.message);
  });

  if (location.protocol === "file:") {
    // A browser loads no WebAssembly from a file: the page must come from a server.
    $("chooser").hidden = true;
    $("run").hidden = true;
    $("file-note").hidden = false;
    return;
  }
  if (PROGRAMS.indexOf(name) >= 0) {
    run(name); // the copy once the program has started
    return;
  }
  showChooser(name && "There is no program named \u201c" + name + "\u201d here. Choose one of these.");
  keepCopy();
})();

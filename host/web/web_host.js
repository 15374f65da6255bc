// The browser side of the web host, bundled into each program's script ahead of the program.
// It queues the canvas's keyboard and mouse events for the program, wakes a program that waits,
// puts frames on the canvas and plays the speaker's tone timeline through Web Audio.
//
// The page may set Module.retroPage = {frame(width, height, aspect), status(text),
// fullscreen(), title(text)}: frame after a frame of a new size (and after the first), status
// for a line the user should read, fullscreen for Alt+Enter, title for the window title. Module.retroHost is this object; tests read
// its frame count, its tone log and what it scheduled on the audio clock.
var RetroHost = {
  KEY_DOWN: 1,
  KEY_UP: 2,
  TEXT: 3,
  MOVE: 4,
  MOUSE_DOWN: 5,
  MOUSE_UP: 6,

  // A wait's last stretch, in ms, is spent yielding to the browser through a message port
  // (which comes back at once) rather than on a timer, which fires a fraction of a ms late.
  FINAL_SLICE: 0.3,
  // Timers are set to fire this much before what is left, in ms, at most: it bounds the yields.
  MAX_LATENESS: 0.5,
  // Browsers make a timer set from deep in a chain of timer callbacks wait at least this long.
  NESTED_MIN: 4,

  // Amplitude of the square wave: the same share of full scale as the desktop's.
  AMPLITUDE: 6000 / 32768,
  // The sound runs this far behind the host clock, so every change is known before it sounds.
  LATENCY: 0.05,
  // The tone log keeps this many changes.
  LOG_LENGTH: 4096,

  canvas: null,
  context: null,
  startMs: 0,
  queue: [],
  wake: null,
  // The wait in progress: its number (a later wait or an input event ends its steps), its
  // deadline on performance.now() and the timer it set (when, for how long) until that fires.
  waitId: 0,
  until: -1,
  timerSetAt: 0,
  timerAsked: -1,
  timer: null,
  // The wait's timer came back before its time (Node.js's do when their loop's clock is
  // behind): the rest of that wait is yielded, not trusted to another timer.
  timerCameEarly: false,
  // How late timers fire, in ms: their 95th percentile so far, learnt as the page runs.
  lateness: 0.2,
  port: null,
  // The word Atomics.waitAsync sleeps on: only a cross-origin isolated page has one.
  cell: null,
  held: new Set(),
  swallowEnter: false,
  frames: 0,
  // The program waits for input with nothing left to show: all it drew is on the canvas.
  waitingForInput: false,
  firstFrameMs: null,
  width: 0,
  height: 0,
  client: { x: 0, y: 0, width: 0, height: 0 },
  toneLog: [],
  scheduled: [],
  audio: null,
  audioOffset: null,
  muted: false,

  page: function () {
    return Module["retroPage"] || {};
  },

  open: function (startMs, width, height, aspect) {
    var canvas = document.getElementById("screen");
    if (!canvas || !canvas.getContext) return 0;
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    if (!this.context) return 0;
    this.startMs = startMs;
    canvas.width = this.width = width;
    canvas.height = this.height = height;
    this.aspect = aspect;
    this.listen(canvas);
    return 1;
  },

  hostTime: function (ms) {
    return (ms - this.startMs) * 1000;
  },

  push: function (event) {
    event.time = performance.now();
    this.queue.push(event);
    if (this.wake) this.endWait();
  },

  takeEvent: function (out) {
    var e = this.queue.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e.type;
    HEAP32[(out + 4) >> 2] = e.repeat ? 1 : 0;
    HEAP32[(out + 8) >> 2] = e.codepoint || 0;
    HEAP32[(out + 12) >> 2] = e.button || 0;
    HEAP32[(out + 16) >> 2] = e.x || 0;
    HEAP32[(out + 20) >> 2] = e.y || 0;
    HEAPF64[(out + 24) >> 3] = e.time;
    stringToUTF8(e.code || "", out + 32, 32);
    return 1;
  },

  // Resolves when an input event is queued or performance.now() reaches `untilMs` (negative:
  // no deadline, and nothing runs until an event). A deadline is kept to the clock's step
  // without spinning through the wait: a timer set to fire early by the lateness timers have
  // shown, then yields for what is left. In a cross-origin isolated page the timer takes
  // fractions of a ms (Atomics.waitAsync); elsewhere setTimeout takes whole ms, and where no
  // whole number ends near the deadline the wait ends a little late rather than spin.
  block: function (untilMs) {
    var self = this;
    if (this.queue.length) return Promise.resolve();
    return new Promise(function (resolve) {
      self.wake = resolve;
      self.waitingForInput = untilMs < 0;
      self.until = untilMs;
      self.timerCameEarly = false;
      var id = ++self.waitId;
      if (untilMs < 0) return;
      self.makeTimers();
      self.approach(id);
    });
  },

  // The message port a wait yields through and, in a cross-origin isolated page, the word
  // Atomics.waitAsync sleeps on.
  makeTimers: function () {
    if (this.port) return;
    var self = this,
      channel = new MessageChannel();
    channel.port1.onmessage = function (e) {
      self.approach(e.data);
    };
    this.port = channel.port2;
    if (globalThis.crossOriginIsolated && typeof Atomics.waitAsync === "function")
      this.cell = new Int32Array(new SharedArrayBuffer(4));
  },

  endWait: function () {
    var wake = this.wake;
    this.wake = null;
    this.waitingForInput = false;
    this.waitId++; // the steps still under way see it and stop
    this.timerAsked = -1;
    clearTimeout(this.timer);
    if (this.cell) Atomics.notify(this.cell, 0);
    wake();
  },

  // One step of wait `id` towards its deadline.
  approach: function (id) {
    if (id !== this.waitId || !this.wake) return; // it has ended
    var now = performance.now();
    if (this.timerAsked >= 0) {
      var late = now - this.timerSetAt - this.timerAsked;
      this.learnLateness(late);
      if (late < 0) this.timerCameEarly = true;
      this.timerAsked = -1;
    }
    var left = this.until - now;
    if (left <= 0) return this.endWait();
    if (this.timerCameEarly) return this.port.postMessage(id);
    var self = this,
      fired = function () {
        self.approach(id);
      },
      early = left - this.lateness; // the delay that fires just before the deadline
    if (this.cell && early > 0 && left > this.FINAL_SLICE) {
      this.timerSetAt = now;
      this.timerAsked = early;
      var sleep = Atomics.waitAsync(this.cell, 0, 0, early);
      if (sleep.async) sleep.value.then(fired);
      else this.port.postMessage(id);
      return;
    }
    // Browsers make a short timer set from deep in a chain of timer callbacks wait 4 ms, so only
    // longer ones are set to fire early, and only they teach the lateness.
    var ms = Math.floor(early);
    if (!this.cell && ms >= this.NESTED_MIN && left - ms - this.lateness <= this.FINAL_SLICE) {
      this.timerSetAt = now;
      this.timerAsked = ms;
      this.timer = setTimeout(fired, ms);
      return;
    }
    if (this.cell || left <= this.FINAL_SLICE + this.lateness) return this.port.postMessage(id);
    // (Less a microsecond: a deadline a whole number of ms away reads as a hair more.)
    ms = Math.ceil(left - 1e-3);
    this.timerSetAt = now;
    this.timerAsked = ms >= this.NESTED_MIN ? ms : -1;
    this.timer = setTimeout(fired, ms);
  },

  // Moves the lateness towards the 95th percentile of what timers showed: up by 19 steps for a
  // timer later than it, down by one for one earlier.
  learnLateness: function (late) {
    var step = 0.002;
    this.lateness += late > this.lateness ? 19 * step : -step;
    this.lateness = Math.min(this.MAX_LATENESS, Math.max(0, this.lateness));
  },

  present: function (rgba, width, height, aspect, cx, cy, cw, ch) {
    var resized = width !== this.width || height !== this.height || aspect !== this.aspect;
    if (width !== this.canvas.width || height !== this.canvas.height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.width = width;
    this.height = height;
    this.aspect = aspect;
    this.client = { x: cx, y: cy, width: cw, height: ch };
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    this.context.putImageData(new ImageData(pixels, width, height), 0, 0);
    this.frames++;
    if (this.firstFrameMs === null) {
      this.firstFrameMs = performance.now();
      resized = true;
    }
    if (resized && this.page().frame) this.page().frame(width, height, aspect);
  },

  setTitle: function (title) {
    if (this.page().title) this.page().title(title);
    else document.title = title;
  },

  setCursor: function (rgba, width, height, hotX, hotY) {
    if (!rgba) {
      this.canvas.style.cursor = "";
      return;
    }
    var image = document.createElement("canvas");
    image.width = width;
    image.height = height;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice();
    image.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    this.canvas.style.cursor =
      "url(" + image.toDataURL() + ") " + hotX + " " + hotY + ", default";
  },

  // Keyboard and mouse ------------------------------------------------------------------------

  // Keys left to the browser: reload, its own fullscreen, its developer tools.
  browserKey: function (e) {
    return e.code === "F5" || e.code === "F11" || e.code === "F12";
  },

  // The character a key press types, or 0: one character, not a shortcut (AltGr still types).
  typed: function (e) {
    var chars = Array.from(e.key);
    if (chars.length !== 1) return 0;
    var altGr = e.getModifierState && e.getModifierState("AltGraph");
    if (!altGr && (e.ctrlKey || e.metaKey || e.altKey)) return 0;
    return chars[0].codePointAt(0);
  },

  // The canvas pixel under a pointer event, whatever the canvas's size on the page.
  pixel: function (e) {
    var r = this.canvas.getBoundingClientRect();
    var x = r.width > 0 ? ((e.clientX - r.left) * this.canvas.width) / r.width : 0;
    var y = r.height > 0 ? ((e.clientY - r.top) * this.canvas.height) / r.height : 0;
    return { x: Math.floor(x), y: Math.floor(y) };
  },

  listen: function (canvas) {
    var self = this;
    canvas.addEventListener("keydown", function (e) {
      self.startAudio();
      if (self.browserKey(e)) return;
      e.preventDefault();
      if (e.code === "Enter" && (e.altKey || self.swallowEnter)) {
        if (!self.swallowEnter && self.page().fullscreen) self.page().fullscreen();
        self.swallowEnter = true; // its repeats and its release are the page's too
        return;
      }
      self.held.add(e.code);
      self.push({ type: self.KEY_DOWN, code: e.code, repeat: e.repeat });
      var c = self.typed(e);
      if (c) self.push({ type: self.TEXT, codepoint: c, repeat: e.repeat });
    });
    canvas.addEventListener("keyup", function (e) {
      if (self.browserKey(e)) return;
      e.preventDefault(); // a lone Alt would otherwise open the browser's menu
      if (e.code === "Enter" && self.swallowEnter) {
        self.swallowEnter = false;
        return;
      }
      self.held.delete(e.code);
      self.push({ type: self.KEY_UP, code: e.code });
    });
    // Keys held when the canvas loses the keyboard are released, so that none repeats for ever.
    canvas.addEventListener("blur", function () {
      self.held.forEach(function (code) {
        self.push({ type: self.KEY_UP, code: code });
      });
      self.held.clear();
    });
    var mouse = function (type) {
      return function (e) {
        var p = self.pixel(e);
        self.push({ type: type, button: e.button, x: p.x, y: p.y });
      };
    };
    var move = mouse(this.MOVE),
      down = mouse(this.MOUSE_DOWN),
      up = mouse(this.MOUSE_UP);
    canvas.addEventListener("pointermove", move);
    canvas.addEventListener("pointerdown", function (e) {
      self.startAudio();
      canvas.focus();
      canvas.setPointerCapture(e.pointerId); // a drag goes on outside the canvas
      e.preventDefault();
      down(e);
    });
    canvas.addEventListener("pointerup", up);
    canvas.addEventListener("contextmenu", function (e) {
      e.preventDefault();
    });
  },

  // The speaker ---------------------------------------------------------------------------------

  // From host time `atUs` on, `hz` (0: silent). Changes logged at or after `atUs` are dropped:
  // the latest call decides the future, as on the desktop.
  tone: function (hz, atUs) {
    var log = this.toneLog;
    while (log.length && log[log.length - 1].at >= atUs) log.pop();
    if (!log.length || log[log.length - 1].hz !== hz) log.push({ at: atUs, hz: hz });
    if (log.length > this.LOG_LENGTH) log.splice(0, log.length - this.LOG_LENGTH);
    if (this.audio) this.schedule(hz, atUs);
  },

  // The audio clock's time for host time `atUs`: a fixed latency behind, set again when the two
  // clocks have drifted apart by more than half of it.
  audioTime: function (atUs) {
    var ctx = this.audio.context;
    var ideal = ctx.currentTime - this.hostTime(performance.now()) / 1e6 + this.LATENCY;
    if (this.audioOffset === null || Math.abs(ideal - this.audioOffset) > this.LATENCY / 2)
      this.audioOffset = ideal;
    return Math.max(ctx.currentTime, atUs / 1e6 + this.audioOffset);
  },

  schedule: function (hz, atUs) {
    var a = this.audio,
      t = this.audioTime(atUs);
    a.oscillator.frequency.cancelScheduledValues(t);
    a.gain.gain.cancelScheduledValues(t);
    if (hz > 0) a.oscillator.frequency.setValueAtTime(hz, t);
    a.gain.gain.setValueAtTime(hz > 0 ? this.AMPLITUDE : 0, t);
    var s = this.scheduled;
    while (s.length && s[s.length - 1].t >= t) s.pop();
    s.push({ t: t, hz: hz, at: atUs });
    if (s.length > this.LOG_LENGTH) s.splice(0, s.length - this.LOG_LENGTH);
  },

  // Web Audio starts on the first key or click, as browsers let it; the tone sounding then and
  // those already placed after it are scheduled at once.
  startAudio: function () {
    if (this.audio || this.audioFailed) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    try {
      if (!Context) throw new Error("this browser has no Web Audio");
      var context = new Context();
      var oscillator = context.createOscillator();
      oscillator.type = "square";
      var gain = context.createGain();
      gain.gain.value = 0;
      var master = context.createGain();
      master.gain.value = this.muted ? 0 : 1;
      oscillator.connect(gain);
      gain.connect(master);
      master.connect(context.destination);
      oscillator.start();
      this.audio = { context: context, oscillator: oscillator, gain: gain, master: master };
    } catch (err) {
      this.audioFailed = true;
      this.say("No sound: " + err.message + ". The program runs silent.");
      return;
    }
    var self = this;
    this.audio.context.resume().catch(function (err) {
      self.say("No sound: the browser did not allow it (" + err.message + ").");
    });
    var now = this.hostTime(performance.now()),
      log = this.toneLog,
      i = log.length;
    while (i > 0 && log[i - 1].at > now) i--;
    if (i > 0) this.schedule(log[i - 1].hz, now);
    for (; i < log.length; i++) this.schedule(log[i].hz, log[i].at);
  },

  setMuted: function (muted) {
    this.muted = muted;
    if (this.audio) this.audio.master.gain.value = muted ? 0 : 1;
  },

  say: function (text) {
    if (this.page().status) this.page().status(text);
    else err(text);
  },
};
Module["retroHost"] = RetroHost;

// The program's main runs as an asynchronous call, so that its return (after the waits that
// gave the browser control) ends the runtime and reaches Module.onExit, as exit() does.
Module["noInitialRun"] = true;
Module["postRun"] = [].concat(Module["postRun"] || [], function () {
  ccall("main", "number", ["number", "number"], [0, 0], { async: true }).then(
    function (status) {
      try {
        exit(status);
      } catch (error) {
        if (!(error instanceof ExitStatus)) throw error; // how the runtime says it has ended
      }
    },
    function (error) {
      // exit() from the program ends the call this way; the call held the runtime alive, so the
      // page hears of the end from here.
      if (!(error instanceof ExitStatus)) throw error;
      if (Module["onExit"]) Module["onExit"](error.status);
    },
  );
});

// The browser side of the web host, bundled into each program's script ahead of the program.
// It queues the keyboard and pointer events of the canvas (and of the page's text field and
// on-screen keys) for the program, wakes a program that waits, puts frames on the canvas and the
// scaled picture over it, and plays the speaker's tone timeline through Web Audio. The program's
// clock stands still while the page is hidden, and the speaker is silent then.
//
// The page may set Module.retroPage = {frame(width, height, aspect), status(text),
// fullscreen(), title(text), ended()}: frame after a frame of a new size (and after the first),
// status for a line the user should read, fullscreen for Alt+Enter, title for the window title,
// ended once the program has ended. Module.retroHost is this object: the page gives it the
// picture's size (setPicture), its text field (listen) and on-screen keys (keyDown, keyUp,
// typeText); tests read its frame count, its tone log and what it scheduled on the audio clock.
var RetroHost = {
  KEY_DOWN: 1,
  KEY_UP: 2,
  TEXT: 3,
  MOVE: 4,
  MOUSE_DOWN: 5,
  MOUSE_UP: 6,
  PICTURE: 7,
  HOST_KEY: 8,

  // A wait's last stretch on whole-ms timers, in ms, is spent yielding to the browser through a
  // message port (which comes back at once) rather than on a timer, which fires late.
  FINAL_SLICE: 0.3,
  // Timers are set to fire this much before what is left, in ms, at most: it bounds the yields.
  MAX_LATENESS: 0.5,
  // Browsers make a timer set from deep in a chain of timer callbacks wait at least this long.
  NESTED_MIN: 4,

  // Amplitude of the square wave: the same share of full scale as the desktop's.
  AMPLITUDE: 6000 / 32768,
  // The sound runs this far behind the host clock, so every change is known before it sounds.
  LATENCY: 0.05,
  // A running audio context keeps a thread busy, silent or not (0.4-0.8 % of a core): after this
  // many ms of silence it is suspended, and the next tone change wakes it.
  QUIET_SLEEP: 2000,
  // What the audio clock keeps of its schedule, for the tests.
  LOG_LENGTH: 4096,
  // A finger held this long (ms) without moving is the right button.
  LONG_PRESS: 500,
  // How far (CSS px) a finger may stray and still be a long press.
  LONG_PRESS_SLOP: 8,

  canvas: null,
  context: null,
  picture: { width: 0, height: 0 },
  pictureCanvas: null,
  pictureContext: null,
  // The program's clock: performance.now() less `origin` and the time the page was hidden.
  origin: 0,
  hiddenSince: null,
  hiddenFor: 0,
  queue: [],
  wake: null,
  // The wait in progress: its number (a later wait or an input event ends its steps), its
  // deadline on the program's clock and the timer it set (when, for how long) until that fires.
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
  // Keys held (by code) and buttons held (by MouseEvent.button), as the program knows them.
  held: new Set(),
  buttons: new Set(),
  // The key of Alt+Enter while it is down: its repeats and release are the page's.
  hostKey: null,
  // The finger that is the mouse now, and the long press it may become.
  finger: null,
  ended: false,
  frames: 0,
  // The program waits for input with nothing left to show: all it drew is on the canvas.
  waitingForInput: false,
  firstFrameMs: null,
  width: 0,
  height: 0,
  aspect: 1,
  client: { x: 0, y: 0, width: 0, height: 0 },
  // The program's tone timeline in its memory (changes of 16 bytes: host time as a 64-bit
  // integer, then the frequency), and the copy taken when the program ended.
  tones: { at: 0, count: 0 },
  endedLog: null,
  scheduled: [],
  audio: null,
  audioOffset: null,
  muted: false,

  page: function () {
    return (typeof Module !== "undefined" && Module["retroPage"]) || {};
  },

  open: function (width, height, aspect) {
    var canvas = document.getElementById("screen");
    if (!canvas || !canvas.getContext) return 0;
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    if (!this.context) return 0;
    this.origin = performance.now();
    canvas.width = this.width = width;
    canvas.height = this.height = height;
    this.aspect = aspect;
    this.pictureCanvas = document.getElementById("picture");
    if (this.pictureCanvas) this.pictureContext = this.pictureCanvas.getContext("2d", { alpha: false });
    this.listen(canvas);
    var self = this;
    document.addEventListener("visibilitychange", function () {
      self.setHidden(document.visibilityState === "hidden");
    });
    window.addEventListener("pagehide", function () {
      self.setHidden(true);
    });
    window.addEventListener("pageshow", function () {
      self.setHidden(document.visibilityState === "hidden");
    });
    // Keys and buttons held when the page loses the keyboard (another tab, another window) are
    // released, so that none repeats for ever and no drag goes on unseen.
    window.addEventListener("blur", function () {
      self.releaseKeys();
      self.releaseButtons();
    });
    this.setHidden(document.visibilityState === "hidden");
    return 1;
  },

  // The program's clock in ms: it stands still while the page is hidden.
  clock: function () {
    var now = this.hiddenSince === null ? performance.now() : this.hiddenSince;
    return now - this.origin - this.hiddenFor;
  },

  hostTime: function (ms) {
    return ms * 1000;
  },

  // The page hidden: the clock stops, the speaker pauses (the audio clock with it, so the tones
  // placed on it keep their places) and a wait's deadline is put off; shown: both go on.
  setHidden: function (hidden) {
    if (hidden === (this.hiddenSince !== null)) return;
    if (hidden) {
      this.hiddenSince = performance.now();
      this.waitId++; // a wait's steps in flight stop; it goes on when the page is shown
      this.timerAsked = -1;
      clearTimeout(this.timer);
      if (this.cell) Atomics.notify(this.cell, 0);
      if (this.audio) this.audio.context.suspend();
      return;
    }
    this.hiddenFor += performance.now() - this.hiddenSince;
    this.hiddenSince = null;
    if (this.audio && !this.ended && !this.audio.asleep) this.audio.context.resume();
    if (this.wake && this.until >= 0) this.approach(++this.waitId);
  },

  push: function (event) {
    if (this.ended) return;
    event.time = this.clock();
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

  // Resolves when an input event is queued or the program's clock reaches `untilMs` (negative:
  // no deadline, and nothing runs until an event). A deadline is kept without spinning through
  // the wait. In a cross-origin isolated page one timer of fractions of a ms (Atomics.waitAsync)
  // takes all of it and ends the wait a fraction of a ms late, which costs nothing: at the wake
  // the program's time is its deadline (host/paced_host.h), and the next deadline follows from
  // that. Elsewhere setTimeout takes whole ms: a timer set to fire early by the lateness timers
  // have shown, then yields for what is left, and where no whole number ends near the deadline
  // the wait ends a little late rather than spin.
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
    if (id !== this.waitId || !this.wake || this.hiddenSince !== null) return; // ended or put off
    var now = this.clock();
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
    if (this.cell) {
      this.timerSetAt = now;
      this.timerAsked = left;
      var sleep = Atomics.waitAsync(this.cell, 0, 0, left);
      if (sleep.async) sleep.value.then(fired);
      else this.port.postMessage(id);
      return;
    }
    // Browsers make a short timer set from deep in a chain of timer callbacks wait 4 ms, so only
    // longer ones are set to fire early, and only they teach the lateness.
    var ms = Math.floor(early);
    if (ms >= this.NESTED_MIN && left - ms - this.lateness <= this.FINAL_SLICE) {
      this.timerSetAt = now;
      this.timerAsked = ms;
      this.timer = setTimeout(fired, ms);
      return;
    }
    if (left <= this.FINAL_SLICE + this.lateness) return this.port.postMessage(id);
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

  // A frame of a new size (or the first): the canvas takes it; the page lays it out again.
  frame: function (width, height, aspect, cx, cy, cw, ch) {
    if (width !== this.canvas.width || height !== this.canvas.height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.width = width;
    this.height = height;
    this.aspect = aspect;
    this.client = { x: cx, y: cy, width: cw, height: ch };
    if (this.page().frame) this.page().frame(width, height, aspect);
  },

  // Frame rows [y, y + rows) onto the canvas.
  rows: function (rgba, y, rows) {
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, this.width * rows * 4);
    this.context.putImageData(new ImageData(pixels, this.width, rows), 0, y);
  },

  // Rows [y, y + rows) of the picture of width x height device pixels over the canvas.
  pictureRows: function (rgba, width, height, y, rows) {
    var c = this.pictureCanvas;
    if (!c) return;
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * rows * 4);
    this.pictureContext.putImageData(new ImageData(pixels, width, rows), 0, y);
  },

  // A frame is on the canvas.
  shown: function () {
    this.frames++;
    if (this.firstFrameMs === null) this.firstFrameMs = performance.now();
  },

  // Where the picture of the frame goes in an area of outW x outH device pixels, `ratio` of them
  // to the CSS pixel: {x, y, width, height} by the host's rules; null once the program ended.
  place: function (outW, outH, ratio) {
    if (this.ended || !this.canvas) return null; // the program has not opened the screen yet
    var at = _retro_picture_rect(outW, outH, this.width, this.height, this.aspect, ratio) >> 2;
    return { x: HEAP32[at], y: HEAP32[at + 1], width: HEAP32[at + 2], height: HEAP32[at + 3] };
  },

  // The page wants the picture at `width` x `height` device pixels.
  setPicture: function (width, height) {
    if (width === this.picture.width && height === this.picture.height) return;
    this.picture = { width: width, height: height };
    this.push({ type: this.PICTURE });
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

  // The program has ended: its speaker falls silent, its tone log is kept, and keys and
  // pointers are the page's again.
  close: function () {
    if (this.ended) return;
    this.endedLog = this.toneLog;
    this.ended = true;
    this.queue.length = 0;
    this.held.clear();
    this.buttons.clear();
    this.finger = null;
    if (this.audio) {
      var a = this.audio;
      clearTimeout(a.quietTimer);
      a.gain.gain.cancelScheduledValues(0);
      a.gain.gain.value = 0;
      a.context.close();
    }
    if (this.page().ended) this.page().ended();
  },

  // Keyboard and pointer ----------------------------------------------------------------------

  // Keys left to the browser: reload, its own fullscreen, its developer tools, and the
  // shortcuts with Ctrl or Meta that no program uses (Ctrl+L, Ctrl+T, Ctrl+W, Ctrl+Tab, Ctrl+V,
  // Ctrl+number...). Ctrl alone, and Ctrl with the arrows, Enter or F-keys, are the program's.
  browserKey: function (e) {
    if (e.code === "F5" || e.code === "F11" || e.code === "F12") return true;
    if (!(e.ctrlKey || e.metaKey)) return false;
    return /^(Key[A-Z]|Digit[0-9]|Tab|PageUp|PageDown|Minus|Equal)$/.test(e.code);
  },

  // The characters a key press types, or none: not a shortcut (AltGr still types), not a dead
  // key (what it composes comes with the next key) and not an input method's key (its text
  // comes as input events).
  typed: function (e) {
    if (e.key === "Dead" || e.isComposing || e.keyCode === 229) return [];
    var chars = Array.from(e.key);
    if (chars.length === 0 || (chars.length > 1 && /^[A-Z][A-Za-z0-9]+$/.test(e.key))) return [];
    var altGr = e.getModifierState && e.getModifierState("AltGraph");
    if (!altGr && (e.ctrlKey || e.metaKey || e.altKey)) return [];
    return chars.map(function (c) {
      return c.codePointAt(0);
    });
  },

  // The canvas pixel under a pointer event, whatever the canvas's size on the page.
  pixel: function (e) {
    var r = this.canvas.getBoundingClientRect();
    var x = r.width > 0 ? ((e.clientX - r.left) * this.canvas.width) / r.width : 0;
    var y = r.height > 0 ? ((e.clientY - r.top) * this.canvas.height) / r.height : 0;
    return { x: Math.floor(x), y: Math.floor(y) };
  },

  keyDown: function (code, repeat, dead) {
    this.startAudio();
    this.held.add(code);
    this.push({ type: this.KEY_DOWN, code: code, repeat: repeat, codepoint: dead ? -1 : 0 });
  },

  keyUp: function (code) {
    if (!this.held.delete(code)) return;
    this.push({ type: this.KEY_UP, code: code });
  },

  // Text that comes without a key of its own (an input method, a phone's keyboard, a paste).
  typeText: function (text) {
    this.startAudio();
    var self = this;
    Array.from(text).forEach(function (c) {
      if (c === "\n" || c === "\r") {
        self.push({ type: self.KEY_DOWN, code: "Enter" });
        self.push({ type: self.TEXT, codepoint: 13 });
        self.push({ type: self.KEY_UP, code: "Enter" });
      } else self.push({ type: self.TEXT, codepoint: c.codePointAt(0) });
    });
  },

  releaseKeys: function () {
    var self = this;
    this.held.forEach(function (code) {
      self.push({ type: self.KEY_UP, code: code });
    });
    this.held.clear();
    this.hostKey = null;
  },

  // Buttons held are released where the pointer was last.
  releaseButtons: function () {
    var self = this;
    if (this.finger && !this.finger.pressed) this.endFinger();
    this.buttons.forEach(function (b) {
      self.mouse(self.MOUSE_UP, b, { x: self.lastX, y: self.lastY });
    });
    this.endFinger();
  },

  onKeyDown: function (e) {
    if (this.ended || this.browserKey(e)) return;
    if (e.code === "Enter" && (e.altKey || this.hostKey === "Enter")) {
      e.preventDefault();
      // As the desktop window: fullscreen, and the program hears of a key it has no use for,
      // so that Alt does not count as pressed alone (Alt alone opens a Windows menu).
      if (this.hostKey !== "Enter") {
        this.hostKey = "Enter";
        this.push({ type: this.HOST_KEY });
        if (this.page().fullscreen) this.page().fullscreen();
      }
      return;
    }
    var chars = this.typed(e);
    var composing = e.key === "Dead" || e.isComposing || e.keyCode === 229;
    // An input method's keys are left to the text field, which sends what they make as text.
    if (!composing) e.preventDefault();
    if (e.code) this.keyDown(e.code, e.repeat, composing);
    var self = this;
    chars.forEach(function (c) {
      self.push({ type: self.TEXT, codepoint: c, repeat: e.repeat });
    });
  },

  onKeyUp: function (e) {
    if (this.ended || this.browserKey(e)) return;
    e.preventDefault(); // a lone Alt would otherwise open the browser's menu
    if (e.code === this.hostKey) {
      this.hostKey = null;
      return;
    }
    this.keyUp(e.code);
  },

  mouse: function (type, button, p) {
    this.lastX = p.x;
    this.lastY = p.y;
    if (type === this.MOUSE_DOWN) {
      if (this.buttons.has(button)) return;
      this.buttons.add(button);
    } else if (type === this.MOUSE_UP && !this.buttons.delete(button)) return;
    this.push({ type: type, button: button, x: p.x, y: p.y });
  },

  // A finger is the left button, pressed where it touches; held still for LONG_PRESS it is the
  // right button instead (pressed and released there). Other fingers are not the mouse.
  fingerDown: function (e) {
    if (this.finger) return;
    var self = this,
      p = this.pixel(e);
    this.finger = { id: e.pointerId, x: e.clientX, y: e.clientY, pressed: false, timer: null };
    this.mouse(this.MOVE, 0, p);
    var finger = this.finger;
    finger.timer = setTimeout(function () {
      if (self.finger !== finger) return;
      finger.timer = null;
      finger.right = true;
      self.mouse(self.MOUSE_DOWN, 2, p);
      self.mouse(self.MOUSE_UP, 2, p);
    }, this.LONG_PRESS);
  },

  // The left button goes down once the finger is not a long press: when it moves, or lifts.
  fingerPress: function (finger) {
    if (finger.pressed || finger.right) return;
    clearTimeout(finger.timer);
    finger.timer = null;
    finger.pressed = true;
    this.mouse(this.MOUSE_DOWN, 0, { x: this.lastX, y: this.lastY });
  },

  fingerMove: function (e) {
    var f = this.finger;
    if (!f || f.id !== e.pointerId || f.right) return;
    if (!f.pressed && Math.hypot(e.clientX - f.x, e.clientY - f.y) < this.LONG_PRESS_SLOP) return;
    this.fingerPress(f);
    this.mouse(this.MOVE, 0, this.pixel(e));
  },

  fingerUp: function (e) {
    var f = this.finger;
    if (!f || f.id !== e.pointerId) return;
    if (!f.right) {
      var p = this.pixel(e);
      if (p.x !== this.lastX || p.y !== this.lastY) {
        this.fingerPress(f);
        this.mouse(this.MOVE, 0, p);
      }
      this.fingerPress(f);
      this.mouse(this.MOUSE_UP, 0, p);
    }
    this.endFinger();
  },

  endFinger: function () {
    if (this.finger) clearTimeout(this.finger.timer);
    this.finger = null;
  },

  // The keyboard and pointer of the canvas; `field` is a text field whose keys and text are
  // the program's too (the page's way to a phone's keyboard).
  listen: function (canvas) {
    var self = this;
    var keyDown = function (e) {
        self.startAudio();
        self.onKeyDown(e);
      },
      keyUp = function (e) {
        self.onKeyUp(e);
      };
    canvas.addEventListener("keydown", keyDown);
    canvas.addEventListener("keyup", keyUp);
    canvas.addEventListener("blur", function () {
      self.releaseKeys();
    });
    canvas.addEventListener("paste", function (e) {
      if (self.ended) return;
      e.preventDefault();
      self.typeText(e.clipboardData.getData("text/plain"));
    });
    // Keys typed while nothing on the page has the keyboard are the program's.
    document.addEventListener("keydown", function (e) {
      if (e.target === document.body || e.target === document.documentElement) {
        canvas.focus();
        keyDown(e);
      }
    });
    document.addEventListener("keyup", function (e) {
      if (e.target === document.body || e.target === document.documentElement) keyUp(e);
    });
    canvas.addEventListener("pointerdown", function (e) {
      if (self.ended) return;
      self.startAudio();
      e.preventDefault();
      if (self.page().pointer) self.page().pointer(e);
      else canvas.focus();
      canvas.setPointerCapture(e.pointerId); // a drag goes on outside the canvas
      if (e.pointerType === "touch") self.fingerDown(e);
      else self.mouse(self.MOUSE_DOWN, e.button, self.pixel(e));
    });
    canvas.addEventListener("pointermove", function (e) {
      if (self.ended) return;
      if (e.pointerType === "touch") self.fingerMove(e);
      else self.mouse(self.MOVE, 0, self.pixel(e));
    });
    canvas.addEventListener("pointerup", function (e) {
      if (self.ended) return;
      if (e.pointerType === "touch") self.fingerUp(e);
      else self.mouse(self.MOUSE_UP, e.button, self.pixel(e));
    });
    // A pointer the browser takes away (a gesture, another tab) ends as a release where it was.
    var lost = function (e) {
      if (self.ended) return;
      if (e.pointerType !== "touch" || (self.finger && self.finger.id === e.pointerId))
        self.releaseButtons();
    };
    canvas.addEventListener("pointercancel", lost);
    canvas.addEventListener("lostpointercapture", lost);
    canvas.addEventListener("contextmenu", function (e) {
      e.preventDefault();
    });
  },

  // A text field of the page whose keys and text go to the program.
  listenText: function (field) {
    var self = this;
    field.addEventListener("keydown", function (e) {
      self.startAudio();
      self.onKeyDown(e);
    });
    field.addEventListener("keyup", function (e) {
      self.onKeyUp(e);
    });
    field.addEventListener("blur", function () {
      self.releaseKeys();
    });
    // What an input method composes comes as a whole at the composition's end.
    field.addEventListener("input", function (e) {
      var type = e.inputType || "insertText";
      if (self.ended || e.isComposing || type === "insertCompositionText") return;
      if (type === "deleteContentBackward") {
        self.push({ type: self.KEY_DOWN, code: "Backspace" });
        self.push({ type: self.KEY_UP, code: "Backspace" });
      } else if (type === "insertLineBreak" || type === "insertParagraph") self.typeText("\n");
      else if (e.data) self.typeText(e.data);
      else if (field.value) self.typeText(field.value); // a paste, a drop
      field.value = "";
    });
    field.addEventListener("compositionend", function (e) {
      if (!self.ended && e.data) self.typeText(e.data);
      field.value = "";
    });
  },

  // The speaker ---------------------------------------------------------------------------------

  // The tone changes the program keeps, [{at, hz}], from the oldest.
  get toneLog() {
    if (this.endedLog) return this.endedLog;
    var log = [];
    for (var i = 0; i < this.tones.count; i++) {
      var p = this.tones.at + 16 * i;
      log.push({
        at: HEAPU32[p >> 2] + HEAP32[(p + 4) >> 2] * 4294967296,
        hz: HEAPF64[(p + 8) >> 3],
      });
    }
    return log;
  },

  // From host time `atUs` on, `hz` (0: silent), as the program's timeline (`count` changes at
  // `changes`) now says.
  tone: function (hz, atUs, changes, count) {
    this.tones = { at: changes, count: count };
    if (this.audio) this.sound(hz, atUs);
  },

  // A tone change for the speaker: onto the audio clock, or kept until the clock is awake.
  sound: function (hz, atUs) {
    var a = this.audio;
    if (a.waking) return a.waking.push({ hz: hz, at: atUs });
    if (a.asleep) return this.wakeAudio(hz, atUs);
    this.schedule(hz, atUs);
    if (hz > 0) clearTimeout(a.quietTimer);
    else this.sleepWhenQuiet();
  },

  // The context sleeps once the speaker has been silent for QUIET_SLEEP ms.
  sleepWhenQuiet: function () {
    var self = this,
      a = this.audio;
    clearTimeout(a.quietTimer);
    a.quietTimer = setTimeout(function () {
      if (self.ended) return;
      a.asleep = true;
      a.context.suspend();
    }, this.QUIET_SLEEP);
  },

  // The context slept while the host's clock went on: once its clock runs again the two are
  // set side by side afresh, and the changes that came meanwhile are placed as usual.
  wakeAudio: function (hz, atUs) {
    var self = this,
      a = this.audio;
    a.asleep = false;
    a.waking = [{ hz: hz, at: atUs }];
    a.context.resume().then(function () {
      var waiting = a.waking;
      a.waking = null;
      if (self.ended) return;
      self.audioOffset = null;
      for (var i = 0; i < waiting.length; i++) self.sound(waiting[i].hz, waiting[i].at);
    }, function (err) {
      a.waking = null;
      if (!self.ended) self.say("No sound: the browser did not allow it (" + err.message + ").");
    });
  },

  // The audio clock's time for host time `atUs`: a fixed latency behind, set again when the two
  // clocks have drifted apart by more than half of it.
  audioTime: function (atUs) {
    var ctx = this.audio.context;
    var ideal = ctx.currentTime - this.hostTime(this.clock()) / 1e6 + this.LATENCY;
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

  // Web Audio starts on the first key or touch, as browsers let it; the tone sounding then and
  // those already placed after it are scheduled at once.
  startAudio: function () {
    if (this.audio || this.audioFailed || this.ended) return;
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
      this.audio = {
        context: context,
        oscillator: oscillator,
        gain: gain,
        master: master,
        asleep: false,
        waking: null, // the changes that came while it wakes
        quietTimer: null,
      };
    } catch (err) {
      this.audioFailed = true;
      this.say("No sound: " + err.message + ". The program runs silent.");
      return;
    }
    var self = this;
    if (this.hiddenSince === null)
      this.audio.context.resume().catch(function (err) {
        self.say("No sound: the browser did not allow it (" + err.message + ").");
      });
    var now = this.hostTime(this.clock()),
      log = this.toneLog,
      i = log.length;
    while (i > 0 && log[i - 1].at > now) i--;
    if (i > 0) this.sound(log[i - 1].hz, now);
    for (; i < log.length; i++) this.sound(log[i].hz, log[i].at);
    if (!log.length) this.sleepWhenQuiet();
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
      RetroHost.close();
      try {
        exit(status);
      } catch (error) {
        if (!(error instanceof ExitStatus)) throw error; // how the runtime says it has ended
      }
    },
    function (error) {
      // exit() from the program ends the call this way; the call held the runtime alive, so the
      // page hears of the end from here.
      RetroHost.close();
      if (!(error instanceof ExitStatus)) throw error;
      if (Module["onExit"]) Module["onExit"](error.status);
    },
  );
});

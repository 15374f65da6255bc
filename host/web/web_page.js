// The page's side of replay and recording (web_page.h), bundled into each program's script after
// web_host.js. The page asks for a replay with Module.retroReplay = {name, text} or for a
// recording with Module.retroRecord = true before the program starts, and asks for a screenshot
// (requestShot) or the end of the recording (stopRecording) while it runs; what the host hands
// over goes to Module.retroPage: recorded(text), recordingStopped(), saveShot(name, image),
// offerShot(file, image), offerSound(file, bytes), replayEnded(unplayed, outputMissing) and
// replayProblem(text).

// Event types after web_host.js's own, as RawType in web_host.cpp has them.
RetroHost.SHOT = 9;
RetroHost.STOP_RECORDING = 10;
// The names of the screenshots asked for and not yet taken, in order.
RetroHost.shotNames = [];

RetroHost.scriptSize = function () {
  var s = Module["retroReplay"];
  return s ? lengthBytesUTF8(s.text) : -1;
};
RetroHost.script = function (name, nameSize, text, textSize) {
  var s = Module["retroReplay"];
  stringToUTF8(s.name, name, nameSize);
  stringToUTF8(s.text, text, textSize);
};
RetroHost.wantsRecording = function () {
  return Module["retroRecord"] ? 1 : 0;
};

// Asks for a screenshot named `name`: the host takes it when the program next waits, where a
// replay of the recording takes it too.
RetroHost.requestShot = function (name) {
  this.shotNames.push(name);
  this.push({ type: this.SHOT });
};
RetroHost.stopRecording = function () {
  this.push({ type: this.STOP_RECORDING });
};

// Tells the page, if it listens.
RetroHost.tell = function (what) {
  var f = this.page()[what];
  if (f) f.apply(null, Array.prototype.slice.call(arguments, 1));
};

RetroHost.image = function (rgba, width, height) {
  return new ImageData(
    new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice(),
    width,
    height,
  );
};

RetroHost.recorded = function (line) {
  this.tell("recorded", line);
};
RetroHost.recordingStopped = function () {
  this.tell("recordingStopped");
};
RetroHost.saveShot = function (rgba, width, height, name, size) {
  var file = this.shotNames.shift() || "screenshot.png";
  this.tell("saveShot", file, this.image(rgba, width, height));
  stringToUTF8(file, name, size);
};
RetroHost.offerShot = function (file, rgba, width, height) {
  if (!width) this.tell("replayProblem", file + ": the program has not shown a screen yet");
  else this.tell("offerShot", file, this.image(rgba, width, height));
};
RetroHost.offerSound = function (file, bytes, size) {
  this.tell("offerSound", file, HEAPU8.slice(bytes, bytes + size));
};
RetroHost.replayEnded = function (unplayed, outputMissing) {
  this.tell("replayEnded", unplayed, !!outputMissing);
};
RetroHost.replayProblem = function (text) {
  this.tell("replayProblem", text);
};

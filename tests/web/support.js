// What the browser tests share: a static server for the page's folder (build-web/site/),
// headless Chromium driven by puppeteer-core, the program pages, their canvas read back, and the
// script host's screenshots of the same actions to compare with.
import { spawn, spawnSync } from "node:child_process";
import {
  createReadStream,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { delimiter, dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before } from "node:test";
import { deflateSync, inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

// (Not import.meta.dirname: Debian's Node.js 18 has none.)
export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
// The folder the web build assembles for the page, as scripts/web serves it.
export const webBuild = process.env.RETRO_WEB_BUILD || join(root, "build-web/site");
export const nativeBin = process.env.RETRO_NATIVE_BIN || join(root, "build/bin");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

// What scripts/web sends with every file: a cross-origin isolated page has timers finer than
// a millisecond, which keep skyrook's pace.
export const isolation = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};

// Serves `dir` on a free loopback port, as scripts/web does unless `isolated` is false.
// `refuse(path)` true answers 404 (a missing file); `files` serves more files by their path
// ({"/replays/a.script": "/tmp/a.script"}).
export async function serve(dir = webBuild, refuse = () => false, { isolated = true, files = {} } = {}) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname));
    const file = files[path] || join(dir, path);
    if ((!files[path] && !file.startsWith(dir)) || refuse(path) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end("not found");
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      ...(isolated ? isolation : {}),
    });
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Closes the connections the browser keeps open too: after it, the server is gone.
    close: () =>
      new Promise((ok) => {
        server.close(ok);
        server.closeAllConnections?.();
      }),
  };
}

// scripts/web started as a user starts it: resolves to { url (of the folder, no slash after it),
// stop() }, once it says where it serves.
export function scriptsWeb() {
  const server = spawn(join(root, "scripts/web"), [], { stdio: ["ignore", "pipe", "ignore"], detached: true });
  return new Promise((ok, fail) => {
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      const m = /at (http:\S+)\/index\.html/.exec(out);
      if (m) ok({ url: m[1], stop: () => process.kill(-server.pid) });
    });
    server.on("exit", (code) => fail(new Error(`scripts/web ended with status ${code}`)));
  });
}

// The page's server and a browser for the tests of one file: `shared.server` and
// `shared.browser` from before the first test, closed after the last.
export function serverAndBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// The chromium on PATH (CHROMIUM names another).
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (existsSync(join(dir, name))) return join(dir, name);
  throw new Error("no chromium on PATH (Debian: apt-get install chromium)");
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "retro-web-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    // Tests start the sound with their first key, as a user does, without waiting for a gesture
    // the browser counts; timers of a page in the background are not slowed down.
    "--autoplay-policy=no-user-gesture-required",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox"); // Chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    defaultViewport: { width: 1400, height: 1000 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens `program`'s page (in `page`, or a new one) and waits for its first frame.
export async function openProgram(browser, server, program, { query = "", page = null } = {}) {
  page = page || (await browser.newPage());
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(`${server.url}index.html?program=${program}${query}`);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  page.problems = problems;
  return page;
}

// The canvas #screen as { width, height, data } (RGBA).
export async function canvasPixels(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let s = "";
    for (let i = 0; i < data.length; i += 0x8000)
      s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, base64: btoa(s) };
  });
  return { width, height, data: Buffer.from(base64, "base64") };
}

// The part `rect` of an RGBA image.
export function crop(image, rect) {
  const data = Buffer.alloc(rect.width * rect.height * 4);
  for (let y = 0; y < rect.height; y++)
    image.data.copy(
      data,
      y * rect.width * 4,
      ((rect.y + y) * image.width + rect.x) * 4,
      ((rect.y + y) * image.width + rect.x + rect.width) * 4,
    );
  return { width: rect.width, height: rect.height, data };
}

// A PNG as RGBA: 8-bit RGB or RGBA, not interlaced (what the script host writes).
export function decodePng(bytes) {
  const u32 = (o) => bytes.readUInt32BE(o);
  let width = 0,
    height = 0,
    type = 0;
  const idat = [];
  for (let o = 8; o < bytes.length; ) {
    const length = u32(o),
      tag = bytes.toString("latin1", o + 4, o + 8);
    const body = bytes.subarray(o + 8, o + 8 + length);
    if (tag === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0)
        throw new Error("decodePng: only 8-bit RGB or RGBA without interlace");
    } else if (tag === "IDAT") idat.push(body);
    o += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3,
    stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0,
        b = prev[i],
        c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c,
          pa = Math.abs(p - a),
          pb = Math.abs(p - b),
          pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = line[x * bpp];
      out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
      out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, data: out };
}

// An RGBA image as a PNG file (8-bit RGBA).
export function writePng(path, image) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    for (let k = 0; k < 8; k++) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
    return n >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (tag, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(tag, 4, "latin1");
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(image.width, 0);
  ihdr.writeUInt32BE(image.height, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  const stride = image.width * 4;
  const raw = Buffer.alloc((stride + 1) * image.height);
  for (let y = 0; y < image.height; y++)
    image.data.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  writeFileSync(
    path,
    Buffer.concat([
      signature,
      chunk("IHDR", ihdr),
      chunk("IDAT", deflateSync(raw)),
      chunk("IEND", Buffer.alloc(0)),
    ]),
  );
}

// Where a test puts the pictures of a failed comparison (tests/web/failures/).
export const failures = join(root, "tests/web/failures");

// Plays `script` with the native `program` in a fresh folder, on the script host or, with
// `env` naming RETRO_WATCH and a DISPLAY, in a window, and returns what `read(dir)` takes from
// the files it wrote there.
function runScript(program, script, read, env = { RETRO_PLAYBACK: "actions.script" }) {
  const binary = join(nativeBin, program);
  if (!existsSync(binary))
    throw new Error(`${binary} is missing: build the release build first (scripts/setup)`);
  const dir = mkdtempSync(join(tmpdir(), "retro-web-script-"));
  try {
    writeFileSync(join(dir, "actions.script"), script);
    const run = spawnSync(binary, [], {
      cwd: dir,
      env: { ...process.env, ...env },
      timeout: 60000,
      encoding: "utf8",
    });
    if (run.status !== 0)
      throw new Error(`${program} playing a script: status ${run.status}: ${run.stderr}`);
    return read(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Xvfb on a display of its own, or null where there is none (Debian: xvfb).
export async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise((ok) => {
    let out = "";
    xvfb.on("error", () => ok(null));
    xvfb.on("exit", () => ok(null));
    xvfb.stdio[3].on("data", (d) => {
      out += d;
      if (out.includes("\n")) ok(":" + out.trim());
    });
  });
  return display && { display, stop: () => xvfb.kill() };
}

// Plays `script` on the script host and returns the PNGs it wrote, by file name, as RGBA
// images.
export function scriptShots(program, script) {
  return runScript(program, script, (dir) => {
    const shots = {};
    for (const line of script.split("\n")) {
      const m = /^shot\s+(\S+)/.exec(line.trim());
      if (m) shots[m[1]] = decodePng(readFileSync(join(dir, m[1])));
    }
    return shots;
  });
}

// Where two images differ: null when alike, else the count and the first pixel that differs.
// With `name`, the two pictures of a difference are kept as failures/NAME.actual.png and
// failures/NAME.expected.png.
export function difference(actual, expected, name = null) {
  const diff = compare(actual, expected);
  if (diff && name) {
    mkdirSync(failures, { recursive: true });
    writePng(join(failures, `${name}.actual.png`), actual);
    writePng(join(failures, `${name}.expected.png`), expected);
    return `${diff} (pictures in ${failures})`;
  }
  return diff;
}

function compare(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  let count = 0,
    first = null;
  for (let i = 0; i < actual.data.length; i += 4) {
    if (
      actual.data[i] !== expected.data[i] ||
      actual.data[i + 1] !== expected.data[i + 1] ||
      actual.data[i + 2] !== expected.data[i + 2]
    ) {
      if (!first) {
        const p = i / 4;
        const hex = (d) => [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, "0")).join("");
        first = `(${p % actual.width}, ${Math.floor(p / actual.width)}): ${hex(actual.data)}, expected ${hex(expected.data)}`;
      }
      count++;
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

// How many frames the host has put on the canvas so far.
export async function frames(page) {
  return page.evaluate(() => window.Module.retroHost.frames);
}

// Plays `script` on the script host and returns the bytes of the files its `shot` and `sound`
// lines wrote, by file name.
export function scriptFiles(program, script) {
  return runScript(program, script, (dir) => filesOf(script, dir));
}

// Watches `script` in a window on a private Xvfb (RETRO_WATCH), as a user does on the desktop,
// and returns the files its `shot` and `sound` lines wrote there, by name. The window is closed
// after the last line, as the user would.
export async function watchedFiles(program, script) {
  const xvfb = await startXvfb();
  if (!xvfb) throw new Error("Xvfb is missing (Debian: xvfb)");
  try {
    return runScript(program, script + "close\n", (dir) => filesOf(script, dir), {
      RETRO_WATCH: "actions.script",
      DISPLAY: xvfb.display,
    });
  } finally {
    xvfb.stop();
  }
}

// The files the `shot` and `sound` lines of `script` wrote in `dir`, by name.
function filesOf(script, dir) {
  const files = {};
  for (const line of script.split("\n")) {
    const m = /^(?:shot|sound)\s+(\S+)/.exec(line.trim());
    if (m) files[m[1]] = readFileSync(join(dir, m[1]));
  }
  return files;
}

// Plays `script` on the script host and returns the samples of the WAV it wrote as `name`.
export function scriptSound(program, script, name) {
  return runScript(program, script, (dir) => {
    const wav = readFileSync(join(dir, name));
    let o = 12;
    while (wav.toString("latin1", o, o + 4) !== "data") o += 8 + wav.readUInt32LE(o + 4);
    const bytes = wav.readUInt32LE(o + 4);
    return new Int16Array(wav.buffer.slice(wav.byteOffset + o + 8, wav.byteOffset + o + 8 + bytes));
  });
}

// The tones of a recording: runs of sound between silences, each with its start and length in
// microseconds and its frequency from the sign changes inside it (whole half-periods only).
export function toneSegments(samples, rate = 44100) {
  const segments = [];
  let i = 0;
  while (i < samples.length) {
    if (samples[i] === 0) {
      i++;
      continue;
    }
    const start = i;
    const flips = [];
    while (i < samples.length && samples[i] !== 0) {
      if (i > start && Math.sign(samples[i]) !== Math.sign(samples[i - 1])) flips.push(i);
      i++;
    }
    const span = flips.length > 1 ? flips[flips.length - 1] - flips[0] : 0;
    segments.push({
      at: (start / rate) * 1e6,
      length: ((i - start) / rate) * 1e6,
      hz: span ? ((flips.length - 1) * rate) / (2 * span) : 0,
    });
  }
  return segments;
}

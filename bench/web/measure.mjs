// The web version in headless Chromium: page load to first frame, the size of each program's
// .wasm + .js as served compressed, skyrook's pace and CPU, the CPU of the renderer and GPU
// processes for skyrook playing and curvex and shapeloom waiting (beside the SDL host doing the
// same), and the time from a key press to the canvas showing its character. One line per figure.
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { launch, openProgram, scriptSound, serve, startXvfb, toneSegments, webBuild } from "../../tests/web/support.js";
import { startSdl, threadsCpuMs } from "./sdl.mjs";

const PROGRAMS = ["curvex", "skyrook", "shapeloom"];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const here = dirname(fileURLToPath(import.meta.url));
const server = await serve(undefined, undefined, { files: { "/floor.html": join(here, "floor.html") } });
const plainServer = await serve(undefined, undefined, { isolated: false });
const browser = await launch();
const browserPid = browser.process().pid;

for (const program of PROGRAMS) {
  const files = [".wasm", ".js"].map((e) => readFileSync(join(webBuild, "bin", program + e)));
  const raw = files.reduce((n, f) => n + f.length, 0);
  const gz = files.reduce((n, f) => n + gzipSync(f, { level: 9 }).length, 0);
  const br = files.reduce(
    (n, f) => n + brotliCompressSync(f, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    0,
  );
  console.log(
    `${program}: .wasm + .js ${(raw / 1024).toFixed(0)} KiB, gzip -9 ${(gz / 1024).toFixed(0)} KiB, brotli ${(br / 1024).toFixed(0)} KiB`,
  );
}

// Page load (navigation start) to the first frame on the canvas, a fresh page each time.
for (const program of PROGRAMS) {
  const times = [];
  for (let i = 0; i < 7; i++) {
    const page = await openProgram(browser, server, program);
    times.push(await page.evaluate(() => Module.retroHost.firstFrameMs));
    await page.close();
  }
  console.log(`${program}: page load to first frame ${median(times).toFixed(0)} ms (median of 7, local server)`);
}

// Main-thread CPU of the page over `seconds`: the renderer's task time over the wall time.
async function cpu(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const task = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const t0 = await task(),
    w0 = Date.now();
  await sleep(seconds * 1000);
  const share = (await task()) - t0;
  await cdp.detach();
  return (100 * share) / ((Date.now() - w0) / 1000);
}

{
  const page = await openProgram(browser, server, "curvex");
  await sleep(500);
  console.log(`curvex waiting for a formula: ${(await cpu(page, 5)).toFixed(2)} % of a core (5 s)`);
  await page.close();
}

// CPU time (user + system, ms) of this bench's browser's renderer and GPU processes, by kind,
// from /proc: what the page costs the machine, compositing included.
function processTimes() {
  const tick = 10; // ms per clock tick (USER_HZ 100)
  const procs = new Map();
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d)))
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "latin1");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      procs.set(Number(pid), {
        parent: Number(fields[1]),
        ms: (Number(fields[11]) + Number(fields[12])) * tick,
        cmd: readFileSync(`/proc/${pid}/cmdline`, "latin1"),
      });
    } catch {
      // ended meanwhile
    }
  const ours = (pid) => {
    for (let p = pid; p > 1 && procs.has(p); p = procs.get(p).parent) if (p === browserPid) return true;
    return false;
  };
  const times = { renderer: 0, gpu: 0 };
  for (const [pid, p] of procs) {
    const kind = p.cmd.includes("--type=renderer") ? "renderer" : p.cmd.includes("--type=gpu-process") ? "gpu" : null;
    if (kind && ours(pid)) times[kind] += p.ms;
  }
  return times;
}

// The renderer and GPU processes' share of a core over `seconds`, and that of the SDL host's
// process `sdl` (when there is one) over the same seconds.
async function processCpu(seconds, sdl) {
  const t0 = processTimes(),
    s0 = sdl && threadsCpuMs(sdl.pid),
    w0 = Date.now();
  await sleep(seconds * 1000);
  const t1 = processTimes(),
    s1 = sdl && threadsCpuMs(sdl.pid),
    wall = Date.now() - w0;
  const share = (k) => (100 * (t1[k] - t0[k])) / wall;
  return {
    page: `${(share("renderer") + share("gpu")).toFixed(1)} % of a core (renderer ${share("renderer").toFixed(1)} %, GPU ${share("gpu").toFixed(1)} %)`,
    sdl: sdl ? `${((100 * (s1 - s0)) / wall).toFixed(1)} %` : "not run (no Xvfb)",
  };
}

// As a user has it: a 1280 x 800 window, the picture scaled by the host to the page's size,
// and the program in a window of the SDL host at the same time, doing the same. A held key
// repeats on the page as the script host's typematic does by default (10 per second after
// 500 ms). A key typed first starts the page's sound, as any key of a user's does.
const xvfb = await startXvfb();
for (const [program, what, held, typed] of [
  ["skyrook", "playing, no key", null],
  ["skyrook", "playing, Ctrl held (firing)", "Ctrl"],
  ["curvex", "waiting for a formula", null],
  ["curvex", "waiting after a key, the speaker silent", null, "KeyX"],
  ["shapeloom", "waiting for the mouse", null],
]) {
  const script = held ? `hold ${held}\nwait 60000\n` : typed ? "type x\nwait 60000\n" : null;
  const sdl = xvfb && (await startSdl(xvfb.display, program, script));
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await openProgram(browser, server, program, { page });
  if (typed) {
    await page.keyboard.press(typed); // an x, as the SDL host's script types
    await sleep(3000); // past the speaker's sleep after silence
  }
  let repeat = null;
  if (held) {
    await page.keyboard.down("Control");
    await sleep(500);
    repeat = setInterval(() => page.keyboard.down("Control").catch(() => {}), 100);
  }
  await sleep(1000);
  const goal = program === "skyrook" ? "<= 2" : "< 0.5";
  const used = await processCpu(10, sdl);
  console.log(`${program} ${what}: renderer + GPU processes ${used.page}; SDL host beside it ${used.sdl} (10 s, goal ${goal} %)`);
  clearInterval(repeat);
  if (held) await page.keyboard.up("Control");
  await page.close();
  await sdl?.stop();
}
xvfb?.stop();

// The browser's own share for the same processes, to read the lines above by: a page that
// changes a small canvas every display frame (as skyrook's picture does while it fires), and
// one that only wakes every display frame (as skyrook's waits do while its screen is still).
for (const [mode, what] of [
  ["draw", "changes a 64 x 64 canvas every display frame"],
  ["timer", "only runs a timer every display frame"],
]) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`${server.url}floor.html?${mode}`);
  await sleep(1000);
  console.log(`a page that ${what}: renderer + GPU processes ${(await processCpu(10)).page} (10 s, the browser's floor)`);
  await page.close();
}

// skyrook's pace: its idle blips come every 50 passes (the counter's reset makes some gaps
// shorter); the k-th blip's time against the script host's, where a pass is exactly 5 ms. Served
// as scripts/web serves it (cross-origin isolated: timers take fractions of a millisecond) and
// without isolation (whole milliseconds).
{
  const seconds = 10;
  const blips = toneSegments(scriptSound("skyrook", `wait ${seconds * 1000 + 500}\nsound s.wav\nkey Esc\n`, "s.wav"));
  for (const [how, from] of [["cross-origin isolated", server], ["not isolated", plainServer]]) {
    const page = await openProgram(browser, from, "skyrook");
    const share = await cpu(page, seconds);
    const tones = (await page.evaluate(() => Module.retroHost.toneLog)).filter((c) => c.hz > 0);
    const k = Math.min(tones.length, blips.length) - 1;
    const pace = (200 * (blips[k].at - blips[0].at)) / (tones[k].at - tones[0].at);
    console.log(`skyrook (${how}): ${pace.toFixed(1)} passes per second (200 on the script host), ${share.toFixed(1)} % of a core (${seconds} s with no key)`);
    await page.close();
  }
}

// A key press to the frame that shows its character on the canvas: from the keydown event's
// time stamp to the host's frame on the canvas, curvex at its prompt.
{
  const page = await openProgram(browser, server, "curvex");
  await page.evaluate(() => {
    const host = Module.retroHost,
      shown = host.shown;
    window.latencies = [];
    document.getElementById("screen").addEventListener("keydown", (e) => (window.pressedAt = e.timeStamp), true);
    host.shown = function () {
      shown.apply(host, arguments);
      if (window.pressedAt !== undefined) window.latencies.push(performance.now() - window.pressedAt);
      window.pressedAt = undefined;
    };
  });
  for (let i = 0; i < 30; i++) {
    await page.keyboard.press("KeyX");
    await sleep(40);
  }
  const l = await page.evaluate(() => window.latencies);
  console.log(`curvex: key press to canvas ${median(l).toFixed(2)} ms median, ${Math.max(...l).toFixed(2)} ms at most (${l.length} keys)`);
  await page.close();
}

await browser.close();
await server.close();
await plainServer.close();

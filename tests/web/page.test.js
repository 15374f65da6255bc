// The page around the programs: choosing one, what it says when the program cannot run or has
// ended, keys that stay with the program, the sound and fullscreen controls.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { idle, play } from "./drive.js";
import { launch, openProgram, serve } from "./support.js";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const message = (page) =>
  page.evaluate(() => ({
    shown: !document.getElementById("message").hidden,
    text: document.getElementById("message-text").textContent,
    screen: getComputedStyle(document.getElementById("screen")).display !== "none",
  }));

test("the page offers the three programs; an unknown name says so", async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}index.html`);
  const links = await page.$$eval("#chooser .cards a", (as) => as.map((a) => a.getAttribute("href")));
  assert.deepEqual(links, [
    "index.html?program=curvex",
    "index.html?program=skyrook",
    "index.html?program=shapeloom",
  ]);
  await page.goto(`${server.url}index.html?program=doom`);
  const note = await page.$eval("#chooser-note", (p) => (p.hidden ? "" : p.textContent));
  assert.match(note, /no program named .doom./);
  await page.close();
});

// On a phone, with page.js late as over a slow network and no copy of the page yet: the first
// paint is the program's page all the same (nothing on it moves afterwards, the chooser never
// shows), and the program's files are fetched only once that paint is on screen.
test("a program page is first painted as it stays, and the program loads after that paint", async () => {
  for (const program of ["curvex", "skyrook", "shapeloom"]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true });
    await page.setRequestInterception(true);
    page.on("request", (r) => (r.url().endsWith("/page.js") ? setTimeout(() => r.continue(), 300) : r.continue()));
    await page.goto(`${server.url}index.html?program=${program}`);
    await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
    const seen = await page.evaluate(async (program) => {
      const shifts = await new Promise((ok) => {
        new PerformanceObserver((list) => ok(list.getEntries().length))
          .observe({ type: "layout-shift", buffered: true });
        setTimeout(() => ok(0), 200);
      });
      const painted = performance.getEntriesByName("first-contentful-paint")[0].startTime;
      const [script] = performance.getEntriesByName(new URL(`bin/${program}.js`, location.href).href);
      return { shifts, loadedAfterPaint: script.startTime >= painted };
    }, program);
    assert.deepEqual(seen, { shifts: 0, loadedAfterPaint: true }, program);
    await context.close();
  }
});

test("one line in place of the canvas: no WebAssembly, or a .wasm that does not load", async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.WebAssembly;
  });
  await page.goto(`${server.url}index.html?program=skyrook`);
  let m = await message(page);
  assert.ok(m.shown && !m.screen, JSON.stringify(m));
  assert.match(m.text, /cannot run WebAssembly/);
  await page.close();

  const broken = await serve(undefined, (path) => path.endsWith(".wasm"));
  const other = await browser.newPage();
  await other.goto(`${broken.url}index.html?program=curvex`);
  await other.waitForFunction(() => !document.getElementById("message").hidden, { timeout: 10000 });
  m = await message(other);
  assert.ok(!m.screen, "no blank canvas");
  assert.equal(m.text, "Could not load curvex (bin/curvex.wasm): the file could not be fetched.");
  await other.close();
  await broken.close();
});

test("a program that ends says so and starts again", async () => {
  const page = await openProgram(browser, server, "curvex");
  await play(page, "type x\nkey Enter\n");
  await page.keyboard.press("Enter"); // Enter after a plot ends curvex
  await page.waitForFunction(() => !document.getElementById("message").hidden);
  assert.equal((await message(page)).text, "curvex has ended.");
  assert.deepEqual(page.problems, []);
  await page.click("#mute"); // muted before the restart: muted after it
  await Promise.all([page.waitForNavigation(), page.click("#restart")]);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  assert.equal((await message(page)).shown, false);
  const sound = await page.evaluate(() => ({
    label: document.getElementById("mute").textContent,
    muted: Module.retroHost.muted,
  }));
  assert.deepEqual(sound, { label: "Sound: off", muted: true });
  await page.close();

  const game = await openProgram(browser, server, "skyrook");
  await game.keyboard.press("Escape"); // Esc ends skyrook through exit()
  await game.waitForFunction(() => !document.getElementById("message").hidden);
  assert.equal((await message(game)).text, "skyrook has ended.");
  await game.close();
});

test("keys the programs use neither scroll nor leave the canvas", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 400 }); // the page scrolls
  await openProgram(browser, server, "skyrook", { page });
  await page.focus("#screen");
  for (const key of ["ArrowDown", "Space", "PageDown", "End", "Tab", "Backspace", "F3", "Alt"])
    await page.keyboard.press(key);
  const state = await page.evaluate(() => ({
    scrolled: window.scrollY,
    focus: document.activeElement.id,
    url: location.href,
  }));
  assert.deepEqual(state, { scrolled: 0, focus: "screen", url: `${server.url}index.html?program=skyrook` });
  await page.close();
});

test("Alt+Enter toggles fullscreen and does not reach the program; the mute button silences", async () => {
  const page = await openProgram(browser, server, "curvex");
  await play(page, "type x\n");
  const before = await page.evaluate(() => Module.retroHost.frames);
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Alt");
  await page.waitForFunction(() => document.fullscreenElement?.id === "play");
  await idle(page);
  // No plot: the Enter went to the page, not to curvex.
  assert.equal(await page.evaluate(() => Module.retroHost.frames), before);
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Alt");
  await page.waitForFunction(() => !document.fullscreenElement);

  await page.click("#mute");
  const muted = await page.evaluate(() => ({
    label: document.getElementById("mute").textContent,
    gain: Module.retroHost.audio.master.gain.value,
  }));
  assert.deepEqual(muted, { label: "Sound: off", gain: 0 });
  await page.close();
});

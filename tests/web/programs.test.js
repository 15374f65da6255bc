// The three programs in headless Chromium, driven with real key and mouse events: the canvas
// shows, pixel for pixel, what the script host's screenshots of the same actions show.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { clientShot, play } from "./drive.js";
import { difference, frames, launch, openProgram, scriptShots, serve } from "./support.js";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

function same(actual, expected, what) {
  const diff = difference(actual, expected, what.replace(/\.png$/, ""));
  assert.equal(diff, null, `${what}: ${diff}`);
}

test("curvex: two formulas, the second begun by the key after the first plot, and one with π", async () => {
  const script = [
    "type sin(x)*cos(x)",
    "key Enter",
    "shot first.png",
    "type x^2/4-2",
    "key Enter",
    "shot second.png",
    "type 2*cos(π*x/4)",
    "key Enter",
    "shot third.png",
  ].join("\n");
  const expected = scriptShots("curvex", script + "\nkey Enter\n");
  const page = await openProgram(browser, server, "curvex");
  const shots = await play(page, script);
  for (const name of ["first.png", "second.png", "third.png"])
    same(shots[name], expected[name], name);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("shapeloom: a circle dragged, an ellipse by Enter, move, Enter, two triangles and Play", async () => {
  const click = (x, y) => `move ${x} ${y}\npress left\nrelease left\n`;
  const script =
    "key F3\nmove 200 150\npress left\nmove 230 170\nmove 260 200\nrelease left\nshot circle.png\n" +
    "key F4\nmove 400 150\nkey Enter\nmove 440 180\nmove 470 200\nkey Enter\nshot ellipse.png\n" +
    "key Alt+D\nkey 1\n" +
    click(100, 250) +
    click(200, 260) +
    click(150, 350) +
    "press right\nrelease right\nkey Alt+D\nkey 2\n" +
    click(400, 300) +
    click(500, 320) +
    click(450, 400) +
    "press right\nrelease right\nshot triangles.png\n" +
    "key Alt+D\nkey P\nkey P\nkey Enter\nshot played.png\n";
  const expected = scriptShots("shapeloom", script.replace("shot played.png", "wait 2000\nshot played.png"));
  const page = await openProgram(browser, server, "shapeloom");
  const shots = await play(page, script);
  for (const name of ["circle.png", "ellipse.png", "triangles.png", "played.png"])
    same(shots[name], expected[name], name);
  // The window class's HAND cursor is the pointer over the canvas.
  const cursor = await page.$eval("#screen", (c) => c.style.cursor);
  assert.match(cursor, /^url\("data:image\/png;base64,[^"]+"\) \d+ \d+, default$/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("shapeloom: pointer positions are canvas pixels when the page shows the canvas twice as large", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 2400, height: 1700 });
  const big = await openProgram(browser, server, "shapeloom", { page });
  const scale = await big.evaluate(() => {
    const c = document.getElementById("screen");
    return c.getBoundingClientRect().width / c.width;
  });
  assert.equal(scale, 2, "the page shows shapeloom at twice its size in a large window");
  const script = "key F2\nmove 50 60\npress left\nmove 333 221\nrelease left\nshot line.png\n";
  const shots = await play(big, script);
  same(shots["line.png"], scriptShots("shapeloom", script)["line.png"], "line.png");
  await big.close();
});

// Real time: waits until the canvas shows `expected` (a frame at a time, for `ms` at most),
// and fails with the last difference when it never does.
async function becomes(page, expected, what, ms) {
  const end = Date.now() + ms;
  let diff = null;
  for (;;) {
    const seen = await frames(page);
    diff = difference(await clientShot(page), expected);
    if (!diff || Date.now() > end) break;
    await page
      .waitForFunction((n) => window.Module.retroHost.frames > n, { timeout: 200 }, seen)
      .catch(() => {});
  }
  if (diff) same(await clientShot(page), expected, what);
}

test("skyrook: the start screen, the gun moved by Right, and the first aircraft", async () => {
  const expected = scriptShots(
    "skyrook",
    "shot start.png\nwait 100\nkey Right\nshot right.png\nwait 1000\nshot aircraft.png\nkey Esc\n",
  );
  const page = await openProgram(browser, server, "skyrook");
  // The first update step brings an aircraft after 180 passes (0.9 s): the start screen and the
  // gun's move come well before, and nothing else moves until the step after (1.8 s).
  same(await clientShot(page), expected["start.png"], "start.png");
  await page.keyboard.press("ArrowRight");
  await becomes(page, expected["right.png"], "right.png", 600);
  await becomes(page, expected["aircraft.png"], "aircraft.png", 1500);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("skyrook: waits share one wake-up per refresh while the screen changes, per two while still", async () => {
  const page = await openProgram(browser, server, "skyrook");
  // The deadlines the host's waits sleep until, in ms: whole steps of a refresh (16.666 ms).
  await page.evaluate(() => {
    const h = Module.retroHost,
      block = h.block;
    window.deadlines = [];
    h.block = function (untilMs) {
      if (untilMs >= 0) window.deadlines.push(untilMs);
      return block.apply(h, arguments);
    };
  });
  const steps = async (ms) => {
    await page.evaluate(() => (window.deadlines = []));
    await new Promise((ok) => setTimeout(ok, ms));
    return (await page.evaluate(() => window.deadlines)).map((d) => d / 16.666);
  };
  const odd = (s) => s.filter((k) => Math.round(k) % 2 === 1).length / s.length;
  const still = await steps(600); // before the first aircraft, the gun at rest
  await page.keyboard.down("Control"); // the gun fires: shots move every refresh
  await new Promise((ok) => setTimeout(ok, 200));
  const firing = await steps(600);
  await page.keyboard.up("Control");
  for (const k of [...still, ...firing]) assert.ok(Math.abs(k - Math.round(k)) < 1e-6, `${k} refreshes`);
  assert.ok(odd(still) < 0.2, `still: ${still.length} wake-ups, ${odd(still)} on odd refreshes`);
  assert.ok(odd(firing) > 0.3, `firing: ${firing.length} wake-ups, ${odd(firing)} on odd refreshes`);
  assert.deepEqual(page.problems, []);
  await page.close();
});

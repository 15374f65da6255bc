// The page on a phone, by finger (touch emulation, CDP Input.dispatchTouchEvent): shapeloom's
// finger is the mouse's left button and a long press its right, pixel for pixel as the script
// host draws the same actions; a touch or a drag the browser takes away still ends as a release;
// skyrook's on-screen keys are held as keys are; curvex takes text from the device's keyboard.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientShot, idle, play } from "./drive.js";
import { difference, openProgram, scriptShots, serverAndBrowser } from "./support.js";

const shared = serverAndBrowser();

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function phone(program, { width = 390, height = 844 } = {}) {
  const page = await shared.browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await openProgram(shared.browser, shared.server, program, { page });
  page.cdp = await page.createCDPSession();
  return page;
}

// The page point over client pixel (x, y) of the program's screen.
function pagePoint(page, x, y) {
  return page.evaluate(
    (x, y) => {
      const c = document.getElementById("screen"),
        r = c.getBoundingClientRect(),
        client = Module.retroHost.client;
      return {
        x: r.left + ((client.x + x + 0.5) * r.width) / c.width,
        y: r.top + ((client.y + y + 0.5) * r.height) / c.height,
      };
    },
    x,
    y,
  );
}

const touch = (page, type, points) =>
  page.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });

// One finger through client points `path`: down at the first, moved through the rest, lifted
// at the last (or, with `cancel`, taken away by the browser there); `hold` ms before lifting.
async function finger(page, path, { hold = 0, cancel = false } = {}) {
  const at = [];
  for (const [x, y] of path) at.push(await pagePoint(page, x, y));
  await touch(page, "touchStart", [{ ...at[0], id: 1 }]);
  for (const p of at.slice(1)) {
    await touch(page, "touchMove", [{ ...p, id: 1 }]);
    await idle(page);
  }
  if (hold) await sleep(hold);
  await touch(page, cancel ? "touchCancel" : "touchEnd", []);
  await idle(page);
}

const tap = (page, x, y) => finger(page, [[x, y]]);

function same(actual, expected, what) {
  const diff = difference(actual, expected, what);
  assert.equal(diff, null, `${what}: ${diff}`);
}

test("shapeloom by finger: menus, a circle dragged, a polygon ended by a long press, as the mouse does", async () => {
  const click = (x, y) => `move ${x} ${y}\npress left\nrelease left\n`;
  // Draw > Circle, a drag, then Draw > 1st Polygon, three points and the right button.
  const script =
    click(20, -10) +
    click(20, 31) +
    "move 200 150\npress left\nmove 230 170\nmove 260 200\nrelease left\nshot circle.png\n" +
    click(20, -10) +
    click(20, 78) +
    click(100, 250) +
    click(200, 260) +
    click(150, 350) +
    "move 300 300\npress right\nrelease right\nshot polygon.png\n";
  const expected = scriptShots("shapeloom", script);
  const page = await phone("shapeloom");
  await tap(page, 20, -10);
  await tap(page, 20, 31);
  await finger(page, [
    [200, 150],
    [230, 170],
    [260, 200],
  ]);
  same(await clientShot(page), expected["circle.png"], "finger-circle");
  await tap(page, 20, -10);
  await tap(page, 20, 78);
  for (const [x, y] of [
    [100, 250],
    [200, 260],
    [150, 350],
  ])
    await tap(page, x, y);
  await finger(page, [[300, 300]], { hold: 700 }); // a long press: the right button
  same(await clientShot(page), expected["polygon.png"], "finger-polygon");
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("a touch the browser cancels, or a mouse button let go in another tab, ends as a release there", async () => {
  // Line mode, a drag from (100, 100) to (300, 200) released there; the pointer moved on after.
  const script = "key F2\nmove 100 100\npress left\nmove 300 200\nrelease left\nmove 400 50\nshot line.png\n";
  const expected = scriptShots("shapeloom", script)["line.png"];
  const page = await phone("shapeloom");
  await page.keyboard.press("F2");
  await finger(
    page,
    [
      [100, 100],
      [300, 200],
    ],
    { cancel: true },
  );
  await finger(page, [[400, 50]], { cancel: true }); // a touch cancelled before it pressed
  const p = await pagePoint(page, 400, 50);
  await page.mouse.move(p.x, p.y);
  await idle(page);
  same(await clientShot(page), expected, "cancelled-touch");
  await page.close();

  const desk = await openProgram(shared.browser, shared.server, "shapeloom");
  await play(desk, "key F2\nmove 100 100\npress left\nmove 300 200\n");
  const other = await shared.browser.newPage(); // another tab in front: the button is let go there
  await other.bringToFront();
  await desk.mouse.up();
  await other.close();
  await desk.bringToFront();
  const shots = await play(desk, "move 400 50\nshot line.png\n");
  same(shots["line.png"], expected, "button-in-another-tab");
  await desk.close();
});

test("skyrook on a phone: on-screen keys held as keys, several at once, upright and on its side", async () => {
  for (const [width, height] of [
    [390, 844],
    [844, 390],
  ]) {
    const page = await phone("skyrook", { width, height });
    const keys = await page.$$eval("button[data-key]", (bs) =>
      bs.map((b) => {
        const r = b.getBoundingClientRect();
        return { key: b.dataset.key, left: r.left, right: r.right, top: r.top, bottom: r.bottom };
      }),
    );
    assert.deepEqual(keys.map((k) => k.key).sort(), ["Ctrl", "Down", "Esc", "Left", "Right", "Up"]);
    const screen = await page.$eval("#screen", (c) => c.getBoundingClientRect().toJSON());
    for (const k of keys) {
      assert.ok(k.left >= 0 && k.right <= width && k.bottom <= height, `${width}x${height}: ${JSON.stringify(k)} off screen`);
      const overlaps = k.left < screen.right && k.right > screen.left && k.top < screen.bottom && k.bottom > screen.top;
      assert.ok(!overlaps, `${width}x${height}: ${k.key} lies over the picture`);
    }
    // The right thumb holds Fire, then the left thumb Right: the gun fires and moves (Right
    // repeats, as the key pressed last does).
    const centre = (key) => {
      const k = keys.find((b) => b.key === key);
      return { x: (k.left + k.right) / 2, y: (k.top + k.bottom) / 2 };
    };
    const before = await clientShot(page);
    await touch(page, "touchStart", [{ ...centre("Ctrl"), id: 2 }]);
    await touch(page, "touchStart", [
      { ...centre("Ctrl"), id: 2 },
      { ...centre("Right"), id: 1 },
    ]);
    await sleep(900); // past the typematic delay: Right repeats
    const held = await page.evaluate(() => [...Module.retroHost.held].sort());
    await touch(page, "touchEnd", []);
    await sleep(100);
    assert.deepEqual(held, ["ArrowRight", "ControlLeft"]);
    assert.deepEqual(await page.evaluate(() => [...Module.retroHost.held]), []);
    // The gun went right by more than one step: row 250 has it at another place.
    const after = await clientShot(page);
    const gunAt = (shot) => {
      for (let x = 20; x < 640; x++) if (shot.data[(252 * 640 + x) * 4] | shot.data[(252 * 640 + x) * 4 + 1]) return x;
      return -1;
    };
    assert.ok(gunAt(after) - gunAt(before) >= 20, `the gun moved from ${gunAt(before)} to ${gunAt(after)}`);
    await page.close();
  }
});

test("curvex on a phone: a tap brings up the keyboard; its text and the on-screen row type a formula", async () => {
  const script = "type sin(x)^2-x/π\nkey Enter\nshot plot.png\n";
  const expected = scriptShots("curvex", script + "key Enter\n")["plot.png"];
  const page = await phone("curvex");
  await tap(page, 300, 200);
  assert.equal(await page.evaluate(() => document.activeElement.id), "text", "the device keyboard's field has the keys");
  const press = async (key) => {
    const b = await page.$(`button[data-key="${key}"]`);
    const r = await b.boundingBox();
    const p = { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    await touch(page, "touchStart", [{ ...p, id: 3 }]);
    await touch(page, "touchEnd", []);
    await idle(page);
  };
  await page.cdp.send("Input.insertText", { text: "sin" }); // as a phone keyboard types
  await idle(page);
  for (const key of ["(", "x", ")", "^"]) await press(key);
  await page.cdp.send("Input.insertText", { text: "3" });
  await press("Backspace");
  await page.cdp.send("Input.insertText", { text: "2" });
  for (const key of ["-", "x", "/", "π"]) await press(key);
  assert.equal(await page.evaluate(() => document.activeElement.id), "text", "the keys left the keyboard up");
  await press("Enter");
  same(await clientShot(page), expected, "phone-formula");
  await page.close();
});

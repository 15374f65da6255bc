// Keyboards of other layouts: keys found by their place (code), characters by what the layout
// types (key), dead keys composing with the next key; Alt+Enter as on the desktop; shortcuts
// the programs do not use, and every key after a program ends, left to the browser; keys typed
// beside the canvas still reach the program.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientShot, idle } from "./drive.js";
import { difference, openProgram, scriptShots, serverAndBrowser } from "./support.js";

const shared = serverAndBrowser();

// A key of another layout: its place, what it types there (none for a dead key), as Chromium
// reports a real key press.
async function press(cdp, { code, key, keyCode }) {
  const text = key.length === 1 ? key : "";
  const event = { code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
  await cdp.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", ...event, text, unmodifiedText: text });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
}

// sin(x)+x^2 on a French keyboard (parentheses on 5 and the minus key, x on X, + on Shift+=) and
// on a German one, whose ^ is a dead key: ^ then Space types it.
const LAYOUTS = {
  french: [
    { code: "KeyS", key: "s", keyCode: 83 },
    { code: "KeyI", key: "i", keyCode: 73 },
    { code: "KeyN", key: "n", keyCode: 78 },
    { code: "Digit5", key: "(", keyCode: 53 },
    { code: "KeyX", key: "x", keyCode: 88 },
    { code: "Minus", key: ")", keyCode: 219 },
    { code: "Equal", key: "+", keyCode: 187 },
    { code: "KeyX", key: "x", keyCode: 88 },
    { code: "BracketLeft", key: "Dead", keyCode: 221 },
    { code: "Space", key: "^", keyCode: 32 },
    { code: "Digit2", key: "2", keyCode: 50 },
  ],
  german: [
    { code: "KeyS", key: "s", keyCode: 83 },
    { code: "KeyI", key: "i", keyCode: 73 },
    { code: "KeyN", key: "n", keyCode: 78 },
    { code: "Digit8", key: "(", keyCode: 56 },
    { code: "KeyX", key: "x", keyCode: 88 },
    { code: "Digit9", key: ")", keyCode: 57 },
    { code: "BracketRight", key: "+", keyCode: 187 },
    { code: "KeyX", key: "x", keyCode: 88 },
    { code: "Backquote", key: "Dead", keyCode: 220 },
    { code: "Space", key: "^", keyCode: 32 },
    { code: "Digit2", key: "2", keyCode: 50 },
  ],
};

test("other layouts and dead keys type what they show: sin(x)+x^2 as the script host types it", async () => {
  const expected = scriptShots("curvex", "type sin(x)+x^2\nkey Enter\nshot plot.png\nkey Enter\n")["plot.png"];
  for (const [layout, keys] of Object.entries(LAYOUTS)) {
    const page = await openProgram(shared.browser, shared.server, "curvex");
    const cdp = await page.createCDPSession();
    for (const key of keys) {
      await press(cdp, key);
      await idle(page);
    }
    await page.keyboard.press("Enter");
    await idle(page);
    const diff = difference(await clientShot(page), expected, `layout-${layout}`);
    assert.equal(diff, null, `${layout}: ${diff}`);
    await page.close();
  }
});

test("Alt+Enter in shapeloom only toggles fullscreen, as on the desktop: no menu opens", async () => {
  const page = await openProgram(shared.browser, shared.server, "shapeloom");
  await idle(page);
  const before = await clientShot(page);
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Alt");
  await page.waitForFunction(() => document.fullscreenElement);
  await idle(page);
  // A menu opened by the lone Alt would take Down and Enter: Draw > Line, then F2's line mode.
  await page.keyboard.press("ArrowDown");
  await idle(page);
  assert.equal(difference(await clientShot(page), before, "alt-enter"), null);
  await page.close();
});

test("shortcuts the programs do not use and every key after the end are the browser's", async () => {
  const page = await openProgram(shared.browser, shared.server, "skyrook");
  // Whether the page kept a key from the browser (preventDefault), seen after every handler.
  const kept = (code, ctrl = false) =>
    page.evaluate(
      (code, ctrl) => {
        const e = new KeyboardEvent("keydown", { code, key: code, ctrlKey: ctrl, bubbles: true, cancelable: true });
        document.getElementById("screen").dispatchEvent(e);
        document.getElementById("screen").dispatchEvent(new KeyboardEvent("keyup", { code, key: code, bubbles: true }));
        return e.defaultPrevented;
      },
      code,
      ctrl,
    );
  for (const code of ["KeyL", "KeyT", "KeyW", "Tab", "Digit1"]) assert.equal(await kept(code, true), false, `Ctrl+${code}`);
  for (const code of ["ArrowLeft", "ControlLeft", "Space"]) assert.equal(await kept(code, code !== "Space"), true, code);
  // After a click on a page control the keys are the program's again.
  await page.click("#mute");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  // A key typed while the page itself has the keyboard (after a click beside the canvas) is the
  // program's: Esc ends skyrook.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.getElementById("message").hidden);
  for (const code of ["Space", "ArrowDown", "KeyA"]) assert.equal(await kept(code), false, `${code} after the end`);
  await page.close();
});

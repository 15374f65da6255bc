// Fullscreen: the Fullscreen button and Alt+Enter show the program alone, Esc is then the
// program's (the page asks the browser for it with the Keyboard Lock API) until the program
// ends, and a browser without element fullscreen is offered no button.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openProgram, serverAndBrowser } from "./support.js";

const shared = serverAndBrowser();

// Headless Chromium has no real keyboard lock (and gives every key to the page even in
// fullscreen): navigator.keyboard is a stand-in that keeps the keys locked, and the page's
// fullscreenchange events are counted, so a test can wait for the page to have handled one.
async function lockedPage() {
  const page = await shared.browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.lockedKeys = null;
    window.fullscreenChanges = 0;
    Object.defineProperty(navigator, "keyboard", {
      value: {
        lock: async (keys) => {
          window.lockedKeys = keys;
        },
        unlock: () => {
          window.lockedKeys = null;
        },
      },
    });
    document.addEventListener("fullscreenchange", () => window.fullscreenChanges++);
  });
  return openProgram(shared.browser, shared.server, "skyrook", { page });
}

// What holds once the page has handled its `n`th fullscreenchange.
async function afterChange(page, n) {
  await page.waitForFunction((n) => window.fullscreenChanges === n, { timeout: 5000 }, n);
  return page.evaluate(() => ({ fullscreen: document.fullscreenElement?.id ?? null, locked: window.lockedKeys }));
}

async function altEnter(page) {
  await page.keyboard.down("Alt");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Alt");
}

test("in fullscreen, from the button or Alt+Enter, Esc is the program's until it ends", async () => {
  const page = await lockedPage();
  const full = { fullscreen: "play", locked: ["Escape"] };
  await page.click("#fullscreen");
  assert.deepEqual(await afterChange(page, 1), full, "the button");
  await altEnter(page);
  assert.deepEqual(await afterChange(page, 2), { fullscreen: null, locked: null }, "Alt+Enter leaves");
  await altEnter(page);
  assert.deepEqual(await afterChange(page, 3), full, "Alt+Enter enters");
  // Esc ends skyrook; the page stays in fullscreen and gives Esc back to the browser.
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.getElementById("message").hidden);
  assert.deepEqual(await afterChange(page, 3), { fullscreen: "play", locked: null }, "after the end");
  assert.deepEqual(page.problems, []);
  await page.close();
});

// Browsers without element fullscreen (a phone's may have it for videos only).
const WITHOUT = {
  "fullscreen not enabled": () => Object.defineProperty(document, "fullscreenEnabled", { value: false }),
  "no requestFullscreen": () => delete Element.prototype.requestFullscreen,
};

test("without element fullscreen there is no Fullscreen button and Alt+Enter says why", async () => {
  for (const [name, stub] of Object.entries(WITHOUT)) {
    const page = await shared.browser.newPage();
    await page.evaluateOnNewDocument(stub);
    await openProgram(shared.browser, shared.server, "skyrook", { page });
    assert.equal(await page.$eval("#fullscreen", (b) => b.hidden), true, name);
    await altEnter(page);
    await page.waitForFunction(() => document.getElementById("status").textContent, { timeout: 5000 });
    const seen = await page.evaluate(() => ({
      status: document.getElementById("status").textContent,
      fullscreen: !!document.fullscreenElement,
    }));
    assert.deepEqual(seen, { status: "This browser shows no page in fullscreen.", fullscreen: false }, name);
    assert.deepEqual(page.problems, [], name);
    await page.close();
  }
});

// The page's life: hidden behind another tab, the program's time stands still and the speaker
// is silent, with or without the cross-origin isolation headers, and both go on when it is shown
// again; a program that ends leaves the speaker silent.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, openProgram, serve } from "./support.js";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const state = (page) =>
  page.evaluate(() => ({
    clock: Module.retroHost.clock(),
    frames: Module.retroHost.frames,
    tone: Module.retroHost.toneLog.at(-1)?.at,
    audio: Module.retroHost.audio?.context.state,
    visible: document.visibilityState,
  }));

for (const isolated of [true, false])
  test(`skyrook hidden stands still and is silent, then goes on (${isolated ? "" : "not "}isolated)`, async () => {
    const server = await serve(undefined, undefined, { isolated });
    const page = await openProgram(browser, server, "skyrook");
    await page.keyboard.press("Shift"); // starts the sound; the game ignores it
    await sleep(500);
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(100);
    const hidden = await state(page);
    await sleep(1500);
    const still = await state(page);
    assert.equal(hidden.visible, "hidden");
    assert.ok(still.clock - hidden.clock < 1, `the clock ran ${still.clock - hidden.clock} ms while hidden`);
    assert.equal(still.frames, hidden.frames, "frames while hidden");
    assert.equal(still.tone, hidden.tone, "tones while hidden");
    assert.equal(still.audio, "suspended");
    await page.bringToFront();
    await other.close();
    await sleep(1200);
    const shown = await state(page);
    assert.ok(shown.clock - still.clock > 800, "the clock goes on when shown");
    // The first aircraft comes 0.9 s into the game, and the speaker blips on.
    assert.ok(shown.frames > still.frames && shown.tone > still.tone, "the game goes on when shown");
    assert.equal(shown.audio, "running");
    await page.close();
    await server.close();
  });

test("skyrook ended with its limit alarm sounding leaves the speaker silent", async () => {
  const server = await serve();
  const page = await openProgram(browser, server, "skyrook");
  await page.keyboard.down("ArrowLeft"); // held: the gun runs to the left limit
  await page.waitForFunction(() => Module.retroHost.toneLog.at(-1)?.hz === 1200, { timeout: 10000 });
  await page.keyboard.up("ArrowLeft");
  await sleep(200);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.getElementById("message").hidden);
  const end = await page.evaluate(() => ({
    alarm: Module.retroHost.toneLog.at(-1).hz,
    audio: Module.retroHost.audio.context.state,
    gain: Module.retroHost.audio.gain.gain.value,
  }));
  assert.ok(end.alarm > 1000, "the alarm was on as the game ended");
  assert.deepEqual({ audio: end.audio, gain: end.gain }, { audio: "closed", gain: 0 });
  await page.close();
  await server.close();
});

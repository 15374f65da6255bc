// The speaker in the page: the tone timeline the host keeps (host clock) and what it placed on
// the Web Audio clock hold the same tones as the script host's recording of the same actions.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { play } from "./drive.js";
import { launch, openProgram, scriptSound, serve, toneSegments } from "./support.js";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const speaker = (page) =>
  page.evaluate(() => ({ log: Module.retroHost.toneLog, scheduled: Module.retroHost.scheduled }));

// Each change of `log` appears on the audio clock at the same distance from the first.
function sameOnAudioClock(log, scheduled) {
  assert.ok(scheduled.length >= log.length, "every tone change was placed on the audio clock");
  const placed = scheduled.slice(scheduled.length - log.length);
  for (let i = 0; i < log.length; i++) {
    assert.equal(placed[i].hz, log[i].hz);
    const want = (log[i].at - log[0].at) / 1e6,
      got = placed[i].t - placed[0].t;
    assert.ok(Math.abs(got - want) < 1e-6, `change ${i} at ${got} s on the audio clock, not ${want}`);
  }
}

test("curvex: the 99th character of a line beeps 900 Hz for a third of a second", async () => {
  const line = "type " + "x".repeat(99);
  const [beep] = toneSegments(scriptSound("curvex", `${line}\nwait 500\nsound beep.wav\n`, "beep.wav"));
  const page = await openProgram(browser, server, "curvex");
  await play(page, line);
  const { log, scheduled } = await speaker(page);
  assert.equal(log.length, 2, JSON.stringify(log));
  assert.equal(log[0].hz, 900);
  assert.equal(log[1].hz, 0);
  // The same tone as the script host's, to the sample.
  assert.ok(Math.abs(beep.hz - 900) < 9, `the script host's beep is ${beep.hz} Hz`);
  const length = log[1].at - log[0].at;
  assert.ok(Math.abs(length - beep.length) <= 1e6 / 44100, `${length} us, ${beep.length} us there`);
  sameOnAudioClock(log, scheduled);
  await page.close();
});

test("curvex: the audio context sleeps through silence, and the next beep wakes it in step", async () => {
  const page = await openProgram(browser, server, "curvex");
  const state = () => page.evaluate(() => Module.retroHost.audio.context.state);
  await play(page, "type " + "x".repeat(99)); // the 99th character beeps
  await new Promise((ok) => setTimeout(ok, 2600)); // the beep's third of a second, then silence
  assert.equal(await state(), "suspended");
  await play(page, "type x"); // one more than the line holds, again
  await page.waitForFunction(() => Module.retroHost.toneLog.length === 4);
  await new Promise((ok) => setTimeout(ok, 500));
  assert.equal(await state(), "running");
  const { log, scheduled } = await speaker(page);
  assert.deepEqual(log.map((c) => c.hz), [900, 0, 900, 0]);
  sameOnAudioClock(log.slice(2), scheduled);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("skyrook: idle blips of one pass, at the script host's pitch and pace", async () => {
  const blips = toneSegments(scriptSound("skyrook", "wait 1500\nsound idle.wav\nkey Esc\n", "idle.wav"));
  assert.ok(blips.length >= 5, `the script host blips ${blips.length} times in 1.5 s`);
  const page = await openProgram(browser, server, "skyrook");
  await page.keyboard.down("Shift"); // a key that starts the sound and that the game ignores
  await page.keyboard.up("Shift");
  await new Promise((ok) => setTimeout(ok, 1500));
  const { log, scheduled } = await speaker(page);
  const tones = log.filter((c) => c.hz > 0);
  assert.ok(tones.length >= 4, `the page blipped ${tones.length} times in 1.5 s`);
  for (const t of tones) {
    const i = log.indexOf(t);
    assert.ok(Math.abs(t.hz - blips[0].hz) < 0.05 * t.hz, `a blip of ${t.hz} Hz`);
    // One pass of the loop: 5 ms on the script host; real time adds the browser's timer slack.
    if (i + 1 < log.length) {
      const length = log[i + 1].at - t.at;
      assert.equal(log[i + 1].hz, 0);
      assert.ok(length >= 4000 && length < 50000, `a blip of ${length} us`);
    }
  }
  // The same passes per second: each blip comes about when the script host's does.
  for (let i = 0; i < tones.length && i < blips.length; i++)
    assert.ok(
      Math.abs(tones[i].at - blips[i].at) < 0.2 * blips[i].at + 20000,
      `blip ${i} at ${tones[i].at} us, at ${blips[i].at} us on the script host`,
    );
  sameOnAudioClock(log.slice(log.length - 6), scheduled);
  await page.close();
});

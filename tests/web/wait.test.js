// The web host's waits (host/web/web_host.js run here in Node.js, which has the same timers,
// message ports and Atomics.waitAsync as the page): a wait for input sets no timer at all, a
// deadline is kept without spinning through the wait, and an event ends a wait at once without
// the ended wait's timer cutting a later one short. Both timer kinds: whole-ms setTimeout, and
// the fractional Atomics.waitAsync of a cross-origin isolated page.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { root } from "./support.js";

const source = readFileSync(join(root, "host/web/web_host.js"), "utf8");
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A fresh host side; `timers` lists every timer it sets as { kind, ms }.
function browserSide(fractional) {
  const timers = [];
  const atomics = Object.create(Atomics);
  atomics.waitAsync = (...args) => {
    timers.push({ kind: "waitAsync", ms: args[3] });
    return Atomics.waitAsync(...args);
  };
  const countedSetTimeout = (f, ms) => {
    timers.push({ kind: "setTimeout", ms });
    return setTimeout(f, ms);
  };
  const host = new Function("Module", "setTimeout", "Atomics", `${source}\nreturn RetroHost;`)(
    {},
    countedSetTimeout,
    atomics,
  );
  host.makeTimers();
  host.cell = fractional ? new Int32Array(new SharedArrayBuffer(4)) : null;
  host.timers = timers;
  return host;
}

// Runs `body` on a fresh host side, closing its message port after (an open one keeps Node.js
// running).
async function withHost(fractional, body) {
  const host = browserSide(fractional);
  try {
    await body(host);
  } finally {
    host.port.close();
  }
}

const kinds = [
  { name: "whole-ms timers", fractional: false, kind: "setTimeout" },
  { name: "fractional timers", fractional: true, kind: "waitAsync" },
];

test("a wait for input with no deadline sets no timer and ends with the first event", () =>
  withHost(false, async (host) => {
    let ended = false;
    const wait = host.block(-1).then(() => (ended = true));
    await sleep(30);
    assert.equal(ended, false);
    assert.equal(host.waitingForInput, true);
    assert.deepEqual(host.timers, []);
    host.push({ type: host.KEY_DOWN, code: "KeyA" });
    await wait;
    assert.equal(host.waitingForInput, false);
  }));

for (const { name, fractional, kind } of kinds)
  test(`${name}: a deadline wait ends at its deadline, on one timer for nearly all of it`, () =>
    withHost(fractional, async (host) => {
      for (const ms of [12.3, 5, 0.2]) {
        host.timers.length = 0;
        const until = performance.now() + ms;
        await host.block(until);
        assert.ok(performance.now() >= until, `a wait of ${ms} ms ended before its deadline`);
        // Yielding, which comes back at once, fills at most the last millisecond.
        if (ms >= 5) {
          assert.equal(host.timers[0]?.kind, kind, `a wait of ${ms} ms set no timer`);
          assert.ok(host.timers[0].ms >= ms - 1, JSON.stringify(host.timers));
        }
      }
    }));

for (const { name, fractional } of kinds)
  test(`${name}: an event ends a deadline wait at once; that wait's timer leaves the next alone`, () =>
    withHost(fractional, async (host) => {
      const first = performance.now() + 40;
      setTimeout(() => host.push({ type: host.KEY_DOWN, code: "KeyA" }), 5);
      await host.block(first);
      assert.ok(performance.now() < first, "the event ended the wait");
      host.queue.length = 0; // the program took it
      host.timers.length = 0;
      const second = performance.now() + 80;
      await host.block(second);
      assert.ok(performance.now() >= second, "the first wait's timer ended the second early");
      const long = host.timers.filter((t) => t.ms >= 1);
      assert.equal(long.length, 1, `one timer for the second wait, not ${JSON.stringify(long)}`);
    }));

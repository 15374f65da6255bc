// Replay and recording in the page: a recording made in the page replays on the script host to
// the pictures the page saved; a recording made on the desktop replays in the page to the script
// host's files; links and dropped files replay; bad input is refused with a line that says why.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { play } from "./drive.js";
import { decodePng, difference, launch, openProgram, root, scriptFiles, serve, watchedFiles } from "./support.js";

const fixtures = join(root, "tests/web/fixtures");
const desktopRecording = join(fixtures, "skyrook-desktop.script");

let server, browser, scratch;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "retro-web-replay-"));
  server = await serve(undefined, undefined, {
    files: { "/replays/skyrook.script": desktopRecording },
  });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const status = (page) => page.$eval("#status", (s) => s.textContent);

// A page whose downloads land in a folder of their own; `downloaded(pattern)` waits for a
// finished file whose name matches and returns its name and bytes.
async function downloadingPage() {
  const page = await browser.newPage();
  const dir = mkdtempSync(join(scratch, "downloads-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
  page.problems = [];
  page.on("pageerror", (e) => page.problems.push(e.message));
  page.downloaded = async (pattern) => {
    for (let tries = 0; tries < 200; tries++) {
      const name = readdirSync(dir).find((f) => pattern.test(f));
      if (name) return { name, bytes: readFileSync(join(dir, name)) };
      await new Promise((ok) => setTimeout(ok, 50));
    }
    throw new Error(`no download matching ${pattern} in ${dir}: ${readdirSync(dir)}`);
  };
  return page;
}

async function untilStatus(page, pattern, timeout = 30000) {
  await page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById("status").textContent),
    { timeout },
    pattern.source,
  );
  return status(page);
}

// The files a replay offered (#replay-files), by name.
async function offered(page) {
  const files = await page.$$eval("#replay-files a", (links) =>
    Promise.all(
      links.map(async (a) => {
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        let s = "";
        for (let i = 0; i < bytes.length; i += 0x8000)
          s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return [a.download, btoa(s)];
      }),
    ),
  );
  return Object.fromEntries(files.map(([name, b64]) => [name, Buffer.from(b64, "base64")]));
}

// What a user does while the program is recorded, in the browser tests' script words (played
// with real input by drive.js), with "screenshot" for a click of the Screenshot button.
const sessions = [
  {
    program: "skyrook",
    actions: [
      "wait 400", "key Right", "key Right", "wait 150",
      "hold Ctrl", "wait 900", "screenshot", "wait 300", "release Ctrl",
      "key Left", "key Up", "wait 500", "screenshot",
    ],
  },
  { program: "curvex", actions: ["type sin(x)*x", "key Enter", "wait 300", "screenshot"] },
  {
    program: "shapeloom",
    // Enter, move, Enter draws as press, move, release does, and leaves the mouse free for the
    // Screenshot button while the rubber band is out.
    actions: ["key F3", "move 200 150", "key Enter", "move 260 190", "wait 100", "screenshot",
      "move 250 180", "key Enter", "wait 100", "screenshot"],
  },
];

async function perform(page, actions) {
  await page.focus("#screen");
  for (const action of actions) {
    if (action === "screenshot") {
      await page.click("#screenshot");
      await page.focus("#screen"); // as a user clicks back into the program
    } else if (/^(hold|release) (Ctrl|Shift)$/.test(action)) {
      const key = action.endsWith("Ctrl") ? "Control" : "Shift";
      await (action.startsWith("hold") ? page.keyboard.down(key) : page.keyboard.up(key));
    } else {
      await play(page, action + "\n", { settle: false });
    }
  }
}

for (const { program, actions } of sessions)
  test(`${program} recorded in the page replays on the script host and in a window to the page's screenshots`, async () => {
    const page = await downloadingPage();
    await page.goto(`${server.url}index.html?program=${program}`);
    await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
    // Record restarts the program, and records from its start.
    await Promise.all([page.waitForNavigation(), page.click("#record")]);
    await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
    assert.equal(await page.$eval("#record", (b) => b.textContent), "Stop recording");
    await perform(page, actions);
    await page.click("#record");
    const recording = await page.downloaded(new RegExp(`^${program}-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.script$`));
    const script = recording.bytes.toString("utf8");
    assert.match(await status(page), new RegExp(`Recording saved as ${recording.name}`));

    const shotLines = script.split("\n").filter((l) => l.startsWith("shot "));
    assert.equal(shotLines.length, actions.filter((a) => a === "screenshot").length, script);
    const replayed = scriptFiles(program, script);
    const watched = await watchedFiles(program, script);
    for (const line of shotLines) {
      const name = line.slice(5);
      assert.match(name, new RegExp(`^${program}-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?\\.png$`));
      const saved = await page.downloaded(new RegExp(`^${name.replace(/\./g, "\\.")}$`));
      const diff = difference(decodePng(saved.bytes), decodePng(replayed[name]), `record-${program}`);
      assert.equal(diff, null, `${name} of\n${script}`);
      assert.ok(watched[name].equals(replayed[name]), `${name} watched in a window differs from the script host's`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

test("a desktop recording of skyrook replays in the page to the script host's shots and sound", async () => {
  const script = readFileSync(desktopRecording, "utf8");
  assert.match(script, /^shot /m, "the recording has Ctrl+F5 shots");
  const expected = scriptFiles("skyrook", script);

  const page = await downloadingPage();
  await page.goto(`${server.url}index.html?program=skyrook&replay=replays/skyrook.script`);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  assert.match(await status(page), /^Replaying skyrook\.script: keys and clicks are ignored/);
  // The user's keys change nothing while the replay plays.
  await page.focus("#screen");
  for (const key of ["ArrowLeft", "ArrowLeft", "Control", "ArrowUp"]) await page.keyboard.press(key);
  assert.equal(await untilStatus(page, /Replay finished/), "Replay finished");

  const files = await offered(page);
  assert.deepEqual(Object.keys(files).sort(), Object.keys(expected).sort());
  for (const [name, bytes] of Object.entries(expected)) {
    if (name.endsWith(".wav")) assert.ok(files[name].equals(bytes), `${name}: not the script host's bytes`);
    else assert.equal(difference(decodePng(files[name]), decodePng(bytes), `desktop-${name}`), null, name);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("a link replays the recording; a script too long for one; a dropped recording", async () => {
  // A short curvex session, recorded, then shared as a link.
  const page = await downloadingPage();
  await page.goto(`${server.url}index.html?program=curvex#record`);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  await perform(page, ["type x*x", "key Enter", "wait 200", "screenshot"]);
  await page.click("#record");
  const recording = await page.downloaded(/\.script$/);
  const saved = await page.downloaded(/\.png$/);
  await page.click("#copy-link");
  const link = await page.$eval("#link", (box) => box.value);
  const hash = new URL(link).hash;
  assert.match(hash, /^#script=[A-Za-z0-9_-]+$/);
  assert.equal(Buffer.from(hash.slice(8), "base64url").toString("utf8"), recording.bytes.toString("utf8"));

  const watcher = await browser.newPage();
  await watcher.goto(link);
  await watcher.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  assert.equal(await untilStatus(watcher, /Replay finished/), "Replay finished");
  const replayed = (await offered(watcher))[saved.name];
  assert.equal(difference(decodePng(replayed), decodePng(saved.bytes), "link"), null);
  await watcher.close();

  // A script of more than 8 KB, opened with the toolbar's control, replays, but makes no link.
  const long = join(scratch, "long.script");
  writeFileSync(long, "# curvex\n" + "# padding to make the script long\n".repeat(300) + "type x\nkey Enter\nshot long.png\n");
  const input = await page.$("#script-file");
  await Promise.all([page.waitForNavigation(), input.uploadFile(long)]);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  await untilStatus(page, /Replay finished/);
  assert.deepEqual(Object.keys(await offered(page)), ["long.png"]);
  await page.click("#copy-link");
  assert.equal(
    await status(page),
    "No link: the script is 10 KB, and a link holds 8 KB of script. Share the file long.script instead.",
  );

  // A recording dropped on the page opens the program its first line names.
  const dropped = "# skyrook, recorded 2027-01-02 11:45:00\nwait 300\nkey Right\nshot dropped.png\n";
  await Promise.all([
    page.waitForNavigation(),
    page.evaluate((text) => {
      const data = new DataTransfer();
      data.items.add(new File([text], "game.script"));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
    }, dropped),
  ]);
  assert.match(page.url(), /\?program=skyrook$/);
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  await untilStatus(page, /Replay finished/);
  const shot = (await offered(page))["dropped.png"];
  const expected = scriptFiles("skyrook", dropped)["dropped.png"];
  assert.equal(difference(decodePng(shot), decodePng(expected), "dropped"), null);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("what cannot be replayed is refused with a line that says why, and the program runs", async () => {
  const b64 = (text) => Buffer.from(text).toString("base64url");
  const cases = [
    ["&replay=http://example.com/game.script", /^Not replayed: http:\/\/example\.com\/game\.script is not on this site; the page replays scripts from http:\/\/127\.0\.0\.1:\d+ only\.$/],
    ["&replay=replays/missing.script", /^Not replayed: could not fetch http:\/\/127\.0\.0\.1:\d+\/replays\/missing\.script: 404 Not Found\.$/],
    ["#script=not*base64", /^Not replayed: the link's script is damaged/],
    [`#script=${b64("wait 10\nhold Nope\n")}`, /^Not replayed: the link's script, line 2: unknown key 'Nope'\.$/],
  ];
  for (const [query, expected] of cases) {
    const page = await openProgram(browser, server, "curvex", { query });
    assert.match(await status(page), expected, query);
    assert.deepEqual(page.problems, [], query);
    await page.close();
  }
  // A file that is no script, opened from the toolbar.
  const page = await openProgram(browser, server, "skyrook");
  const other = join(scratch, "notes.txt");
  writeFileSync(other, "key Enter\n");
  await (await page.$("#script-file")).uploadFile(other);
  await untilStatus(page, /^Not replayed: notes\.txt is not a \.script file\.$/);
  assert.ok(existsSync(other));
  await page.close();
});

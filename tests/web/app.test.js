// The page as an app: scripts/web serves the folder the build assembles for the page and nothing
// else of the build; after one visit the page and all three programs run with the network gone;
// each program page names its own manifest and icon; opened as a file it says how to serve it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { clientShot, play } from "./drive.js";
import { difference, launch, openProgram, root, scriptShots, serve, webBuild } from "./support.js";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

test("scripts/web serves the page's own files and none of the build's", async () => {
  const server = spawn(join(root, "scripts/web"), [], { stdio: ["ignore", "pipe", "inherit"], detached: true });
  try {
    const url = await new Promise((ok, fail) => {
      let out = "";
      server.stdout.on("data", (d) => {
        out += d;
        const m = /at (http:\S+)\/index\.html/.exec(out);
        if (m) ok(m[1]);
      });
      server.on("exit", (code) => fail(new Error(`scripts/web ended with status ${code}`)));
    });
    const status = async (path) => (await fetch(`${url}/${path}`)).status;
    for (const path of ["index.html", "sw.js", "files.json", "bin/curvex.wasm", "icons/skyrook.svg"])
      assert.equal(await status(path), 200, path);
    for (const path of ["CMakeCache.txt", "compile_commands.json", "bin/curvex", "host/CMakeFiles", "../CMakeCache.txt", "%2e%2e/CMakeCache.txt"])
      assert.equal(await status(path), 404, path);
    const wasm = await fetch(`${url}/bin/shapeloom.wasm`);
    assert.equal(wasm.headers.get("content-type"), "application/wasm");
    assert.equal(wasm.headers.get("cross-origin-embedder-policy"), "require-corp");
  } finally {
    process.kill(-server.pid);
  }
});

test("after one visit the page and all three programs run with the network gone", async () => {
  const server = await serve();
  const page = await openProgram(browser, server, "curvex");
  const manifest = await page.$eval("#manifest", (l) => l.href);
  const app = await (await fetch(manifest)).json();
  assert.equal(app.start_url, "index.html?program=curvex");
  assert.equal(app.icons[0].src, "icons/curvex.svg");
  // The service worker has kept every file of the page's folder.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const files = await (await fetch("files.json")).json();
    const cache = await caches.open("retro-page");
    for (;;) {
      const kept = await Promise.all(files.map((f) => cache.match(f)));
      if (kept.every(Boolean)) return;
      await new Promise((ok) => setTimeout(ok, 50));
    }
  });
  await server.close();
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  const script = "type 1/x\nkey Enter\nshot plot.png\n";
  const expected = scriptShots("curvex", script + "key Enter\n")["plot.png"];
  const shots = await play(page, script);
  assert.equal(difference(shots["plot.png"], expected, "offline-curvex"), null);
  for (const program of ["skyrook", "shapeloom"]) {
    await page.goto(`${server.url}index.html?program=${program}`);
    await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test("opened as a file, the page says in one line to serve it", async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(join(webBuild, "index.html")).href + "?program=curvex");
  const seen = await page.evaluate(() => ({
    note: document.getElementById("file-note").hidden ? "" : document.getElementById("file-note").textContent,
    run: !document.getElementById("run").hidden,
  }));
  assert.equal(seen.run, false, "no black canvas");
  assert.match(seen.note.replace(/\s+/g, " "), /serve it with scripts\/web/);
  await page.close();
});

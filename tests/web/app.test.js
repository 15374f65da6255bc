// The page as an app: scripts/web serves the folder the build assembles for the page and nothing
// else of the build; after one visit the page and all three programs run with the network gone;
// each program page names its own manifest and icons, and every icon a manifest names is served
// as it says; opened as a file it says how to serve it.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { clientShot, play } from "./drive.js";
import {
  decodePng,
  difference,
  launch,
  openProgram,
  root,
  scriptShots,
  scriptsWeb,
  serve,
  webBuild,
} from "./support.js";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

test("scripts/web serves the page's own files and none of the build's", async () => {
  const { url, stop } = await scriptsWeb();
  try {
    const status = async (path) => (await fetch(`${url}/${path}`)).status;
    for (const path of ["index.html", "sw.js", "files.json", "bin/curvex.wasm", "icons/skyrook.svg"])
      assert.equal(await status(path), 200, path);
    for (const path of ["CMakeCache.txt", "compile_commands.json", "bin/curvex", "host/CMakeFiles", "../CMakeCache.txt", "%2e%2e/CMakeCache.txt"])
      assert.equal(await status(path), 404, path);
    const wasm = await fetch(`${url}/bin/shapeloom.wasm`);
    assert.equal(wasm.headers.get("content-type"), "application/wasm");
    assert.equal(wasm.headers.get("cross-origin-embedder-policy"), "require-corp");
  } finally {
    stop();
  }
});

const PROGRAMS = ["curvex", "skyrook", "shapeloom"];
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// The icon at `url` as served: its content type and, for a PNG, its size as "WxH" and how many
// colours it has (one would be a blank picture).
async function servedIcon(url) {
  const response = await fetch(url);
  const bytes = Buffer.from(await response.arrayBuffer());
  const icon = { status: response.status, type: response.headers.get("content-type") };
  if (bytes.subarray(0, 8).equals(PNG_SIGNATURE)) {
    const png = decodePng(bytes);
    const colours = new Set();
    for (let i = 0; i < png.data.length; i += 4) colours.add(png.data.readUInt32BE(i));
    Object.assign(icon, { sizes: `${png.width}x${png.height}`, colours: colours.size });
  } else if (/^<svg[\s>]/.test(bytes.toString())) icon.sizes = "any";
  return icon;
}

test("every icon of the manifests is served as its type and size say, and kept for offline", async () => {
  const { url, stop } = await scriptsWeb();
  try {
    const kept = await (await fetch(`${url}/files.json`)).json();
    for (const manifest of ["app", ...PROGRAMS].map((name) => `${name}.webmanifest`)) {
      const { icons } = await (await fetch(`${url}/${manifest}`)).json();
      assert.deepEqual([...new Set(icons.map((i) => i.type))], ["image/svg+xml", "image/png"], manifest);
      for (const { src, sizes, type } of icons) {
        const { colours, ...served } = await servedIcon(`${url}/${src}`);
        assert.deepEqual(served, { status: 200, type, sizes }, `${manifest}: ${src}`);
        assert.ok(colours === undefined || colours > 1, `${manifest}: ${src} is blank`);
        assert.ok(kept.includes(src), `${manifest}: ${src} is not in the offline copy`);
      }
    }
  } finally {
    stop();
  }
});

test("the home screen icon of iOS follows the program the page shows, a 180 x 180 PNG", async () => {
  const server = await serve();
  const page = await browser.newPage();
  try {
    for (const program of ["", ...PROGRAMS]) {
      await page.goto(`${server.url}index.html${program && `?program=${program}`}`);
      const href = await page.$eval('link[rel="apple-touch-icon"]', (l) => l.href);
      const what = program || "the chooser";
      assert.equal(href, `${server.url}icons/${program || "curvex"}-180.png`, what);
      const { colours, ...served } = await servedIcon(href);
      assert.deepEqual(served, { status: 200, type: "image/png", sizes: "180x180" }, what);
    }
  } finally {
    await page.close();
    await server.close();
  }
});

// Resolves, with the copy's name, once the service worker in charge keeps a whole copy of the
// page's folder (files.json lists it) under its version's name and no other copy.
function keptWhole(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    for (;;) {
      const files = await (await fetch("files.json", { cache: "no-store" })).json();
      const names = (await caches.keys()).filter((n) => n.startsWith("retro-page-"));
      const done = !registration.installing && !registration.waiting && names.length === 1;
      if (done && (await Promise.all(files.map((f) => caches.match(f)))).every(Boolean)) return names[0];
      await new Promise((ok) => setTimeout(ok, 50));
    }
  });
}

test("after one visit the page and all three programs run with the network gone", async () => {
  const server = await serve();
  const page = await openProgram(browser, server, "curvex");
  const manifest = await page.$eval("#manifest", (l) => l.href);
  const app = await (await fetch(manifest)).json();
  assert.equal(app.start_url, "index.html?program=curvex");
  assert.equal(app.icons[0].src, "icons/curvex.svg");
  await keptWhole(page);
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

// Over a slow link the copy (every program) would share it with the program's own files.
test("the first offline copy is fetched once the program has started, not beside its files", async () => {
  const requested = [];
  const server = await serve(undefined, (path) => requested.push(path) && false);
  const context = await browser.createBrowserContext();
  try {
    await keptWhole(await openProgram(context, server, "skyrook"));
    const program = requested.indexOf("/bin/skyrook.wasm");
    const others = requested.findIndex((path) => /^\/bin\/(curvex|shapeloom)\./.test(path));
    assert.ok(program >= 0 && others > program, requested.join(" "));
  } finally {
    await context.close();
    await server.close();
  }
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

test("after an update the page offline is the new build whole, never part of the one before", async () => {
  const dir = mkdtempSync(join(tmpdir(), "retro-web-site-"));
  cpSync(webBuild, dir, { recursive: true });
  const server = await serve(dir);
  try {
    const page = await openProgram(browser, server, "curvex");
    const before = await keptWhole(page);
    // A new build: the page and its script changed, the list and the worker written again.
    appendFileSync(join(dir, "index.html"), "<!-- build 2 -->\n");
    appendFileSync(join(dir, "page.js"), "// build 2\n");
    const list = spawnSync("cmake", [`-DSITE=${dir}`, `-DSOURCE=${join(root, "web/sw.js")}`, "-P", join(root, "web/list_site.cmake")]);
    assert.equal(list.status, 0, String(list.stderr));
    await openProgram(browser, server, "curvex", { page });
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      await registration.update();
      while (registration.installing) await new Promise((ok) => setTimeout(ok, 50));
    });
    // The new worker takes over once the old one has no work left, and headless Chromium's
    // old worker now and then keeps work that never ends (about one run in ten, with every
    // fetch answered): the workers are stopped, as the browser stops idle ones.
    const cdp = await page.createCDPSession();
    await cdp.send("ServiceWorker.enable");
    await cdp.send("ServiceWorker.stopAllWorkers");
    await cdp.detach();
    assert.notEqual(await keptWhole(page), before);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.Module?.retroHost?.frames > 0, { timeout: 20000 });
    const built = await page.evaluate(async () => ({
      page: new XMLSerializer().serializeToString(document).includes("build 2"),
      script: (await (await fetch("page.js")).text()).includes("build 2"),
    }));
    assert.deepEqual(built, { page: true, script: true });
    assert.deepEqual(page.problems, []);
    await page.close();
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

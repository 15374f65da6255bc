// The page on any screen: every program fits from 320 CSS px wide up, upright and on its side,
// with no horizontal scrolling; the picture is the host's own scaled picture, laid at device
// pixels exactly over canvas#screen, and it follows the window both ways.
import assert from "node:assert/strict";
import { test } from "node:test";
import { canvasPixels, crop, decodePng, difference, openProgram, serverAndBrowser } from "./support.js";

const shared = serverAndBrowser();

// Where the canvases lie and what the picture canvas holds, with what the host's rule says.
const geometry = (page) =>
  page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    };
    const screen = document.getElementById("screen"),
      picture = document.getElementById("picture");
    return {
      screen: box(screen),
      picture: box(picture),
      device: { width: picture.width, height: picture.height },
      ratio: devicePixelRatio,
      inner: innerWidth,
      scrollWidth: document.documentElement.scrollWidth,
      frame: { width: screen.width, height: screen.height },
    };
  });

async function settled(page) {
  await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
  await page.waitForFunction(() => {
    const p = document.getElementById("picture");
    return p.width === Module.retroHost.picture.width && Module.retroHost.waitingForInput !== undefined;
  });
  return geometry(page);
}

const near = (a, b) => Math.abs(a - b) < 0.02;

test("each program fits every width from 320 px, upright and on its side, at device pixels", async () => {
  const page = await shared.browser.newPage();
  for (const program of ["curvex", "skyrook", "shapeloom"])
    for (const width of [320, 390, 600, 1024, 1280])
      for (const upright of [true, false]) {
        const phone = width <= 600;
        const height = upright ? Math.round(width * (phone ? 2.1 : 0.8)) : Math.round(width * 0.46);
        const ratio = phone ? 3 : 1;
        await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: phone, hasTouch: phone });
        await openProgram(shared.browser, shared.server, program, { page });
        const g = await settled(page);
        const what = `${program} at ${width}x${height}`;
        assert.ok(g.scrollWidth <= g.inner, `${what}: scrolls sideways (${g.scrollWidth} px)`);
        assert.ok(g.screen.left >= 0 && g.screen.left + g.screen.width <= g.inner + 0.01, `${what}: ${JSON.stringify(g.screen)}`);
        for (const k of ["left", "top", "width", "height"])
          assert.ok(near(g.picture[k], g.screen[k]), `${what}: the picture is not over the canvas (${k})`);
        // As many device pixels as the picture covers.
        assert.equal(g.device.width, Math.round(g.screen.width * ratio), what);
        assert.equal(g.device.height, Math.round(g.screen.height * ratio), what);
        if (program === "shapeloom" && phone && upright && width >= 390)
          assert.ok(g.screen.width >= 300, `${what}: shapeloom is ${g.screen.width} px wide`);
        if (program !== "shapeloom")
          assert.ok(Math.abs(g.screen.width / g.screen.height - 4 / 3) < 0.1, `${what}: not 4:3`);
      }
  await page.close();
});

test("the picture is the host's, device pixel for device pixel; at a whole multiple each pixel repeated", async () => {
  const page = await shared.browser.newPage();
  // (Headless Chromium's screenshots are taken at one device pixel to the CSS pixel.)
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
  await openProgram(shared.browser, shared.server, "curvex", { page });
  await page.keyboard.type("sin(x)");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.retroHost.waitingForInput);
  const g = await settled(page);
  assert.ok(g.device.width % g.frame.width !== 0, "a size that is not a whole multiple");
  await page.evaluate(() => document.activeElement.blur()); // no focus ring over the edge
  // What the browser shows over the canvas is what the host drew there, unresampled.
  const full = decodePng(Buffer.from(await page.screenshot({ encoding: "base64" }), "base64"));
  const shown = crop(full, { x: Math.round(g.screen.left), y: Math.round(g.screen.top), ...g.device });
  const drawn = await page.evaluate(() => {
    const p = document.getElementById("picture");
    return p.toDataURL("image/png").slice("data:image/png;base64,".length);
  });
  assert.equal(difference(shown, decodePng(Buffer.from(drawn, "base64")), "picture-shown"), null);

  // shapeloom at twice its size: each frame pixel two by two.
  await page.setViewport({ width: 1800, height: 1200, deviceScaleFactor: 1 });
  await openProgram(shared.browser, shared.server, "shapeloom", { page });
  const s = await settled(page);
  const frame = await canvasPixels(page);
  assert.equal(s.device.width, 2 * frame.width);
  const picture = await page.evaluate(() => {
    const p = document.getElementById("picture");
    return Array.from(p.getContext("2d").getImageData(0, 0, p.width, p.height).data);
  });
  let differ = 0;
  for (let y = 0; y < frame.height; y++)
    for (let x = 0; x < frame.width; x++)
      for (let c = 0; c < 3; c++) {
        const shown = picture[((2 * y + 1) * s.device.width + 2 * x + 1) * 4 + c];
        if (shown !== frame.data[(y * frame.width + x) * 4 + c]) differ++;
      }
  assert.equal(differ, 0);
  await page.close();
});

test("the picture follows the window both ways", async () => {
  const page = await shared.browser.newPage();
  const sizes = [];
  await page.setViewport({ width: 1280, height: 900 });
  await openProgram(shared.browser, shared.server, "skyrook", { page });
  for (const width of [1280, 500, 1280, 700]) {
    await page.setViewport({ width, height: 900 });
    sizes.push((await settled(page)).screen.width);
  }
  assert.ok(sizes[1] < 500 && sizes[1] < sizes[0], JSON.stringify(sizes));
  assert.equal(sizes[2], sizes[0]);
  assert.ok(sizes[3] < 700 && sizes[3] > sizes[1], JSON.stringify(sizes));
  await page.close();
});

// Plays a script-host script on the web page with real key and mouse events, so that a test
// can compare what the canvas shows with the script host's screenshots of the same actions.
import { canvasPixels, crop } from "./support.js";

// Script key names as puppeteer names the keys (by KeyboardEvent.key or .code).
const KEYS = {
  Esc: "Escape",
  Left: "ArrowLeft",
  Right: "ArrowRight",
  Up: "ArrowUp",
  Down: "ArrowDown",
  Ctrl: "Control",
  Space: "Space",
};
function keyName(name) {
  if (KEYS[name]) return KEYS[name];
  if (/^[A-Za-z]$/.test(name)) return "Key" + name.toUpperCase();
  if (/^[0-9]$/.test(name)) return "Digit" + name;
  return name; // Enter, Backspace, Tab, Home, End, F1..F12, Shift, Alt
}

// Characters puppeteer's US layout has no key for: a real key press of another layout, the
// key's place (code) with the character it types there.
const LAYOUT = { π: { code: "KeyP", keyCode: 80 } };

async function typeChar(page, c) {
  const other = LAYOUT[c];
  if (!other) return page.keyboard.type(c);
  const cdp = await page.createCDPSession();
  const key = { key: c, code: other.code, windowsVirtualKeyCode: other.keyCode };
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...key, text: c, unmodifiedText: c });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  await cdp.detach();
}

// Resolves once the program waits for input with all it drew on the canvas.
export async function idle(page) {
  await page.waitForFunction(
    () => window.Module.retroHost.waitingForInput && !window.Module.retroHost.queue.length,
    { timeout: 20000, polling: 10 },
  );
}

// The page point over canvas pixel (x, y) of the client area (the middle of the pixel).
async function pagePoint(page, x, y) {
  return page.evaluate(
    (x, y) => {
      const c = document.getElementById("screen");
      const r = c.getBoundingClientRect(),
        client = window.Module.retroHost.client;
      return {
        x: r.left + ((client.x + x + 0.5) * r.width) / c.width,
        y: r.top + ((client.y + y + 0.5) * r.height) / c.height,
      };
    },
    x,
    y,
  );
}

// The client area of the canvas now, as the script host's `shot` shows it.
export async function clientShot(page) {
  const client = await page.evaluate(() => window.Module.retroHost.client);
  return crop(await canvasPixels(page), client);
}

// Performs `script` (lines of the script host's commands) on the page; after each input it
// waits until the program is idle again when `settle` is true. Returns the shots by name.
export async function play(page, script, { settle = true } = {}) {
  const shots = {};
  const after = async () => {
    if (settle) await idle(page);
  };
  for (const raw of script.split("\n")) {
    const line = raw.replace(/#.*/, "").trim();
    if (!line) continue;
    const [command, ...args] = line.split(/\s+/);
    if (command === "type") {
      for (const c of line.slice(line.indexOf("type") + 4).trim()) {
        await typeChar(page, c);
        await after();
      }
    } else if (command === "key") {
      const keys = args[0].split("+").map(keyName);
      for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
      await page.keyboard.press(keys[keys.length - 1]);
      for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
      await after();
    } else if (command === "move") {
      const p = await pagePoint(page, Number(args[0]), Number(args[1]));
      await page.mouse.move(p.x, p.y);
      await after();
    } else if (command === "press" || command === "release") {
      const button = args[0] === "right" ? "right" : "left";
      if (command === "press") await page.mouse.down({ button });
      else await page.mouse.up({ button });
      await after();
    } else if (command === "wait") {
      await new Promise((ok) => setTimeout(ok, Number(args[0])));
    } else if (command === "shot") {
      if (settle) await idle(page);
      shots[args[0]] = await clientShot(page);
    } else {
      throw new Error(`play: no such command in the browser tests: ${line}`);
    }
  }
  return shots;
}

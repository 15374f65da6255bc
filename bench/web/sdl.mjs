// The same program on the SDL host, for the web measurements to run beside the page: a private
// Xvfb display (tests/web/support.js), the release build's program in a window on it (playing a script in the window
// when one is given, as RETRO_WATCH does), and the CPU time of all its threads.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { nativeBin } from "../../tests/web/support.js";

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Starts `program` in a window on `display`, playing `script` there when given; resolves once
// it has run for a second.
export async function startSdl(display, program, script = null) {
  const dir = mkdtempSync(join(tmpdir(), "retro-sdl-"));
  const env = { ...process.env, DISPLAY: display };
  if (script) {
    writeFileSync(join(dir, "watch.script"), script);
    env.RETRO_WATCH = join(dir, "watch.script");
  }
  const child = spawn(join(nativeBin, program), [], { cwd: dir, env, stdio: "ignore" });
  await sleep(1000);
  if (child.exitCode !== null) throw new Error(`${program} on the SDL host ended with status ${child.exitCode}`);
  return {
    pid: child.pid,
    stop: async () => {
      child.kill();
      await new Promise((ok) => (child.exitCode !== null ? ok() : child.on("exit", ok)));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// CPU time of all threads of process `pid` so far, in ms.
export function threadsCpuMs(pid) {
  let ns = 0;
  for (const task of readdirSync(`/proc/${pid}/task`))
    ns += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, "latin1").split(" ")[0]);
  return ns / 1e6;
}

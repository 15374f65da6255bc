// Lighthouse 12 (mobile, its default simulated throttling) on each program page as scripts/web
// serves it: the four category scores, with the audits that fall short. One line per page.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumPath, scriptsWeb } from "../../tests/web/support.js";

const here = dirname(fileURLToPath(import.meta.url));
const server = await scriptsWeb();
try {
  const url = `${server.url}/index.html`;
  const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox"); // Chromium refuses root otherwise
  for (const program of ["curvex", "skyrook", "shapeloom"]) {
    const dir = mkdtempSync(join(tmpdir(), "retro-lighthouse-"));
    try {
      const report = join(dir, "report.json");
      const run = spawnSync(join(here, "node_modules/.bin/lighthouse"), [
        `${url}?program=${program}`, "--quiet", "--output=json", `--output-path=${report}`,
        "--only-categories=performance,accessibility,best-practices,seo",
        `--chrome-flags=${flags.join(" ")} --user-data-dir=${join(dir, "profile")}`,
      ], { env: { ...process.env, CHROME_PATH: chromiumPath() }, encoding: "utf8", timeout: 180000 });
      if (run.status !== 0) throw new Error(`lighthouse on ${program}: status ${run.status}: ${run.stderr}`);
      const r = JSON.parse(readFileSync(report, "utf8"));
      const scores = Object.values(r.categories).map((c) => `${c.title} ${c.score.toFixed(2)}`);
      const short = Object.values(r.audits)
        .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode === "binary")
        .map((a) => a.id);
      console.log(`${program}: Lighthouse ${r.lighthouseVersion} mobile: ${scores.join(", ")}` +
        (short.length ? ` (failing: ${short.join(", ")})` : ""));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
} finally {
  server.stop();
}

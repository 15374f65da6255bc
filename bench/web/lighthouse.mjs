// Lighthouse 12 (mobile, its default simulated throttling) on each program page as scripts/web
// serves it, RETRO_LIGHTHOUSE_RUNS times (5 unless set): the four category scores, the lowest
// and the median of the runs, so that one lucky run hides no failure; the metrics of the run
// with the lowest performance score, and the audits that fall short in any run. One line per
// page.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumPath, scriptsWeb } from "../../tests/web/support.js";

const here = dirname(fileURLToPath(import.meta.url));
const runs = Number(process.env.RETRO_LIGHTHOUSE_RUNS || 5);
if (!(Number.isInteger(runs) && runs > 0)) throw new Error(`RETRO_LIGHTHOUSE_RUNS: not a count: ${runs}`);
const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) flags.push("--no-sandbox"); // Chromium refuses root otherwise

// One Lighthouse run on `url`: its report.
function lighthouse(url) {
  const dir = mkdtempSync(join(tmpdir(), "retro-lighthouse-"));
  try {
    const report = join(dir, "report.json");
    const run = spawnSync(join(here, "node_modules/.bin/lighthouse"), [
      url, "--quiet", "--output=json", `--output-path=${report}`,
      "--only-categories=performance,accessibility,best-practices,seo",
      `--chrome-flags=${flags.join(" ")} --user-data-dir=${join(dir, "profile")}`,
    ], { env: { ...process.env, CHROME_PATH: chromiumPath() }, encoding: "utf8", timeout: 180000 });
    if (run.status !== 0) throw new Error(`lighthouse on ${url}: status ${run.status}: ${run.stderr}`);
    return JSON.parse(readFileSync(report, "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The run's metrics as the report shows them: "LCP 1.2 s".
const METRICS = { "first-contentful-paint": "FCP", "largest-contentful-paint": "LCP",
  "total-blocking-time": "TBT", "cumulative-layout-shift": "CLS", "speed-index": "SI" };
const metrics = (r) => Object.entries(METRICS)
  .map(([id, short]) => `${short} ${r.audits[id].displayValue.replace(/\u00a0/g, " ")}`).join(", ");

const server = await scriptsWeb();
try {
  for (const program of ["curvex", "skyrook", "shapeloom"]) {
    const reports = [];
    for (let i = 0; i < runs; i++) reports.push(lighthouse(`${server.url}/index.html?program=${program}`));
    const categories = Object.entries(reports[0].categories).map(([id, c]) => {
      const scores = reports.map((r) => r.categories[id].score);
      return `${c.title} ${Math.min(...scores).toFixed(2)}/${median(scores).toFixed(2)}`;
    });
    const worst = reports.reduce((a, b) => (b.categories.performance.score < a.categories.performance.score ? b : a));
    const short = new Set(reports.flatMap((r) => Object.values(r.audits)
      .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode === "binary")
      .map((a) => a.id)));
    console.log(`${program}: Lighthouse ${reports[0].lighthouseVersion} mobile, ${runs} runs, ` +
      `lowest/median: ${categories.join(", ")}; lowest run: ${metrics(worst)}` +
      (short.size ? ` (failing: ${[...short].join(", ")})` : ""));
  }
} finally {
  server.stop();
}

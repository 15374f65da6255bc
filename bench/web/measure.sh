#!/usr/bin/env bash
# The web version's measurements in headless Chromium: bench/web/measure.mjs (sizes, load, CPU,
# pace, key latency) and bench/web/lighthouse.mjs (Lighthouse's scores for each program page as
# scripts/web serves it, the lowest and the median of five runs). Builds the web version and
# the release programs (the script host's recording sets skyrook's pace; the SDL host runs
# beside the page under Xvfb) when needed, puppeteer-core from tests/web/package-lock.json and
# Lighthouse from bench/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web --build >/dev/null
cmake --build --preset release --target curvex skyrook shapeloom >/dev/null
[ -d tests/web/node_modules ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
[ -d bench/web/node_modules ] || (cd bench/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/web/measure.mjs
exec node bench/web/lighthouse.mjs

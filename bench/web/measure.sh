#!/usr/bin/env bash
# The web version's measurements (bench/web/measure.mjs) in headless Chromium: builds the web
# version and the release programs (the script host's recording sets skyrook's pace) when
# needed, and puppeteer-core from tests/web/package-lock.json.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/web --build >/dev/null
cmake --build --preset release --target skyrook >/dev/null
[ -d tests/web/node_modules ] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
exec node bench/web/measure.mjs

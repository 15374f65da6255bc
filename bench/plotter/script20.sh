#!/usr/bin/env bash
# A session of 20 formulas played by curvex on the script host, timed as a whole process (start,
# 40 plots, a screenshot, exit). Usage: script20.sh [BUILD_DIR] [RUNS] (defaults build, 5).
set -euo pipefail
curvex=$(cd "${1:-build}/bin" && pwd)/curvex
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

formulas=(
    "sin(x)*cos(x)" "x^3" "(x+1)/(x-1)" "sqr(abs(x))*exp(0-x/4)" "sin(sin(sin(x)))"
    "2*x+3*x^2-4*x^3+x^4/5" "log(x)" "tan(x)" "1" "x" "log(0)" "-x^2+1" "cos(3*x)"
    "exp(x/3)" "1/x" "atan(x)" "sinh(x)/10" "abs(sin(2*x))" "int(x)" "!3*x/10"
)
{
    for f in "${formulas[@]}"; do printf 'type %s\nkey Enter\n' "$f"; done
    printf 'shot last.png\nkey Enter\n'
} >"$work/play.txt"

cd "$work"
TIMEFORMAT='%R %U %S'
for _ in $(seq "$runs"); do
    { time RETRO_PLAYBACK=play.txt "$curvex" >/dev/null; } 2>>times
done
sort -n times | awk '{ r[NR] = $1; u[NR] = $2; s[NR] = $3 }
    END { m = int((NR + 1) / 2); printf "20 formulas, %d runs: median %.0f ms wall (user %.0f ms, sys %.0f ms)\n", NR, r[m] * 1000, u[m] * 1000, s[m] * 1000 }'

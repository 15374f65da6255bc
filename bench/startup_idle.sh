#!/usr/bin/env bash
# A program on the SDL host under Xvfb: the time from start to the first frame presented (five
# starts), its resident memory once started, and the CPU it uses while it waits for input for
# 10 s (all its threads). Usage: startup_idle.sh PROGRAM [BUILD_DIR] (default build); needs
# Xvfb and the benchmarks built (RETRO_BENCH=ON), whose first_frame hook stamps the first
# present.
set -euo pipefail
program=${1:?usage: startup_idle.sh PROGRAM [BUILD_DIR]}
bin=$(cd "${2:-build}/bin" && pwd)
hook=$bin/libfirst_frame.so
[ -x "$bin/$program" ] && [ -f "$hook" ] || { echo "build $program and first_frame first" >&2; exit 1; }

work=$(mktemp -d)
pid= xvfb=
finish() { # the program first, while its display is still there
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
    rm -rf "$work"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")

cpu_ns() { # CPU time of all threads of process $1, in nanoseconds
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
    echo $total
}

# Started five times (start-up varies with what else the machine does); the last one stays.
# The server runs with -noreset: by default it resets when its last client goes, and the next
# one then waits some 50 ms to connect, which a desktop's server never makes anyone do.
times=()
for run in 1 2 3 4 5; do
    [ -n "$pid" ] && { kill "$pid"; wait "$pid" 2>/dev/null || true; }
    start=$(date +%s%N)
    LD_PRELOAD=$hook "$bin/$program" 2>"$work/stderr" &
    pid=$!
    for _ in $(seq 200); do grep -q '^first frame at' "$work/stderr" && break; sleep 0.005; done
    first=$(sed -n 's/^first frame at //p' "$work/stderr")
    [ -n "$first" ] || { echo "no frame presented:" >&2; cat "$work/stderr" >&2; exit 1; }
    times+=($(( (first - start) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to first frame: median ${sorted[2]} ms, ${sorted[0]} to ${sorted[4]} ms in 5 starts"

sleep 1 # let it settle where it waits for input
awk '/^VmRSS/ { printf "resident memory once started: %.1f MB\n", $2 / 1024 }' /proc/$pid/status
before=$(cpu_ns $pid)
sleep 10
after=$(cpu_ns $pid)
used=$((after - before))
echo "CPU while idle 10 s: $((used / 1000000)) ms, $(awk "BEGIN { printf \"%.3f\", $used / 1e8 }")% of one core"

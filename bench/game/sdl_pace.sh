#!/usr/bin/env bash
# CPU and pace of skyrook on the SDL host under Xvfb with no key:
#   bench/game/sdl_pace.sh BUILD_DIR [SECONDS]
# 1. skyrook_sdl_pace runs the game loop for SECONDS (20) and reports passes per second
#    against the pace of 200 and its CPU use;
# 2. the real skyrook runs for SECONDS and its CPU time is read from /proc.
set -euo pipefail
bin="${1:?usage: $0 BUILD_DIR [SECONDS]}/bin"
seconds="${2:-20}"
command -v Xvfb >/dev/null || { echo "sdl_pace: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
unset RETRO_PLAYBACK

"$bin/skyrook_sdl_pace" "$seconds"

"$bin/skyrook" >/dev/null 2>&1 &
game=$!
sleep 1 # start-up
ticks=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$game/stat")
sleep "$seconds"
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$game/stat")
kill "$game"
wait "$game" 2>/dev/null || true
awk -v d=$(( (u1 - u0) + (s1 - s0) )) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "skyrook process: CPU %.2f s in %d s = %.2f%% of one core\n", d / t, s, d / t / s * 100 }'

#!/usr/bin/env bash
# The script host's memory for a 10 MB script of each kind of command, as a whole process (peak
# resident set, /usr/bin/time), beside the program on an empty script; and how long a script
# that never ends a line (/dev/zero) takes to be refused. Usage: script_memory.sh [BUILD_DIR]
set -euo pipefail
bin=$(cd "${1:-build}/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# FILE made of LINE over and over, up to 10 MB: make FILE LINE
make() { python3 -c 'import sys; l = sys.argv[2] + "\n"; open(sys.argv[1], "w").write(l * (10_000_000 // len(l)))' "$@"; }
make type.script "type $(printf 'a%.0s' $(seq 65531))"
make key.script "key Ctrl+Left"
make move.script "move 306 37"
make hold.script "$(printf 'hold a\nrelease a')"
make wait.script "wait 1"
make comment.script "# a comment"
: >empty.script

peak() { # PROGRAM SCRIPT: the peak resident set in MB
    /usr/bin/time -f %M -o rss env RETRO_PLAYBACK="$2" "$bin/$1" >/dev/null 2>&1 || true
    awk '{ printf "%.1f", $1 / 1024 }' rss
}
for program in curvex shapeloom; do
    line="$program: empty script $(peak "$program" empty.script) MB"
    for kind in type key move hold wait comment; do
        line+="; 10 MB of $kind $(peak "$program" $kind.script) MB"
    done
    echo "$line (peak resident)"
done
start=$(date +%s%N)
status=0
RETRO_PLAYBACK=/dev/zero "$bin/curvex" 2>/dev/null || status=$?
echo "RETRO_PLAYBACK=/dev/zero: refused with status $status in $(( ($(date +%s%N) - start) / 1000000 )) ms"

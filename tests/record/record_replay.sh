#!/usr/bin/env bash
# Usage: record_replay.sh BIN_DIR WORK_DIR
# Drives curvex, skyrook and shapeloom in their windows with xdotool while RETRO_RECORD writes
# what the user does, then plays each recording on the script host in another folder: the
# screenshots the recording asks for must be the very pictures that Ctrl+F5 saved from the
# window. skyrook paces itself by its waits, so its replay is exact only if every input falls at
# the same pass of its loop. In shapeloom, Alt+Enter (fullscreen and back) followed by Enter must
# leave the screen as it was: no menu opens. Each window's class and instance are its program's
# name. Each recording, with a `sound` line added, is also watched in a window (RETRO_WATCH):
# its shots and sound must be the script host's. And a recording keeps a key held when the
# program is killed, and one of a program started under a name with a blank replays.
set -euo pipefail
bin=$1 work=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "record_replay: $tool is not installed; skipped"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "record_replay: $*" >&2
    exit 1
}

# A private X server, on the first free display; -noreset, or it would refuse connections for
# a moment after each program ends (its last client leaving), and the next could fail.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
program_pid=
trap 'kill $program_pid $xvfb 2>/dev/null || true' EXIT
read -r -t 10 -u "$fd" number || fail "Xvfb did not start"
export DISPLAY=:$number SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER RETRO_PLAYBACK

# start PROGRAM [AS]: runs it (a copy named AS, if given) in $work/PROGRAM/live, recording; sets
# $win to its window.
start() {
    local dir=$work/$1/live program=$bin/$1
    mkdir -p "$dir" "$work/$1/replay"
    if [ -n "${2:-}" ]; then
        program=$work/bin/$2
        mkdir -p "$work/bin"
        cp "$bin/$1" "$program"
    fi
    (cd "$dir" && RETRO_RECORD=session.script exec "$program" >out.txt 2>err.txt) &
    program_pid=$!
    win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" | head -1) ||
        fail "$1: no window"
    # A desktop finds the program's menu entry (StartupWMClass) by the window's class.
    if [ -z "${2:-}" ]; then
        for part in --classname --class; do
            xdotool search "$part" "^$1\$" | grep -qx "$win" || fail "$1: the window's $part is not $1"
        done
    fi
    xdotool windowfocus --sync "$win"
    sleep 0.5
}

# shot PROGRAM: Ctrl+F5, then the name of the file it saved.
shot() {
    local err=$work/$1/live/err.txt before
    before=$(grep -c 'screenshot saved as' "$err" || true)
    xdotool key ctrl+F5
    for _ in $(seq 50); do
        [ "$(grep -c 'screenshot saved as' "$err" || true)" -gt "$before" ] && break
        sleep 0.1
    done
    grep 'screenshot saved as' "$err" | sed -n "$((before + 1))p" | sed 's/.*saved as //'
}

# drag X Y ROW X...: the left button pressed at (X, Y) of the window, moved along ROW through the
# Xs, let go.
drag() {
    local x=$1 y=$2 row=$3
    shift 3
    xdotool mousemove --window "$win" "$x" "$y" mousedown 1
    for x in "$@"; do
        xdotool mousemove --window "$win" "$x" "$row"
        sleep 0.05
    done
    xdotool mouseup 1
}

# finish PROGRAM [AS]: waits for the program to end with status 0, then plays the recording and
# checks that each screenshot it asks for is the one the window gave. Then the recording with a
# `sound` line after its last shot is played on the script host and watched in a window: the
# same shots again, and the same sound.
finish() {
    local dir=$work/$1 status=0 program=$bin/$1
    [ -z "${2:-}" ] || program=$work/bin/$2
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "$1 ended with status $status: $(cat "$dir/live/err.txt")"
    (cd "$dir/replay" && RETRO_PLAYBACK=../live/session.script "$program" >out.txt 2>err.txt) ||
        fail "$1: the recording did not play: $(cat "$dir/replay/err.txt")"
    local shots
    shots=$(sed -n 's/^shot //p' "$dir/live/session.script")
    [ -n "$shots" ] || fail "$1: the recording has no shot"
    for name in $shots; do
        cmp -s "$dir/live/$name" "$dir/replay/$name" ||
            fail "$1: $name played again differs from the window's (see $dir)"
    done
    local last
    last=$(grep -n '^shot ' "$dir/live/session.script" | tail -1 | cut -d: -f1)
    sed "${last}a sound speaker.wav" "$dir/live/session.script" >"$dir/heard.script"
    mkdir -p "$dir/heard" "$dir/watch"
    (cd "$dir/heard" && RETRO_PLAYBACK=../heard.script "$program" >out.txt 2>err.txt) ||
        fail "$1: the recording with a sound did not play: $(cat "$dir/heard/err.txt")"
    (cd "$dir/watch" && RETRO_WATCH=../heard.script timeout 120 "$program" >out.txt 2>err.txt) ||
        fail "$1: the recording could not be watched: $(cat "$dir/watch/err.txt")"
    for name in $shots speaker.wav; do
        cmp -s "$dir/heard/$name" "$dir/watch/$name" ||
            fail "$1: $name watched in a window differs from the script host's (see $dir)"
    done
    echo "record_replay: $1: $(echo "$shots" | wc -l) screenshots alike, watched alike"
}

# curvex: a formula typed and plotted, Alt+Enter both ways, a second formula, its plot, Enter.
start curvex
xdotool type --delay 40 'sin(x)*cos(x)'
xdotool key Return
sleep 0.5
shot curvex >/dev/null
xdotool key alt+Return
sleep 0.3
xdotool key alt+Return
sleep 0.3
xdotool type --delay 40 '2*cos(3*y'
xdotool key BackSpace
xdotool type --delay 40 'x)'
xdotool key Return
sleep 0.5
shot curvex >/dev/null
xdotool key Return
finish curvex

# skyrook: the gun moved both ways, held fire, the fall speed changed, two shots while aircraft
# fly (each Ctrl+F5 fires too), Esc.
start skyrook
sleep 1
xdotool keydown Right
sleep 0.4
xdotool keyup Right
xdotool keydown ctrl
sleep 0.8
xdotool keyup ctrl
xdotool key Up
sleep 0.5
xdotool keydown Left
sleep 0.3
xdotool keydown ctrl
sleep 0.3
xdotool keyup Left
xdotool keyup ctrl
xdotool key Down
sleep 1
shot skyrook >/dev/null
sleep 0.7
xdotool key Right Right Left
shot skyrook >/dev/null
sleep 0.3
xdotool key Escape
finish skyrook

# A key held when the program is killed is in the recording: skyrook fires while Ctrl is down.
start skyrook
sleep 0.5
xdotool keydown ctrl
sleep 0.5
{ kill -KILL "$program_pid" && wait "$program_pid"; } 2>/dev/null || true
program_pid=
xdotool keyup ctrl
[ "$(grep -v '^wait ' "$work/skyrook/live/session.script" | tail -1)" = "hold Ctrl" ] ||
    fail "skyrook: the Ctrl held when it was killed is not in the recording"
rm -rf "$work/skyrook"

# A program started under a name with a blank: its screenshot's name, and with it its `shot`
# line, has '_' for the blank, and the recording replays.
start curvex "my curvex"
xdotool type --delay 40 'x*x'
xdotool key Return
sleep 0.5
shot curvex | grep -q '^my_curvex-' || fail "my curvex: the screenshot's name keeps the blank"
xdotool key Return
finish curvex "my curvex"
rm -rf "$work/curvex"

# shapeloom: a circle dragged, a line from the keyboard, the colour dialog, then Alt+Enter and
# Enter, twice: Alt pressed with the host's key must not open the menu for the Enter.
start shapeloom
xdotool key F3
drag 200 200 230 220 240 260 280
xdotool key F2
xdotool mousemove --window "$win" 60 330 key Return
xdotool mousemove --window "$win" 400 300 key Return
# The colour dialog: a bar's arrow held (the bar repeats on its timer), a click in a trough, a
# thumb dragged, a held key in the focused bar; Esc closes it.
xdotool key alt+o
sleep 0.3
xdotool key c
sleep 0.5
xdotool mousemove --window "$win" 238 76 mousedown 1
sleep 0.6
xdotool mouseup 1
xdotool mousemove --window "$win" 180 115 click 1
drag 154 153 153 165 180 200 210
xdotool keydown Left
sleep 0.7
xdotool keyup Left
sleep 0.3
shot shapeloom >/dev/null
xdotool key Escape
sleep 0.3
before=$(shot shapeloom)
for direction in into out-of; do
    xdotool key alt+Return
    sleep 0.3
    xdotool key Return
    sleep 0.3
    after=$(shot shapeloom)
    cmp -s "$work/shapeloom/live/$before" "$work/shapeloom/live/$after" ||
        fail "shapeloom: Enter after Alt+Enter $direction fullscreen changed the screen (a menu opened?)"
done
xdotool key alt+F4
finish shapeloom

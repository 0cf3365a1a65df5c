#!/usr/bin/env bash
# Starts the real program on a virtual display, checks its window, takes a screenshot and closes
# the window as a user would; the program must then end with status 0. Qt's own command-line
# options are passed and must change nothing, and nothing may reach the console.
# usage: real_window_test.sh PROGRAM CLOSE_WINDOW SCREENSHOT
set -euo pipefail
program=$1 close_window=$2 screenshot=$3

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM

# Unset, XDG_RUNTIME_DIR makes Qt warn on start: one more thing that must not reach the console.
env -u XDG_RUNTIME_DIR -u HEIGHTCONV_DIAGNOSTICS "$program" -platform offscreen -reverse \
    -qwindowgeometry 300x200+5+5 -style windows -stylesheet /dev/null \
    >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Heightmap converter$' | head -n 1) ||
    fail "the window did not appear"
sleep 1  # let it paint before the screenshot
geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
grep -q 'Geometry: 689x329' <<<"$geometry" || fail "client area is not 689 x 329"
grep -q 'Position: 212,132' <<<"$geometry" || fail "window is not at 212, 132"

import_cmd=import
command -v import-im6.q16 >/dev/null && import_cmd=import-im6.q16
"$import_cmd" -window root "$screenshot" || fail "no screenshot"
echo "screenshot: $screenshot"

"$close_window" "$window"
status=0
timeout 20 tail --pid="$program_pid" -f /dev/null || fail "the program did not end after closing"
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "closed with exit status 0"
[ ! -s "$work/stdout" ] || fail "the program wrote to standard output: $(cat "$work/stdout")"
[ ! -s "$work/stderr" ] || fail "the program wrote to standard error: $(cat "$work/stderr")"
echo "nothing reached the console"

#!/usr/bin/env bash
# The console stays silent unless a maintainer asks for diagnostics; asked for, the same run
# shows them, so the silent run is silent for the right reason.
# usage: quiet_console_test.sh CONSOLE_PROBE ICON_WITH_CORRUPT_PNG
set -euo pipefail
probe=$1 icon=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

env -u HEIGHTCONV_DIAGNOSTICS "$probe" "$icon" >"$out" 2>"$err" || fail "icon not refused"
[ ! -s "$out" ] || fail "standard output not silent: $(cat "$out")"
[ ! -s "$err" ] || fail "standard error not silent: $(cat "$err")"

HEIGHTCONV_DIAGNOSTICS=0 "$probe" "$icon" >"$out" 2>"$err" || fail "icon not refused"
[ ! -s "$err" ] || fail "HEIGHTCONV_DIAGNOSTICS=0 is not silent: $(cat "$err")"

HEIGHTCONV_DIAGNOSTICS=1 "$probe" "$icon" >"$out" 2>"$err" || fail "icon not refused"
for text in "probe: a Qt warning" "probe: standard error" "libpng error"; do
    grep -q "$text" "$err" || fail "with diagnostics asked for, \"$text\" is missing: $(cat "$err")"
done
grep -q "probe: standard output" "$out" || fail "with diagnostics asked for, stdout is missing"
echo "silent by default; diagnostics on request"

#!/usr/bin/env bash
# Decodes every picture of the given folders twice, with the heap filled with different bytes,
# and fails when any outcome or pixel digest differs between the runs. glibc fills what malloc
# returns with the complement of MALLOC_PERTURB_: 0x00 bytes in one run and 0x01 in the other,
# so that a palette pixel nobody wrote reads as entry 0 once and entry 1 once, both of which
# every colour table has.
# usage: decode_determinism_test.sh CHECKER SEED_WRITER FOLDER... [--selector FOLDER...]
# SEED_WRITER writes the fuzzer's generated seeds, which are checked too ("none" skips them).
set -euo pipefail
checker=$1 seed_writer=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=("$@")
if [ "$seed_writer" != none ]; then
    "$seed_writer" "$work/seeds" >/dev/null
    folders+=(--selector "$work/seeds")
fi

start=$(date +%s%N)
for fill in 255 254; do
    MALLOC_PERTURB_=$fill "$checker" "${folders[@]}" >"$work/$fill.txt" 2>"$work/$fill.err" || {
        cat "$work/$fill.err" >&2
        exit 1
    }
done
end=$(date +%s%N)

if ! diff "$work/255.txt" "$work/254.txt" >"$work/diff.txt"; then
    echo "FAIL: these pictures decode differently from run to run:" >&2
    grep '^[<>]' "$work/diff.txt" >&2
    exit 1
fi
echo "$(wc -l <"$work/255.txt") pictures, 2 runs, identical digests in" \
    "$(((end - start) / 1000000)) ms"

#!/usr/bin/env bash
# Times "heightconv-cli mosaic" as whole processes: the blocks of raw maps of smooth terrain put
# back together into a raw file in rows, beside "heightconv-cli tiles" of the same map (the way
# there, its peer) and beside the physical limit (bench/blocks_read_limit: read every block file,
# write the map's bytes from a ready buffer); then "heightconv-cli preview" of the blocks beside
# reading them alone. mosaic, tiles and the limit run in turn, 5 rounds (HEIGHTCONV_BENCH_PAIRS),
# as whole processes; before each run the previous output is removed and the disk and memory
# left to settle (HEIGHTCONV_BENCH_SETTLE seconds, 3), outside the timing. Each round gives
# ratios of wall times and of CPU times (user + system); the medians are reported. Sizes 8,192²
# (1,024 blocks) and 16,384² (4,096 blocks, 1.6 GB of blocks); HEIGHTCONV_BENCH_SIDES="8192"
# picks fewer.
# Goals: mosaic within 1.5x tiles' wall time, peak RSS at most 128 MiB; preview about the time
# of reading the blocks.
# usage: bench/cli_mosaic_bench.sh HEIGHTCONV_CLI BLOCKS_READ_LIMIT
set -euo pipefail
cli=$1 limit=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy
pairs=${HEIGHTCONV_BENCH_PAIRS:-5}
((pairs >= 5)) || pairs=5
read -r -a sides <<<"${HEIGHTCONV_BENCH_SIDES:-8192 16384}"
settle=${HEIGHTCONV_BENCH_SETTLE:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command after removing $1 and letting the disk and memory settle; prints
# "WALL_SECONDS CPU_SECONDS PEAK_KB" of the whole process.
timed() {
    rm -rf "$1"
    shift
    sync
    sleep "$settle"
    "$python" "$here/run_measured.py" "$@"
}

# medians FILE: the median of each column.
source "$here/medians.sh"

for side in "${sides[@]}"; do
    blocks=$(((side / 256) * (side / 256)))
    bytes=$((side * side * 2))
    "$python" "$here/make_bench_map.py" "$side" "$work/map.raw"
    "$cli" tiles "$work/map.raw" "$work/blocks" --size "${side}x${side}" --layout rows --quiet
    mosaic=("$cli" mosaic "$work/blocks" "$work/out.raw" --layout rows --quiet)
    tiles=("$cli" tiles "$work/map.raw" "$work/out" --size "${side}x${side}" --layout rows --quiet)
    # The map comes back whole: its blocks are the blocks again.
    "${mosaic[@]}"
    "$cli" tiles "$work/out.raw" "$work/again" --size "${side}x${side}" --layout rows --quiet
    diff -rq "$work/blocks" "$work/again" >/dev/null ||
        { echo "FAIL: ${side}²: the mosaic's blocks differ" >&2; exit 1; }
    rm -rf "$work/again"

    # Per round: mosaic wall, CPU, peak KB; tiles wall, CPU; limit wall, CPU; and the ratios.
    for ((p = 0; p < pairs; p++)); do
        read -r mw mc mk < <(timed "$work/out.raw" "${mosaic[@]}")
        read -r tw tc _ < <(timed "$work/out" "${tiles[@]}")
        read -r lw lc _ < <(timed "$work/out.raw" "$limit" "$work/blocks" "$work/out.raw" "$bytes")
        awk -v mw="$mw" -v mc="$mc" -v mk="$mk" -v tw="$tw" -v tc="$tc" -v lw="$lw" -v lc="$lc" \
            'BEGIN { print mw, mc, mk, tw, tc, lw, lc, mw / tw, mc / tc, mw / lw, mc / lc }'
    done >"$work/rounds"
    read -r mw mc _ tw tc lw lc wt ct wl cl < <(medians "$work/rounds")
    peak_kb=$(awk '$3 > m { m = $3 } END { print m }' "$work/rounds")
    printf "mosaic %s² (%d blocks) to raw rows: %.3f s (CPU %.3f s), peak RSS %.0f MiB\n" \
        "$side" "$blocks" "$mw" "$mc" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
    printf "  tiles %.3f s (CPU %.3f s): mosaic/tiles wall %.2fx, CPU %.2fx (goal wall <= 1.5x)\n" \
        "$tw" "$tc" "$wt" "$ct"
    printf "  limit %.3f s (CPU %.3f s): mosaic/limit wall %.2fx, CPU %.2fx\n" "$lw" "$lc" "$wl" "$cl"
    sed 's/^/    round: /' "$work/rounds"

    # preview of the blocks beside reading them alone.
    for ((p = 0; p < pairs; p++)); do
        read -r pw pc pk < <(timed "$work/preview.png" "$cli" preview "$work/blocks" "$work/preview.png")
        read -r rw rc _ < <(timed "$work/none" "$limit" "$work/blocks")
        awk -v pw="$pw" -v pc="$pc" -v pk="$pk" -v rw="$rw" -v rc="$rc" \
            'BEGIN { print pw, pc, pk, rw, rc, pw / rw, pc / rc }'
    done >"$work/previews"
    read -r pw pc _ rw rc pr cr < <(medians "$work/previews")
    peak_kb=$(awk '$3 > m { m = $3 } END { print m }' "$work/previews")
    printf "preview %s² (%d blocks): %.3f s (CPU %.3f s), peak RSS %.0f MiB; reading the blocks %.3f s (CPU %.3f s): %.2fx, CPU %.2fx\n" \
        "$side" "$blocks" "$pw" "$pc" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" \
        "$rw" "$rc" "$pr" "$cr"
    sed 's/^/    round: /' "$work/previews"
    rm -rf "$work/blocks" "$work/out" "$work/out.raw" "$work/map.raw" "$work/preview.png"
done

#!/usr/bin/env bash
# Times "heightconv-cli tiles --jobs 2" of UInt16 GeoTIFFs as whole processes beside tiles of the
# same map as a raw file: a GeoTIFF uncompressed and striped (GDAL's default), and one tiled
# 256 x 256 with DEFLATE. The three run in turn, raw striped deflated raw striped ..., 5 rounds,
# each run after the previous output is removed and the disk and memory settled (as
# cli_tiles_bench.sh does); each round gives each GeoTIFF a ratio of wall times and one of CPU
# times to the raw map's, and the medians are reported, with the greatest peak RSS. The files of
# each GeoTIFF must be those of the raw map. Size 8,192²; 16,384² too with
# HEIGHTCONV_BENCH_LARGE=1. HEIGHTCONV_BENCH_PAIRS sets the rounds (at least 5),
# HEIGHTCONV_BENCH_SETTLE the pause before each run (3 s).
# Goals: the striped GeoTIFF within 1.5x the raw map's wall time, peak RSS <= 128 MiB.
# usage: bench/cli_raster_bench.sh HEIGHTCONV_CLI GDAL_BENCH_MAP
set -euo pipefail
cli=$1 make_tiff=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
rounds=${HEIGHTCONV_BENCH_PAIRS:-5}
((rounds >= 5)) || rounds=5
settle=${HEIGHTCONV_BENCH_SETTLE:-3}
sizes=(8192)
[[ ${HEIGHTCONV_BENCH_LARGE:-0} == 1 ]] && sizes+=(16384)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "WALL_SECONDS CPU_SECONDS PEAK_KB" of one run, output removed and disk settled first.
timed() {
    rm -rf "$work/out"
    sync
    sleep "$settle"
    "$python" "$here/run_measured.py" "$@"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf "%-8s %-17s %-17s %-8s %-8s %s\n" map input "wall (CPU)" "wall/raw" "CPU/raw" "peak RSS"
for side in "${sizes[@]}"; do
    "$python" "$here/make_bench_map.py" "$side" "$work/map.raw"
    "$make_tiff" "$work/map.raw" "$side" "$work/striped.tif"
    "$make_tiff" "$work/map.raw" "$side" "$work/deflate.tif" TILED=YES COMPRESS=DEFLATE
    declare -A run=(
        [raw]="$work/map.raw --size ${side}x${side} --layout rows"
        [striped]="$work/striped.tif"
        [deflate]="$work/deflate.tif"
    )
    tiles() { "$cli" tiles ${run[$1]} "$work/out" --jobs 2 --quiet; }

    tiles raw
    mv "$work/out" "$work/expected"
    for input in striped deflate; do
        tiles "$input"
        diff -rq "$work/expected" "$work/out" >/dev/null ||
            { echo "FAIL: ${side}²: the $input GeoTIFF's files differ" >&2; exit 1; }
        rm -rf "$work/out"
    done
    rm -rf "$work/expected"

    : >"$work/rounds"
    for ((r = 0; r < rounds; r++)); do
        line=()
        for input in raw striped deflate; do
            read -r w c k < <(timed "$cli" tiles ${run[$input]} "$work/out" --jobs 2 --quiet)
            line+=("$w" "$c" "$k")
        done
        echo "${line[*]}" >>"$work/rounds"
    done
    sed 's/^/    round: /' "$work/rounds"
    column=0
    for input in raw striped deflate; do
        wall=$(awk -v c=$((column + 1)) '{ print $c }' "$work/rounds" | median)
        cpu=$(awk -v c=$((column + 2)) '{ print $c }' "$work/rounds" | median)
        wall_ratio=$(awk -v c=$((column + 1)) '{ print $c / $1 }' "$work/rounds" | median)
        cpu_ratio=$(awk -v c=$((column + 2)) '{ print $c / $2 }' "$work/rounds" | median)
        peak=$(awk -v c=$((column + 3)) '$c > m { m = $c } END { print m }' "$work/rounds")
        awk -v map="${side}²" -v input="$input" -v w="$wall" -v c="$cpu" -v wr="$wall_ratio" \
            -v cr="$cpu_ratio" -v k="$peak" 'BEGIN {
            printf "%-8s %-17s %6.2f s (%5.2f s) %5.2fx   %5.2fx   %4.0f MiB\n",
                   map, input, w, c, wr, cr, k / 1024 }'
        column=$((column + 3))
    done
    unset run
    rm -rf "$work/out" "$work/map.raw" "$work/striped.tif" "$work/deflate.tif"
done

#!/usr/bin/env bash
# Times "heightconv-cli tiles" of rasters as whole processes, each beside a baseline, all in turn,
# 5 rounds, each run after the previous output is removed and the disk and memory settled (as
# cli_tiles_bench.sh does); each round gives each run a ratio of wall times and one of CPU times
# to its baseline's, and the medians are reported, with the greatest peak RSS.
# - UInt16 GeoTIFFs beside the same map as a raw file: uncompressed and striped (GDAL's default),
#   and tiled 256 x 256 with DEFLATE; their files must be the raw map's.
# - --scale auto of a Float32 GeoTIFF of heights (striped) beside the same with the range given:
#   with GDAL's exact statistics stored in the file (no first pass), and without (a first pass
#   on --jobs threads); the blocks of all three must be the same.
# Size 8,192²; 16,384² too with HEIGHTCONV_BENCH_LARGE=1. HEIGHTCONV_BENCH_PAIRS sets the rounds
# (at least 5), HEIGHTCONV_BENCH_SETTLE the pause before each run (3 s), HEIGHTCONV_BENCH_JOBS
# tiles' --jobs (2), HEIGHTCONV_BENCH_EARLIER an earlier build of heightconv-cli, whose runs of
# the raw map, the striped GeoTIFF and --scale auto's first pass join the rounds ("-earlier").
# Goals: the striped GeoTIFF within 1.5x the raw map's wall time, peak RSS <= 128 MiB; --scale
# auto with stored statistics at the given range's time.
# usage: bench/cli_raster_bench.sh HEIGHTCONV_CLI GDAL_BENCH_MAP
set -euo pipefail
cli=$1 make_tiff=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
rounds=${HEIGHTCONV_BENCH_PAIRS:-5}
((rounds >= 5)) || rounds=5
settle=${HEIGHTCONV_BENCH_SETTLE:-3}
jobs=${HEIGHTCONV_BENCH_JOBS:-2}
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

# The program of each input: heightconv-cli unless `program` names another.
declare -A program=()
cli_of() { echo "${program[$1]:-$cli}"; }

# tiles of the input named $1 in the array `run` into $work/out.
tiles() { "$(cli_of "$1")" tiles ${run[$1]} "$work/out" --jobs "$jobs" --quiet; }

# Adds an earlier build's run of each input named, as NAME-earlier, when there is one.
earlier=()
with_earlier() {
    local input
    earlier=()
    [[ -n ${HEIGHTCONV_BENCH_EARLIER:-} ]] || return 0
    for input in "$@"; do
        run[$input-earlier]=${run[$input]}
        program[$input-earlier]=$HEIGHTCONV_BENCH_EARLIER
        earlier+=("$input-earlier")
    done
}

# The inputs named after the map's side, the first the baseline of the others: each gives the
# same block files, then all run in turn, and a line per input gives its medians.
compare() {
    local side=$1 input column wall cpu wall_ratio cpu_ratio peak
    shift
    tiles "$1"
    mv "$work/out" "$work/expected"
    for input in "${@:2}"; do
        tiles "$input"
        diff -rq --exclude=heightconv-blocks.json "$work/expected" "$work/out" >/dev/null ||
            { echo "FAIL: ${side}²: the blocks of $input differ from those of $1" >&2; exit 1; }
        rm -rf "$work/out"
    done
    rm -rf "$work/expected"
    : >"$work/rounds"
    for ((r = 0; r < rounds; r++)); do
        line=()
        for input in "$@"; do
            read -r w c k < <(timed "$(cli_of "$input")" tiles ${run[$input]} "$work/out" \
                --jobs "$jobs" --quiet)
            line+=("$w" "$c" "$k")
        done
        echo "${line[*]}" >>"$work/rounds"
    done
    sed 's/^/    round: /' "$work/rounds"
    column=0
    for input in "$@"; do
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
}

printf "%-8s %-17s %-17s %-8s %-8s %s\n" map input "wall (CPU)" "wall/1st" "CPU/1st" "peak RSS"
for side in "${sizes[@]}"; do
    "$python" "$here/make_bench_map.py" "$side" "$work/map.raw"
    "$make_tiff" "$work/map.raw" "$side" "$work/striped.tif"
    "$make_tiff" "$work/map.raw" "$side" "$work/deflate.tif" TILED=YES COMPRESS=DEFLATE
    declare -A run=(
        [raw]="$work/map.raw --size ${side}x${side} --layout rows"
        [striped]="$work/striped.tif"
        [deflate]="$work/deflate.tif"
    )
    with_earlier raw striped
    compare "$side" raw striped deflate "${earlier[@]}"
    rm -f "$work/striped.tif" "$work/deflate.tif"

    # Heights sample / 4 - 100 (gdal_bench_map --float32): the range of the map's samples.
    "$make_tiff" --float32 "$work/map.raw" "$side" "$work/heights.tif"
    "$make_tiff" --float32 --statistics "$work/map.raw" "$side" "$work/statistics.tif"
    read -r least greatest < <("$python" -c '
import sys, numpy
samples = numpy.fromfile(sys.argv[1], dtype="<u2")
print(samples.min() / 4 - 100, samples.max() / 4 - 100)' "$work/map.raw")
    run=(
        [given]="$work/heights.tif --scale $least $greatest"
        [auto-stored]="$work/statistics.tif --scale auto"
        [auto-pass]="$work/heights.tif --scale auto"
    )
    with_earlier auto-pass
    compare "$side" given auto-stored auto-pass "${earlier[@]}"
    unset run
    rm -rf "$work/out" "$work/map.raw" "$work/heights.tif" "$work/statistics.tif"
done

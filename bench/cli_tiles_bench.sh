#!/usr/bin/env bash
# Times "heightconv-cli tiles" as whole processes on raw maps of smooth terrain (row by row)
# beside the physical limit (bench/tiles_disk_limit: read the input once, write the same number
# of files of the same size from a ready buffer) and the numpy peer (bench/numpy_tiles_peer.py),
# whose files must be the same. Sizes 1,024² and 4,096² (median of 5 runs); 16,384² (1.6 GB of
# output, one run, plus a 16-bit PNG of it for peak memory) with HEIGHTCONV_BENCH_LARGE=1.
# Goals: within 1.5x the limit at 16,384², 5x faster than the peer at 4,096², time linear in
# the number of blocks.
# usage: bench/cli_tiles_bench.sh HEIGHTCONV_CLI TILES_DISK_LIMIT
set -euo pipefail
cli=$1 limit=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy
sizes=(1024 4096)
[[ ${HEIGHTCONV_BENCH_LARGE:-0} == 1 ]] && sizes+=(16384)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command with its output folder $work/out emptied and the disk settled first; prints
# "SECONDS PEAK_KB" of the whole process.
timed() {
    local start end
    rm -rf "$work/out"
    sync
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(cat "$work/time")" | awk '{ printf "%.3f %s\n", $1 / 1000, $2 }'
}

# The median of the first fields of N runs, with the peak memory of the last.
median_of() {
    local runs=$1
    shift
    for ((r = 0; r < runs; r++)); do timed "$@"; done | sort -n | awk '
        { t[NR] = $1; m = $2 } END { printf "%s %s\n", t[int((NR + 1) / 2)], m }'
}

printf "%-12s %7s  %-18s %-10s %-10s %-9s %-8s\n" map blocks "tiles (peak RSS)" limit "numpy" "/limit" "peer/"
for side in "${sizes[@]}"; do
    blocks=$(((side / 256) * (side / 256)))
    runs=5
    [[ $side -ge 16384 ]] && runs=1
    png_args=()
    [[ $side -ge 16384 ]] && png_args=("$work/map.png")
    "$python" "$here/make_bench_map.py" "$side" "$work/map.raw" "${png_args[@]}"
    tiles=("$cli" tiles "$work/map.raw" "$work/out" --size "${side}x${side}" --layout rows --quiet)

    if [[ $side -le 4096 ]]; then
        "${tiles[@]}"
        mv "$work/out" "$work/expected"
        "$python" "$here/numpy_tiles_peer.py" "$work/map.raw" "$work/out" "$side" "$side"
        diff -rq "$work/expected" "$work/out" >/dev/null ||
            { echo "FAIL: ${side}²: the peer's files differ" >&2; exit 1; }
        rm -rf "$work/expected"
    fi
    read -r tiles_s tiles_kb < <(median_of "$runs" "${tiles[@]}")
    read -r limit_s _ < <(median_of "$runs" "$limit" "$work/map.raw" "$work/out" "$blocks")
    read -r peer_s peer_kb < <(median_of "$runs" "$python" "$here/numpy_tiles_peer.py" \
        "$work/map.raw" "$work/out" "$side" "$side")
    awk -v map="${side}²" -v n="$blocks" -v t="$tiles_s" -v tk="$tiles_kb" -v l="$limit_s" \
        -v p="$peer_s" -v pk="$peer_kb" 'BEGIN {
        printf "%-12s %7d  %6.2f s (%4.0f MiB) %6.2f s   %6.2f s   %5.2fx   %5.1fx   %.2f ms/block, peer %.0f MiB\n",
               map, n, t, tk / 1024, l, p, t / l, p / t, 1000 * t / n, pk / 1024
    }'
    if [[ ${#png_args[@]} -gt 0 ]]; then
        read -r png_s png_kb < <(timed "$cli" tiles "$work/map.png" "$work/out" --quiet)
        awk -v map="${side}²" -v t="$png_s" -v k="$png_kb" 'BEGIN {
            printf "%-12s 16-bit PNG: %.2f s, peak RSS %.0f MiB\n", map, t, k / 1024 }'
    fi
    rm -rf "$work/out" "$work/map.raw" "$work/map.png"
done

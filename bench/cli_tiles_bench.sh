#!/usr/bin/env bash
# Times "heightconv-cli tiles" as whole processes on raw maps of smooth terrain (row by row)
# beside the physical limit (bench/tiles_disk_limit: read the input once, write the same number
# of files of the same size from a ready buffer), beside the same limit with each file written
# under a temporary name and renamed when complete (what whole files cost at the least), and the
# numpy peer (bench/numpy_tiles_peer.py), whose files must be the same. tiles and the two limits
# run in turn, A B C A B C ..., so that all meet the same load and write-back; each round gives
# ratios of wall times and of CPU times (user + system) against either limit, and the medians of
# those ratios are reported. Before each run the previous
# output is removed and the disk and memory settled, outside the timed part. Sizes 1,024² and
# 4,096²; 16,384² (1.6 GB of output, plus a 16-bit PNG of it for time and peak memory) with
# HEIGHTCONV_BENCH_LARGE=1. HEIGHTCONV_BENCH_PAIRS sets the number of pairs (at least 5),
# HEIGHTCONV_BENCH_SETTLE the pause before each run (3 s).
# Goals: wall within 1.2x and CPU within 1.3x the limit with renames at 4,096² and 16,384², 5x
# faster than the peer at 4,096², peak memory not growing with the map.
# usage: bench/cli_tiles_bench.sh HEIGHTCONV_CLI TILES_DISK_LIMIT
set -euo pipefail
cli=$1 limit=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy
pairs=${HEIGHTCONV_BENCH_PAIRS:-5}
((pairs >= 5)) || pairs=5
sizes=(1024 4096)
[[ ${HEIGHTCONV_BENCH_LARGE:-0} == 1 ]] && sizes+=(16384)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command with its output folder $work/out removed and the disk and memory settled
# first; prints "WALL_SECONDS CPU_SECONDS PEAK_KB" of the whole process. Without the pause, a
# run that starts at once reuses the pages the previous run's files just freed, and on a
# virtual machine whose host takes back free memory within seconds that makes the cost of
# filling the page cache swing two- to fourfold with the order of the runs, not with the program.
settle=${HEIGHTCONV_BENCH_SETTLE:-3}
timed() {
    rm -rf "$work/out"
    sync
    sleep "$settle"
    "$python" "$here/run_measured.py" "$@"
}

# medians FILE: the median of each column.
source "$here/medians.sh"

printf "%-9s %6s  %-17s %-17s %-7s %-7s %-17s %-7s %-7s %-8s %-8s %s\n" map blocks \
    "tiles wall (CPU)" "limit wall (CPU)" "wall/" "CPU/" "renames wall (CPU)" "wall/" "CPU/" \
    "peak RSS" "numpy" "peer/tiles"
for side in "${sizes[@]}"; do
    blocks=$(((side / 256) * (side / 256)))
    png_args=()
    [[ $side -ge 16384 ]] && png_args=("$work/map.png")
    "$python" "$here/make_bench_map.py" "$side" "$work/map.raw" "${png_args[@]}"
    tiles=("$cli" tiles "$work/map.raw" "$work/out" --size "${side}x${side}" --layout rows --quiet)
    peer=("$python" "$here/numpy_tiles_peer.py" "$work/map.raw" "$work/out" "$side" "$side")

    if [[ $side -le 4096 ]]; then
        "${tiles[@]}"
        mv "$work/out" "$work/expected"
        "${peer[@]}"
        diff -rq "$work/expected" "$work/out" >/dev/null ||
            { echo "FAIL: ${side}²: the peer's files differ" >&2; exit 1; }
        rm -rf "$work/expected"
    fi
    # Per round: tiles wall, tiles CPU, limit wall, limit CPU, wall ratio, CPU ratio, peak KB,
    # then the limit with renames: wall, CPU, wall ratio, CPU ratio.
    for ((p = 0; p < pairs; p++)); do
        read -r tw tc tk < <(timed "${tiles[@]}")
        read -r lw lc _ < <(timed "$limit" "$work/map.raw" "$work/out" "$blocks")
        read -r rw rc _ < <(timed "$limit" --rename "$work/map.raw" "$work/out" "$blocks")
        awk -v tw="$tw" -v tc="$tc" -v lw="$lw" -v lc="$lc" -v tk="$tk" -v rw="$rw" -v rc="$rc" \
            'BEGIN { print tw, tc, lw, lc, tw / lw, tc / lc, tk, rw, rc, tw / rw, tc / rc }'
    done >"$work/pairs"
    read -r tw tc lw lc wall_ratio cpu_ratio _ rw rc rename_wall_ratio rename_cpu_ratio \
        < <(medians "$work/pairs")
    peak_kb=$(awk '$7 > m { m = $7 } END { print m }' "$work/pairs")
    peer_runs=3
    [[ $side -ge 16384 ]] && peer_runs=1
    for ((r = 0; r < peer_runs; r++)); do timed "${peer[@]}"; done >"$work/peer"
    peer_s=$(medians "$work/peer" | cut -d' ' -f1)
    awk -v map="${side}²" -v n="$blocks" -v tw="$tw" -v tc="$tc" -v lw="$lw" -v lc="$lc" \
        -v wr="$wall_ratio" -v cr="$cpu_ratio" -v rw="$rw" -v rc="$rc" -v rwr="$rename_wall_ratio" \
        -v rcr="$rename_cpu_ratio" -v k="$peak_kb" -v p="$peer_s" 'BEGIN {
        printf "%-9s %6d  %6.3f s (%6.3f)  %6.3f s (%6.3f)  %5.2fx  %5.2fx  %6.3f s (%6.3f)   %5.2fx  %5.2fx  %4.0f MiB %6.2f s %5.1fx\n",
               map, n, tw, tc, lw, lc, wr, cr, rw, rc, rwr, rcr, k / 1024, p, p / tw
    }'
    sed 's/^/    round: /' "$work/pairs"
    if [[ ${#png_args[@]} -gt 0 ]]; then
        read -r png_s png_cpu png_kb < <(timed "$cli" tiles "$work/map.png" "$work/out" --quiet)
        awk -v map="${side}²" -v t="$png_s" -v c="$png_cpu" -v k="$png_kb" 'BEGIN {
            printf "%-9s 16-bit PNG: %.2f s (CPU %.2f s), peak RSS %.0f MiB\n", map, t, c, k / 1024 }'
    fi
    rm -rf "$work/out" "$work/map.raw" "$work/map.png"
done

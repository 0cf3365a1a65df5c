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
# Then, for maps up to HEIGHTCONV_BENCH_TIFF_SIDE (8,192), mosaic to a GeoTIFF: DEFLATE (its
# default) with --jobs 1 and with --jobs HEIGHTCONV_BENCH_JOBS (2), and ZSTD (--co COMPRESS=ZSTD)
# and no compression (--co COMPRESS=NONE) with the latter, in turn, 5 rounds, beside the
# raw file; the GeoTIFFs must give the blocks back.
# HEIGHTCONV_BENCH_EARLIER names an earlier build of heightconv-cli, whose mosaic and preview
# then run in every round too (after the others) and get lines of their own, "earlier", with the
# median of the rounds' ratios of this build's times to the earlier one's.
# Goals: mosaic within 1.5x tiles' wall time, peak RSS at most 128 MiB; preview about the time
# of reading the blocks; a GeoTIFF compressed on every job.
# usage: bench/cli_mosaic_bench.sh HEIGHTCONV_CLI BLOCKS_READ_LIMIT
set -euo pipefail
cli=$1 limit=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy
pairs=${HEIGHTCONV_BENCH_PAIRS:-5}
((pairs >= 5)) || pairs=5
read -r -a sides <<<"${HEIGHTCONV_BENCH_SIDES:-8192 16384}"
settle=${HEIGHTCONV_BENCH_SETTLE:-3}
jobs=${HEIGHTCONV_BENCH_JOBS:-2}
tiff_side=${HEIGHTCONV_BENCH_TIFF_SIDE:-8192}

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
    diff -rq --exclude=heightconv-blocks.json "$work/blocks" "$work/again" >/dev/null ||
        { echo "FAIL: ${side}²: the mosaic's blocks differ" >&2; exit 1; }
    rm -rf "$work/again"

    # Per round: mosaic wall, CPU, peak KB; tiles wall, CPU; limit wall, CPU; and the ratios;
    # then the earlier build's mosaic wall, CPU, peak KB and this build's ratios to them.
    for ((p = 0; p < pairs; p++)); do
        read -r mw mc mk < <(timed "$work/out.raw" "${mosaic[@]}")
        read -r tw tc _ < <(timed "$work/out" "${tiles[@]}")
        read -r lw lc _ < <(timed "$work/out.raw" "$limit" "$work/blocks" "$work/out.raw" "$bytes")
        earlier_run=""
        if [[ -n ${HEIGHTCONV_BENCH_EARLIER:-} ]]; then
            earlier_run=$(timed "$work/out.raw" "$HEIGHTCONV_BENCH_EARLIER" "${mosaic[@]:1}")
        fi
        awk -v mw="$mw" -v mc="$mc" -v mk="$mk" -v tw="$tw" -v tc="$tc" -v lw="$lw" -v lc="$lc" \
            -v e="$earlier_run" 'BEGIN {
            printf "%s %s %s %s %s %s %s %s %s %s %s", mw, mc, mk, tw, tc, lw, lc, mw / tw, mc / tc,
                   mw / lw, mc / lc
            if (split(e, v) == 3)
                printf " %s %s %s %s %s", v[1], v[2], v[3], mw / v[1], mc / v[2]
            print ""
        }'
    done >"$work/rounds"
    read -r mw mc _ tw tc lw lc wt ct wl cl ew ec _ ewr ecr < <(medians "$work/rounds")
    peak_kb=$(awk '$3 > m { m = $3 } END { print m }' "$work/rounds")
    printf "mosaic %s² (%d blocks) to raw rows: %.3f s (CPU %.3f s), peak RSS %.0f MiB\n" \
        "$side" "$blocks" "$mw" "$mc" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
    if [[ -n ${HEIGHTCONV_BENCH_EARLIER:-} ]]; then
        peak_kb=$(awk '$14 > m { m = $14 } END { print m }' "$work/rounds")
        printf "  earlier %.3f s (CPU %.3f s), peak RSS %.0f MiB: this build's wall %.3fx, CPU %.3fx of it\n" \
            "$ew" "$ec" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" "$ewr" "$ecr"
    fi
    printf "  tiles %.3f s (CPU %.3f s): mosaic/tiles wall %.2fx, CPU %.2fx (goal wall <= 1.5x)\n" \
        "$tw" "$tc" "$wt" "$ct"
    printf "  limit %.3f s (CPU %.3f s): mosaic/limit wall %.2fx, CPU %.2fx\n" "$lw" "$lc" "$wl" "$cl"
    sed 's/^/    round: /' "$work/rounds"

    # preview of the blocks beside reading them alone, and the earlier build's preview.
    for ((p = 0; p < pairs; p++)); do
        read -r pw pc pk < <(timed "$work/preview.png" "$cli" preview "$work/blocks" "$work/preview.png")
        read -r rw rc _ < <(timed "$work/none" "$limit" "$work/blocks")
        earlier_run=""
        if [[ -n ${HEIGHTCONV_BENCH_EARLIER:-} ]]; then
            earlier_run=$(timed "$work/preview.png" "$HEIGHTCONV_BENCH_EARLIER" preview \
                "$work/blocks" "$work/preview.png")
        fi
        awk -v pw="$pw" -v pc="$pc" -v pk="$pk" -v rw="$rw" -v rc="$rc" -v e="$earlier_run" 'BEGIN {
            printf "%s %s %s %s %s %s %s", pw, pc, pk, rw, rc, pw / rw, pc / rc
            if (split(e, v) == 3)
                printf " %s %s %s %s %s", v[1], v[2], v[3], pw / v[1], pc / v[2]
            print ""
        }'
    done >"$work/previews"
    read -r pw pc _ rw rc pr cr ew ec _ ewr ecr < <(medians "$work/previews")
    peak_kb=$(awk '$3 > m { m = $3 } END { print m }' "$work/previews")
    printf "preview %s² (%d blocks): %.3f s (CPU %.3f s), peak RSS %.0f MiB; reading the blocks %.3f s (CPU %.3f s): %.2fx, CPU %.2fx\n" \
        "$side" "$blocks" "$pw" "$pc" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" \
        "$rw" "$rc" "$pr" "$cr"
    if [[ -n ${HEIGHTCONV_BENCH_EARLIER:-} ]]; then
        peak_kb=$(awk '$10 > m { m = $10 } END { print m }' "$work/previews")
        printf "  earlier %.3f s (CPU %.3f s), peak RSS %.0f MiB: this build's wall %.3fx, CPU %.3fx of it\n" \
            "$ew" "$ec" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" "$ewr" "$ecr"
    fi
    sed 's/^/    round: /' "$work/previews"

    if ((side <= tiff_side)); then
        # mosaic to GeoTIFFs beside the raw file, each checked by tiles of it.
        outputs=("raw" "deflate-1" "deflate-$jobs" "zstd-$jobs" "none-$jobs")
        arguments=("$work/out.raw --layout rows --jobs $jobs"
            "$work/out.tif --jobs 1"
            "$work/out.tif --jobs $jobs"
            "$work/out.tif --jobs $jobs --co COMPRESS=ZSTD"
            "$work/out.tif --jobs $jobs --co COMPRESS=NONE")
        paths=("$work/out.raw" "$work/out.tif" "$work/out.tif" "$work/out.tif" "$work/out.tif")
        sizes=("$bytes")
        for ((o = 1; o < ${#outputs[@]}; o++)); do
            rm -f "$work/out.tif"
            "$cli" mosaic "$work/blocks" ${arguments[$o]} --quiet
            sizes+=("$(stat -c %s "$work/out.tif")")
            "$cli" tiles "$work/out.tif" "$work/again" --quiet
            diff -rq --exclude=heightconv-blocks.json "$work/blocks" "$work/again" >/dev/null ||
                { echo "FAIL: ${side}²: the blocks of ${outputs[$o]} differ" >&2; exit 1; }
            rm -rf "$work/again"
        done
        : >"$work/tiffs"
        for ((p = 0; p < pairs; p++)); do
            line=()
            for ((o = 0; o < ${#outputs[@]}; o++)); do
                read -r w c k < <(timed "${paths[$o]}" "$cli" mosaic "$work/blocks" \
                    ${arguments[$o]} --quiet)
                line+=("$w" "$c" "$k")
            done
            echo "${line[*]}" >>"$work/tiffs"
        done
        for ((o = 0; o < ${#outputs[@]}; o++)); do
            column=$((o * 3))
            read -r w c < <(awk -v c=$((column + 1)) '{ print $c, $(c + 1) }' "$work/tiffs" |
                "$python" -c '
import sys, statistics
rows = [line.split() for line in sys.stdin]
print(statistics.median(float(r[0]) for r in rows), statistics.median(float(r[1]) for r in rows))')
            # Against the DEFLATE GeoTIFF on one job, round by round.
            read -r wr cr < <(awk -v c=$((column + 1)) '{ print $c / $4, $(c + 1) / $5 }' \
                "$work/tiffs" | "$python" -c '
import sys, statistics
rows = [line.split() for line in sys.stdin]
print(statistics.median(float(r[0]) for r in rows), statistics.median(float(r[1]) for r in rows))')
            peak_kb=$(awk -v c=$((column + 3)) '$c > m { m = $c } END { print m }' "$work/tiffs")
            printf "mosaic %s² to %-10s %.3f s (CPU %.3f s): ÷ DEFLATE on 1 job wall %.2fx, CPU %.2fx, peak RSS %.0f MiB, %.1f MB\n" \
                "$side" "${outputs[$o]}" "$w" "$c" "$wr" "$cr" \
                "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" \
                "$(awk -v b="${sizes[$o]}" 'BEGIN { print b / 1e6 }')"
        done
        sed 's/^/    round: /' "$work/tiffs"
    fi
    rm -rf "$work/blocks" "$work/out" "$work/out.raw" "$work/out.tif" "$work/map.raw" \
        "$work/preview.png"
done

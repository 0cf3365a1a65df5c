#!/usr/bin/env bash
# Times the way out and back of an SRTM tile as a GIS user runs it, as whole processes:
# "heightconv-cli tiles N46E007.hgt blocks --scale auto --fill-voids --edge pad", then
# "heightconv-cli mosaic blocks back.tif" (a georeferenced Float32 GeoTIFF), beside the physical
# limit (bench/srtm_round_trip limit: GDAL alone reads the tile and writes the same GeoTIFF),
# in turn, 5 rounds (HEIGHTCONV_BENCH_PAIRS); before each run the outputs are removed and the disk
# and memory left to settle (HEIGHTCONV_BENCH_SETTLE seconds, 3), outside the timing. The tile is
# made by bench/srtm_round_trip make (3,601² Int16 heights of 300 to 4,500 m, with voids), and
# the heights that came back are compared with it: the largest difference must stay within one
# height step. Medians are reported.
# usage: bench/cli_round_trip_bench.sh HEIGHTCONV_CLI SRTM_ROUND_TRIP
set -euo pipefail
cli=$1 helper=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
pairs=${HEIGHTCONV_BENCH_PAIRS:-5}
((pairs >= 5)) || pairs=5
settle=${HEIGHTCONV_BENCH_SETTLE:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timed() {
    rm -rf "$work/blocks" "$work/back.tif" "$work/limit.tif"
    sync
    sleep "$settle"
    "$python" "$here/run_measured.py" "$@"
}

# medians FILE: the median of each column.
source "$here/medians.sh"

tile=$work/N46E007.hgt
"$helper" make "$tile"
tiles=("$cli" tiles "$tile" "$work/blocks" --scale auto --fill-voids --edge pad --quiet)
mosaic=("$cli" mosaic "$work/blocks" "$work/back.tif" --quiet)
"${tiles[@]}"
"${mosaic[@]}"
"$helper" compare "$tile" "$work/back.tif"

# Per round: tiles wall, CPU, peak KB; mosaic wall, CPU, peak KB; the limit's wall, CPU; the
# round trip's wall and CPU over the limit's.
for ((p = 0; p < pairs; p++)); do
    read -r tw tc tk < <(timed "${tiles[@]}")
    rm -f "$work/back.tif"
    read -r mw mc mk < <("$python" "$here/run_measured.py" "${mosaic[@]}")
    read -r lw lc _ < <(timed "$helper" limit "$tile" "$work/limit.tif")
    awk -v tw="$tw" -v tc="$tc" -v tk="$tk" -v mw="$mw" -v mc="$mc" -v mk="$mk" -v lw="$lw" \
        -v lc="$lc" 'BEGIN { print tw, tc, tk, mw, mc, mk, lw, lc, (tw + mw) / lw, (tc + mc) / lc }'
done >"$work/rounds"
read -r tw tc tk mw mc mk lw lc wl cl < <(medians "$work/rounds")
printf "round trip of a 3601² SRTM tile: tiles %.3f s (CPU %.3f s, peak %.0f MiB), mosaic %.3f s\n" \
    "$tw" "$tc" "$(awk -v k="$tk" 'BEGIN { print k / 1024 }')" "$mw"
printf "  (CPU %.3f s, peak %.0f MiB); GDAL alone %.3f s (CPU %.3f s): %.2fx wall, %.2fx CPU\n" \
    "$mc" "$(awk -v k="$mk" 'BEGIN { print k / 1024 }')" "$lw" "$lc" "$wl" "$cl"
sed 's/^/    round: /' "$work/rounds"

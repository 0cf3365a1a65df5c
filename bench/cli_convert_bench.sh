#!/usr/bin/env bash
# Times "heightconv-cli convert" as whole processes beside the numpy peer, on one raw file and
# one 16-bit grey PNG of smooth terrain; both must write the same bytes. Goal: 5x the peer.
# usage: bench/cli_convert_bench.sh HEIGHTCONV_CLI [RUNS]
set -euo pipefail
cli=$1 runs=${2:-200}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy and python3-pil

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$here/smooth_terrain.py" "$work"

# Mean wall time of one run in microseconds, over $runs runs.
per_run_us() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000))
}

for input in terrain.raw terrain.png; do
    "$cli" convert "$work/$input" "$work/cli.conv"
    "$python" "$here/numpy_convert_peer.py" "$work/$input" "$work/peer.conv"
    cmp -s "$work/cli.conv" "$work/peer.conv" || { echo "FAIL: $input: the outputs differ" >&2; exit 1; }
    cli_us=$(per_run_us "$cli" convert "$work/$input" "$work/cli.conv")
    peer_us=$(per_run_us "$python" "$here/numpy_convert_peer.py" "$work/$input" "$work/peer.conv")
    awk -v name="convert $input" -v cli="$cli_us" -v peer="$peer_us" 'BEGIN {
        printf "%-22s heightconv-cli %7.2f ms   numpy peer %7.2f ms   %5.1fx the peer (goal 5x)\n",
               name, cli / 1000, peer / 1000, peer / cli
    }'
done

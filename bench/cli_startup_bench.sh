#!/usr/bin/env bash
# Times "heightconv-cli convert" of one raw block and of one 16-bit grey PNG as whole processes,
# beside the least a process costs (/bin/true) and beside reading the same file (cat, its output
# thrown away), so that what starting the program costs shows beside what its work costs.
# Each round runs every command once, in turn, so that all meet the same load; each convert
# writes a new file (the previous one removed outside the timing), and once more over the file
# it wrote, as a second conversion to the same name does. Medians over the rounds of each time
# and of each round's ratio. HEIGHTCONV_BENCH_ROUNDS sets the number of rounds (200).
# Goal: convert of the raw block within 3x cat of the same file.
# usage: bench/cli_startup_bench.sh HEIGHTCONV_CLI
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # the Debian interpreter, which has python3-numpy and python3-pil
rounds=${HEIGHTCONV_BENCH_ROUNDS:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$here/smooth_terrain.py" "$work"

# Wall seconds of one run, to the microsecond.
wall() {
    "$python" "$here/run_measured.py" "$@" | cut -d' ' -f1
}

names=("/bin/true" "heightconv-cli --version" "cat terrain.raw" "convert terrain.raw"
       "convert terrain.raw, replacing" "cat terrain.png" "convert terrain.png")
for ((r = 0; r < rounds; r++)); do
    t_true=$(wall /bin/true)
    t_version=$(wall "$cli" --version)
    t_cat_raw=$(wall cat "$work/terrain.raw")
    rm -f "$work/out.conv"
    t_raw=$(wall "$cli" convert "$work/terrain.raw" "$work/out.conv")
    t_raw_again=$(wall "$cli" convert "$work/terrain.raw" "$work/out.conv")
    t_cat_png=$(wall cat "$work/terrain.png")
    rm -f "$work/out.conv"
    t_png=$(wall "$cli" convert "$work/terrain.png" "$work/out.conv")
    echo "$t_true $t_version $t_cat_raw $t_raw $t_raw_again $t_cat_png $t_png"
done >"$work/rounds"

# The median of each column, in milliseconds, and of each round's ratios: every command to
# /bin/true, each convert to cat of its own file.
awk -v names="$(IFS='|'; echo "${names[*]}")" '
    function median(values, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
                t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
            }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    {
        for (c = 1; c <= NF; c++) time[c, NR] = $c
        cat_of[4] = 3; cat_of[5] = 3; cat_of[7] = 6
    }
    END {
        split(names, name, "|")
        printf "%-32s %9s %9s %9s   (medians of %d alternated rounds)\n", "", "wall", "÷ true", "÷ cat", NR
        for (c = 1; c <= 7; c++) {
            for (r = 1; r <= NR; r++) { v[r] = time[c, r] * 1000; w[r] = time[c, r] / time[1, r] }
            ms = median(v, NR); over_true = median(w, NR)
            over_cat = "-"
            if (c in cat_of) {
                for (r = 1; r <= NR; r++) u[r] = time[c, r] / time[cat_of[c], r]
                over_cat = sprintf("%.2f ×", median(u, NR))
            }
            printf "%-32s %6.2f ms %7.2f × %9s\n", name[c], ms, over_true, over_cat
        }
        for (r = 1; r <= NR; r++) u[r] = time[4, r] / time[3, r]
        printf "convert of the raw block: %.2f × cat of the same file (goal 3 ×)\n", median(u, NR)
    }
' "$work/rounds"

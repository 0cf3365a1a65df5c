# Sourced by the benchmarks that time alternated rounds.
# medians FILE: the median of each column of FILE's lines of numbers, on one line.
medians() {
    local columns i out=()
    columns=$(head -1 "$1" | wc -w)
    for ((i = 1; i <= columns; i++)); do
        out+=("$(cut -d' ' -f"$i" "$1" | sort -g | awk '{ v[NR] = $1 }
            END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')")
    done
    echo "${out[*]}"
}

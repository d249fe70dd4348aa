#!/bin/sh
# Instructions per value of the record translation, from callgrind, on a
# 4 MiB input in each direction (only app_translate and what it calls are
# counted).
set -e
bin=${1:-build}
dir=$(mktemp -d /tmp/mxinstr-XXXXXX)
trap 'rm -rf "$dir"' EXIT
head -c 4194304 /dev/urandom > "$dir/IN.INT"
count() {   # direction input output values
    # mxconv may convert in a child process: every process is counted.
    rm -f "$dir"/cg.*
    valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$dir/cg.%p" \
        --toggle-collect='app_translate(*' "$bin/mxconv" -q -f "$1" "$2" "$3" >/dev/null 2>&1
    ir=0
    for f in "$dir"/cg.*; do
        n=$(sed -n 's/^summary: *//p' "$f" | head -n 1)
        [ -n "$n" ] || n=$(sed -n 's/^totals: *//p' "$f" | head -n 1)
        ir=$((ir + ${n:-0}))
    done
    awk -v ir="$ir" -v n="$4" -v d="$1" 'BEGIN { printf "%-8s %12d instructions, %9d values: %6.1f instructions per value\n", d, ir, n, ir / n }'
}
values=$((4194304 / 2))
count int2asc "$dir/IN.INT" "$dir/OUT.ASC" $values
count asc2int "$dir/OUT.ASC" "$dir/BACK.INT" $values
count prn2asc "$dir/IN.INT" "$dir/OUT.ASC" $values
count asc2prn "$dir/OUT.ASC" "$dir/BACK.PRN" $values

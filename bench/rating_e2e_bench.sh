#!/bin/sh
# What -rating adds to the whole program: the 2-hour session of e2e_bench.sh at -i 15 with
# third octaves, a band-pass channel and a 10 s Leq series, run with and without -rating
# alternately (so both see the same machine load). Prints the medians of the processor time
# (user + sys) and their ratio.
build=${1:-build-bench}
hours=${E2E_HOURS:-2}
repeats=${E2E_REPEATS:-3}
cmd="$build/ob_cmd"
synth="$build/tools/ob_synth"
[ -x "$cmd" ] && [ -x "$synth" ] || { echo "build $cmd and $synth first"; exit 1; }
command -v /usr/bin/time >/dev/null 2>&1 || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$synth" -o "$work/sessions" -name Bench -seed 1 -start 2026-03-05T10:00:00 -dur "${hours}h" \
    -pink 50 -sine 1000 55 -vehicle 20m 75 -vehicle 70m 78 -burst 40m 5 2000 70 -bursts 12 5 10 1000 75 \
    >/dev/null || exit 1

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
: > "$work/plain"
: > "$work/rating"
for r in $(seq "$repeats"); do
    for mode in plain rating; do
        extra=""
        [ "$mode" = rating ] && extra="-rating"
        rm -rf "$work/out"
        /usr/bin/time -f "%U %S" -o "$work/t" "$cmd" -s "$work/sessions" -d "$work/out" -i 15 \
            -oct 3 A F -bpf 250 1000 A F -leq 10 $extra > "$work/log" || { cat "$work/log"; exit 1; }
        awk '{print $1 + $2}' "$work/t" >> "$work/$mode"
    done
done
p=$(median < "$work/plain")
q=$(median < "$work/rating")
echo "-i 15, ${hours} h: processor time $p s without -rating, $q s with (median of $repeats): ratio $(awk -v p="$p" -v q="$q" 'BEGIN {printf "%.3f", q / p}')"

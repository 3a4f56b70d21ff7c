#!/bin/sh
# Speed per core against a fixed reference: the program of commit REF (default 117179e) is built
# once beside the bench build (from `git archive`, its ob_cmd only), then both programs run the
# same synthesized 2-hour session on one core (taskset -c 0: the work queue starts one worker
# per processor it may use), alternately, so both see the same machine load. Prints the medians
# of processor time (user + sys, the fairer figure on a shared machine) and of wall-clock time,
# and their ratios reference / current (above 1: the current program is faster). Then -i 60
# against -i 15 of the current program on all cores, alternately: the ratio of their speeds.
build=${1:-build-bench}
ref=${PERCORE_REF:-117179e}
hours=${PERCORE_HOURS:-2}
repeats=${PERCORE_REPEATS:-5}
cmd="$build/ob_cmd"
synth="$build/tools/ob_synth"
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$cmd" ] && [ -x "$synth" ] || { echo "build $cmd and $synth first"; exit 1; }
command -v /usr/bin/time >/dev/null 2>&1 || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
one_core=""
command -v taskset >/dev/null 2>&1 && one_core="taskset -c 0"

# The reference program, built once per bench build directory.
ref_dir="$build/reference-$ref"
ref_cmd="$ref_dir/build/ob_cmd"
if [ ! -x "$ref_cmd" ]; then
    if ! git -C "$source_dir" cat-file -e "$ref^{commit}" 2>/dev/null; then
        echo "reference commit $ref not in this clone: per-core comparison skipped"
        exit 0
    fi
    echo "building the reference program of $ref in $ref_dir (once)"
    rm -rf "$ref_dir"
    mkdir -p "$ref_dir/src"
    git -C "$source_dir" archive "$ref" | tar -x -C "$ref_dir/src" || exit 1
    generator=""
    command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
    cmake -S "$ref_dir/src" -B "$ref_dir/build" $generator -DCMAKE_BUILD_TYPE=Release -DOB_BUILD_TESTS=OFF \
        >"$ref_dir/configure.log" 2>&1 || { cat "$ref_dir/configure.log"; exit 1; }
    cmake --build "$ref_dir/build" -j "$(nproc)" --target ob_cmd >"$ref_dir/build.log" 2>&1 ||
        { tail -20 "$ref_dir/build.log"; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$synth" -o "$work/sessions" -name Bench -seed 1 -start 2026-03-05T10:00:00 -dur "${hours}h" \
    -pink 50 -sine 1000 55 -vehicle 20m 75 -vehicle 70m 78 -burst 40m 5 2000 70 -bursts 12 5 10 1000 75 \
    >/dev/null || exit 1

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# run <label> <program> <interval> <cpu prefix>: one run, its wall and processor times appended.
run() {
    rm -rf "$work/out"
    $4 /usr/bin/time -f "%e %U %S" -o "$work/time1" "$2" -s "$work/sessions" -d "$work/out" -i "$3" \
        -oct 3 A F -bpf 250 1000 A F -leq 10 > "$work/log" || { cat "$work/log"; exit 1; }
    awk '{print $1}' "$work/time1" >> "$work/$1.wall"
    awk '{print $2 + $3}' "$work/time1" >> "$work/$1.cpu"
}

for r in $(seq "$repeats"); do
    run reference "$ref_cmd" 15 "$one_core"
    run current "$cmd" 15 "$one_core"
done
rc=$(median < "$work/reference.cpu")
cc=$(median < "$work/current.cpu")
rw=$(median < "$work/reference.wall")
cw=$(median < "$work/current.wall")
echo "one core, ${hours} h at -i 15 -oct 3 A F -bpf 250 1000 A F -leq 10: reference $ref $rc s, current $cc s of processor time: $(awk -v r="$rc" -v c="$cc" 'BEGIN {printf "%.3f", r / c}')x; wall clock $rw s and $cw s: $(awk -v r="$rw" -v c="$cw" 'BEGIN {printf "%.3f", r / c}')x (medians of $repeats, alternated)"

for r in $(seq "$repeats"); do
    run i15 "$cmd" 15 ""
    run i60 "$cmd" 60 ""
done
w15=$(median < "$work/i15.wall")
w60=$(median < "$work/i60.wall")
echo "all cores: -i 15 $w15 s, -i 60 $w60 s: -i 60 runs at $(awk -v a="$w15" -v b="$w60" 'BEGIN {printf "%.3f", a / b}')x the speed of -i 15 (medians of $repeats, alternated)"

#!/bin/sh
# Runs every benchmark program of the build directory given, on one core where taskset is there
# (the figures are per core), then the end-to-end scripts.
build=${1:-build-bench}
status=0
one_core=""
command -v taskset >/dev/null 2>&1 && one_core="taskset -c 0"
for b in "$build"/bench/*_bench; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    $one_core "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || status=1
done
for s in bench/*_bench.sh; do
    [ -f "$s" ] || continue
    echo "== $(basename "$s")"
    sh "$s" "$build" || status=1
done
exit $status

#!/bin/sh
# Runs every fuzz harness of build directory $1 for $2 seconds (default 60) each, starting
# from its seed corpus in tests/fuzz/corpus/<harness>/ and the kept crashing inputs in
# tests/fuzz/regressions/<harness>/. New inputs found go to $1/corpus/<harness>/ (the seed
# corpus in the repository is never written), crashes to $1/findings/<harness>/.
# FUZZ_JOBS harnesses run at once (default 1); FUZZ_HARNESSES picks some by name (default all).
# Exit status 1 when any harness failed.
set -u
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-1}
here=$(cd "$(dirname "$0")" && pwd)
status=0
# The harnesses write their inputs to scratch files: on a memory file system that is many
# times faster than on a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
run_one() {
    h=$1
    mkdir -p "$build/corpus/$h" "$build/findings/$h"
    seeds="$here/corpus/$h"
    regressions=""
    [ -d "$here/regressions/$h" ] && regressions="$here/regressions/$h"
    echo "== $h: ${seconds}s"
    "$build/tests/fuzz/${h}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$h/" -print_final_stats=1 \
        "$build/corpus/$h" "$seeds" $regressions >"$build/findings/$h.log" 2>&1
    rc=$?
    grep -E '^stat::number_of_executed_units|^Done|ERROR|broken:' "$build/findings/$h.log" | sed "s/^/$h: /"
    return $rc
}
harnesses=${FUZZ_HARNESSES:-$(cd "$here" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}
running=0
pids=""
for h in $harnesses; do
    run_one "$h" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for p in $pids; do wait "$p" || status=1; done
        pids=""
        running=0
    fi
done
for p in $pids; do wait "$p" || status=1; done
[ "$status" -eq 0 ] && echo "fuzz: every harness ran clean" || echo "fuzz: a harness failed; see $build/findings/"
exit $status

#!/bin/sh
# ob_synth speed and memory: a 3-hour session with audio and an 8-hour level-only session, each
# with a mix of noise, a sine and events. Prints the seconds per hour of sound and the peak
# memory (which must not grow with the session's length).
build=${1:-build-bench}
synth="$build/tools/ob_synth"
[ -x "$synth" ] || { echo "no $synth"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
parts="-pink 45 -white 30 -sine 1000 50 -vehicle 30m 75 -burst 1h 10 2000 70"
status=0
for run in "3 audio" "8 levels"; do
    set -- $run
    hours=$1
    mode=$2
    extra=""
    [ "$mode" = levels ] && extra="-noaudio"
    start=$(date +%s.%N)
    if command -v /usr/bin/time >/dev/null 2>&1; then
        /usr/bin/time -f "%M" -o "$work/rss" "$synth" -o "$work/$mode" -dur "${hours}h" $extra $parts >/dev/null || status=1
        rss="$(cat "$work/rss") kB peak memory"
    else
        "$synth" -o "$work/$mode" -dur "${hours}h" $extra $parts >/dev/null || status=1
        rss=""
    fi
    end=$(date +%s.%N)
    echo "$hours h $mode: $(echo "$start $end $hours" | awk '{printf "%.1f s, %.2f s per hour", $2 - $1, ($2 - $1) / $3}'), $rss"
    rm -rf "${work:?}/$mode"
done
exit $status

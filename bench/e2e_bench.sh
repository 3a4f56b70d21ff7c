#!/bin/sh
# The whole program on a synthesized session with hours of audio: third octaves (A, F), a
# 250 Hz – 1 kHz band-pass channel and a 10 s Leq series, as a user would run it. Prints the
# real-time factor (audio seconds per wall-clock second) and the peak memory at -i 15 and -i 60,
# beside the time it takes merely to read the same WAV files. Repeats each run and prints medians.
# Then the -i 15 run with and without -events 65 side by side (the session holds 12 tone bursts
# an hour of 5 to 10 s, each an event with its clip and spectrum): medians and their ratio.
# Then the peak memory of two long runs, once each (E2E_LONG=0 leaves them out): a 24-hour session
# of hourly WAV files and one 12-hour WAV file (near the largest a 32-bit RIFF size allows), at
# -i 60.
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
seconds=$((hours * 3600))

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Reading the audio alone (from the page cache, as the runs below will).
for r in $(seq "$repeats"); do
    start=$(date +%s.%N)
    cat "$work"/sessions/Bench/data.000/*.wav > /dev/null
    end=$(date +%s.%N)
    echo "$start $end" | awk '{print $2 - $1}'
done | median > "$work/read"
echo "reading ${hours} h of WAV files: $(cat "$work/read") s ($(awk -v s="$seconds" '{printf "%.0f", s / $1}' "$work/read")x real time)"

for interval in 15 60; do
    : > "$work/times"
    : > "$work/rss"
    for r in $(seq "$repeats"); do
        rm -rf "$work/out"
        start=$(date +%s.%N)
        /usr/bin/time -f "%M" -o "$work/rss1" "$cmd" -s "$work/sessions" -d "$work/out" -i "$interval" \
            -oct 3 A F -bpf 250 1000 A F -leq 10 > "$work/log" || { cat "$work/log"; exit 1; }
        end=$(date +%s.%N)
        echo "$start $end" | awk '{print $2 - $1}' >> "$work/times"
        cat "$work/rss1" >> "$work/rss"
    done
    t=$(median < "$work/times")
    m=$(median < "$work/rss")
    echo "-i $interval: ${hours} h of audio in $t s: $(awk -v s="$seconds" -v t="$t" 'BEGIN {printf "%.0f", s / t}')x real time, peak memory $(awk -v k="$m" 'BEGIN {printf "%.0f", k / 1024}') MB (median of $repeats)"
done

# With and without noise events, alternately, so both see the same machine load.
: > "$work/plain"
: > "$work/events"
for r in $(seq "$repeats"); do
    for mode in plain events; do
        extra=""
        [ "$mode" = events ] && extra="-events 65"
        rm -rf "$work/out"
        /usr/bin/time -f "%e %U %S" -o "$work/time1" "$cmd" -s "$work/sessions" -d "$work/out" -i 15 -oct 3 A F \
            -bpf 250 1000 A F -leq 10 $extra > "$work/log" || { cat "$work/log"; exit 1; }
        awk '{print $1}' "$work/time1" >> "$work/$mode"
        awk '{print $2 + $3}' "$work/time1" >> "$work/$mode.cpu"
        [ "$mode" = events ] && grep "^MSG: Session .* events above" "$work/log" > "$work/count"
    done
done
p=$(median < "$work/plain")
e=$(median < "$work/events")
pc=$(median < "$work/plain.cpu")
ec=$(median < "$work/events.cpu")
echo "-i 15 without -events: $p s, with -events 65: $e s ($(sed 's/.*- //' "$work/count"), clips and spectra): ratio $(awk -v p="$p" -v e="$e" 'BEGIN {printf "%.3f", e / p}'); processor time $pc s and $ec s: ratio $(awk -v p="$pc" -v e="$ec" 'BEGIN {printf "%.3f", e / p}') (medians of $repeats)"

[ "${E2E_LONG:-1}" = 0 ] && exit 0
# The long runs' sound is light to synthesize; memory does not depend on it.
long_run() {
    label=$1
    shift
    rm -rf "$work/sessions" "$work/out"
    "$synth" -o "$work/sessions" -name Long -seed 1 -start 2026-03-05T00:00:00 -sine 1000 55 -white 40 \
        -vehicle 30m 75 "$@" >/dev/null || exit 1
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/rss1" "$cmd" -s "$work/sessions" -d "$work/out" -i 60 \
        -oct 3 A F -bpf 250 1000 A F -leq 10 > "$work/log" || { cat "$work/log"; exit 1; }
    end=$(date +%s.%N)
    echo "$label at -i 60: $(echo "$start $end" | awk '{printf "%.1f", $2 - $1}') s, peak memory $(awk '{printf "%.0f", $1 / 1024}' "$work/rss1") MB"
    rm -rf "$work/sessions" "$work/out"
}
long_run "24-hour session (hourly WAV files)" -dur 24h
long_run "12-hour single WAV file" -dur 12h -split 43200

#!/bin/sh
# Makes the example session with ob_synth (20 minutes crossing 14:00: road traffic on a pink
# background, a low hum, tone bursts), processes it with ob_cmd, writes its report with ob_report,
# then says where the results and the report are.
set -e
build=${1:-build}
example=${2:-example}
sessions="$example/sessions"
results="$example/results"
# The words given, each quoted where a shell would split or expand it, so a printed command
# can be pasted back into a shell.
quoted() {
    for word in "$@"; do
        case $word in
        '' | *[!A-Za-z0-9_./:=+-]*) printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")" ;;
        *) printf ' %s' "$word" ;;
        esac
    done
}

rm -rf "$example"
mkdir -p "$sessions" "$results"

echo "Making the example session:"
set -- -o "$sessions" -name "Example Site" -serial KS0042 -temp 11.5 -battery 7.4 7.1 -seed 42 \
    -start 2026-03-05T13:50:00 -dur 20m -tw F \
    -pink 44 -sine 100 38 \
    -vehicle 13:52:30 71 -vehicle 13:56:10 76 -width 4 -vehicle 13:59:20 68 \
    -vehicle 14:01:45 79 -width 2.5 -vehicle 14:05:30 73 -vehicle 14:08:05 70 \
    -burst 13:54:00 2 2000 66 -burst 14:03:00 0.5 1000 74 -burst 14:03:01 0.5 1000 74
echo "  $build/tools/ob_synth$(quoted "$@")"
"$build/tools/ob_synth" "$@"
echo

echo "Processing it:"
set -- -s "$sessions" -d "$results" -i 5 -oct 3 A F -leq 10 -bpf 250 1000 A F -csv -events 70 2 -rating
echo "  $build/ob_cmd$(quoted "$@")"
"$build/ob_cmd" "$@"
echo
echo "The session is in $sessions/Example Site, the results are in $results:"
ls -1 "$results"
echo
echo "Writing its report:"
echo "  $build/report/ob_report$(quoted "$results")"
"$build/report/ob_report" "$results"
echo "Open $results/report/index.html in a browser."

#!/bin/sh
# ob_report on a season: a 90-day session with a 1 s Leq series (7.8 million rows) and a 10 s
# third-octave series beside it (777,600 rows of 30 bands), written by bench/make_season.py, and
# a one-day session of the same kind. Prints ob_report's peak memory and time for each, and the
# time the session page takes to draw in headless Chromium (the page's own marker: every chart
# drawn), opened whole and zoomed into ten minutes, where it must draw every 1 s value. Medians
# of REPORT_REPEATS runs (3).
build=${1:-build-bench}
repeats=${REPORT_REPEATS:-3}
days=${REPORT_DAYS:-90}
report="$build/report/ob_report"
[ -x "$report" ] || { echo "build $report first (needs nlohmann-json)"; exit 1; }
command -v /usr/bin/time >/dev/null 2>&1 || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
browser=$(command -v chromium || command -v chromium-browser)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

mkdir -p "$work/season" "$work/day"
python3 bench/make_season.py "$work/season" Season "$days" || exit 1
python3 bench/make_season.py "$work/day" Day 1 || exit 1
echo "the ${days}-day session: $(du -sm "$work/season" | cut -f1) MB of result files"

for what in day season; do
    : > "$work/rss"
    : > "$work/times"
    for r in $(seq "$repeats"); do
        start=$(date +%s.%N)
        /usr/bin/time -f "%M" -o "$work/rss1" "$report" "$work/$what" > "$work/log" || { cat "$work/log"; exit 1; }
        end=$(date +%s.%N)
        cat "$work/rss1" >> "$work/rss"
        echo "$start $end" | awk '{print $2 - $1}' >> "$work/times"
    done
    echo "ob_report, $what: peak memory $(median < "$work/rss" | awk '{printf "%.0f", $1 / 1024}') MB, $(median < "$work/times") s;" \
         "largest file written $(find "$work/$what/report" -type f -printf '%s\n' | sort -n | tail -1 | awk '{printf "%.1f", $1 / 1048576}') MB (median of $repeats)"
done

[ -n "$browser" ] || { echo "no chromium: the page draw times are left out"; exit 0; }
# The time from the page's start to its marker that every chart has drawn.
draw_ms() { # draw_ms <url>
    profile=$(mktemp -d)
    timeout -k 5 180 "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
        --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$profile" \
        --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server="http://127.0.0.1:9" --window-size=1400,2300 \
        --virtual-time-budget=60000 --dump-dom "$1" 2>/dev/null > "$work/dom"
    rm -rf "$profile"
    sed -n 's/.*id="charts-drawn"[^>]*data-ms="\([0-9]*\)".*/\1/p' "$work/dom" | head -1
}
for page in "day/report/Day.html" "season/report/Season.html" \
            "season/report/Season.html#from=2026-04-20T12:00:00&to=2026-04-20T12:10:00"; do
    : > "$work/ms"
    for r in $(seq "$repeats"); do draw_ms "file://$work/$page" >> "$work/ms"; done
    points=$(sed -n 's/.*data-leq-points="\([0-9]*\)".*/\1/p' "$work/dom" | head -1)
    echo "page $page: drawn after $(median < "$work/ms") ms${points:+ (1 s series: $points points drawn)} (median of $repeats)"
done

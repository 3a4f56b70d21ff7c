#!/bin/sh
# Makes a small example session (20 minutes of level records crossing a clock hour) and
# processes it, then says where the results went.
set -e
build=${1:-build}
example=${2:-example}
sessions="$example/sessions"
results="$example/results"
rm -rf "$example"
mkdir -p "$sessions/Example Site/data.000" "$results"

printf 'SESSION NAME: Example Site\r\nSESSION START: 05/03/2026 13:50:00\r\nSESSION END: 05/03/2026 14:10:00\r\nTWEIGHT: 125\r\nCALIBRATION: 0.0\r\nRANGE MULTIPLIER: 1.0\r\nTRIG SETTING: OFF\r\n' \
    > "$sessions/Example Site/session.inf"

# Level records every 100 ms: a quiet background with two passing vehicles.
for hour in 13 14; do
    awk -v hour="$hour" 'BEGIN {
        printf "Session Name,,Example Site\r\nLogger Serial Number,,KS0042\r\nDate,,05/03/2026\r\nHour,,%02d\r\nTemperature,, 11.5\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n", hour
        first = (hour == 13) ? 50 * 600 + 1 : 0
        last = (hour == 13) ? 36000 - 1 : 10 * 600
        for (i = first; i <= last; i++) {
            t = (hour - 13) * 36000 + i
            level = 42 + 3 * sin(t / 900.0)
            for (v = 0; v < 2; v++) {
                centre = 32000 + v * 5000
                d = (t - centre) / 150.0
                level = 10 * log(10 ^ (level / 10) + 10 ^ ((78 - 10 * log(1 + d * d) / log(10)) / 10)) / log(10)
            }
            m = int(i / 600); s = int((i % 600) / 10); tenth = i % 10
            printf "%d:%d.%d,%.1f,%.1f,%.1f,%.1f,0,%.1f\r\n", m, s, tenth, level, level + 4, level, level + 4, 7.2 - t / 400000.0
        }
    }' > "$sessions/Example Site/data.000/20260305_${hour}.csv"
done

echo "Processing the example session:"
echo "  $build/ob_cmd -s $sessions -d $results -i 5 -leq 10"
"$build/ob_cmd" -s "$sessions" -d "$results" -i 5 -leq 10
echo
echo "Results are in $results:"
ls -1 "$results"

#!/bin/sh
# The report in a real browser: makes the example session, processes it, writes its report, and
# opens the index and the session page from file:// in headless Chromium. Checks that the page's
# marker says every chart has drawn, that every chart holds a canvas, that the console stayed
# silent, that the page asked for nothing but file:// URLs, and that the screenshot is not blank.
# Then a messy survey (gaps, error records, an alarm, a clipped burst; one position with audio, one
# of levels only, ending mid-interval, one with audio only when triggered; short nights; a weather
# file with a windy reading): the survey page's legends, floor, hatched short nights and
# assessment, a session page's Kt and KI clicks, the survey page's per-day table against
# each session's _periods.csv, a session page zoomed to the alarm (every 1 s value drawn, the
# spectrogram's scale reaching the alarm), the PDFs of ob_report -pdf read back with poppler
# (every hourly row printed), and a three-day 1 s series whose day files load when zoomed in.
# The events of the example session: a row click zooms to the event, a clip plays to its end.
# The screenshots of the README (survey page, session page zoomed to an event, the events table
# of the example after a row click, the assessment after a KI click) come from here.
# Usage: browser_test.sh <build dir> <source dir> <work dir>. Exit 77: no browser to test with.
build=$1
source=$2
work=$3
fail() { echo "FAIL: $*"; exit 1; }

browser=$(command -v chromium || command -v chromium-browser)
if [ -z "$browser" ]; then
    sh "$source/tools/install-deps.sh" >/dev/null 2>&1
    browser=$(command -v chromium || command -v chromium-browser)
fi
[ -n "$browser" ] || { echo "SKIP: chromium is not installed (tools/install-deps.sh installs it as root)"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
sh "$source/tools/example-run.sh" "$build" "$work/example" >"$work/example-run.log" 2>&1 ||
    fail "the example run failed: $(tail -5 "$work/example-run.log")"
report="$work/example/results/report"
[ -f "$report/index.html" ] || fail "no index.html in $report"
grep -q "$report/index.html" "$work/example-run.log" || fail "the example run does not print where index.html is"
page=$(ls "$report" | grep '\.html$' | grep -v '^index\.html$' | head -1)
[ -n "$page" ] || fail "no session page"

# One browser run, with its own profile, its own log files and a time limit; only the process
# group that timeout starts is ever killed.
run_browser() { # run_browser <name> <url> <extra flags...>
    name=$1
    url=$2
    shift 2
    timeout -k 5 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync --disable-default-apps \
        --disable-extensions --mute-audio --user-data-dir="$work/profile-$name" \
        --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server="http://127.0.0.1:9" \
        --enable-logging=stderr --v=0 --log-net-log="$work/$name.netlog.json" --net-log-capture-mode=Default \
        --window-size=1400,2300 --virtual-time-budget=20000 "$@" "$url" 2>"$work/$name.console.log"
}

check_page() { # check_page <name> <file[#hash]> <expected chart count or "any">
    name=$1
    file=$2
    expected=$3
    run_browser "$name" "file://$report/$file" --dump-dom >"$work/$name.dom.html" ||
        fail "$name: the browser did not finish (exit $?)"
    dom="$work/$name.dom.html"
    grep -q 'id="charts-drawn"' "$dom" || fail "$name: the page never said its charts were drawn"
    count=$(sed -n 's/.*id="charts-drawn" data-charts="\([0-9]*\)".*/\1/p' "$dom" | head -1)
    [ -n "$count" ] || count=$(sed -n 's/.*data-charts="\([0-9]*\)" id="charts-drawn".*/\1/p' "$dom" | head -1)
    [ -n "$count" ] || fail "$name: no chart count on the marker"
    if [ "$expected" != "any" ] && [ "$count" != "$expected" ]; then
        fail "$name: $count charts drawn, $expected expected"
    fi
    # Every chart container of the page holds a drawn canvas.
    for chart in $(grep -o 'id="chart-[a-z]*"' "$dom" | sed 's/id="\(.*\)"/\1/'); do
        hidden=$(grep -o "<section[^>]*id=\"${chart#chart-}-card\"[^>]*>" "$dom" | grep -c hidden)
        [ "$hidden" = "0" ] || continue
        grep -Eq "id=\"$chart\"[^>]*><div[^>]*><canvas" "$dom" || fail "$name: $chart has no canvas"
    done
    # The console: nothing logged by the page, no uncaught error.
    if grep -E 'CONSOLE|Uncaught' "$work/$name.console.log"; then
        fail "$name: the console shows messages"
    fi
    # The network: no URL but file:// ones. Chromium's own update, clock, sign-in and
    # dictionary services ask their hosts even in headless mode; the page never names them, and with no name
    # resolution and a proxy on a closed loopback port nothing leaves the machine.
    [ -s "$work/$name.netlog.json" ] || fail "$name: no network log"
    others=$(grep -o '"url":"[^"]*"' "$work/$name.netlog.json" | grep -v '"url":"file://' |
        grep -Ev '"url":"https?://(clients2\.google\.com|update\.googleapis\.com|accounts\.google\.com|redirector\.gvt1\.com)/' |
        sort -u)
    [ -z "$others" ] || fail "$name: requests beyond file://: $others"
    echo "$name: $count chart(s) drawn, no console message, no request beyond file://"
}

check_page index index.html 2
check_page session "$page" 4

# The screenshot of the session page; a blank page compresses to a few kilobytes.
run_browser screenshot "file://$report/$page" --screenshot="$work/session-page.png" >/dev/null ||
    fail "screenshot: the browser did not finish"
size=$(wc -c <"$work/session-page.png" 2>/dev/null || echo 0)
[ "$size" -gt 60000 ] || fail "the screenshot looks blank ($size bytes)"
echo "screenshot: $work/session-page.png ($size bytes)"

# The events of the example session: the page with a driver script added clicks the first Kt
# figure of the assessment (the time history zooms to its interval, the spectrum shows the
# interval's with its tone's band marked), then the last event's row (the time history zooms to the event with 30 s either side) and plays its clip to
# the end, from file://, with no error event. Then the screenshot of the events table.
grep -q '"events":{' "$report/${page%.html}.data.js" || fail "the session page has no events"
[ -s "$report/Example Site_events_per_period.csv" ] || fail "no _events_per_period.csv"
head -1 "$report/Example Site_events_per_period.csv" | grep -q "^Day,Period,Above,Count" || fail "_events_per_period.csv header"
cp "$source/tests/report/page_driver.js" "$report/page_driver.js"
sed 's#</body>#<script src="page_driver.js"></script></body>#' "$report/$page" >"$report/events-test.html"
# The clip plays in real time, so the page is held open over the browser's debugging pipe until
# it says the audio ended or failed (virtual time does not move media).
timeout -k 5 120 python3 "$source/tests/report/cdp_wait.py" 60 data-test-audio,data-test-result \
    "file://$report/events-test.html" "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-default-apps \
    --disable-extensions --mute-audio --user-data-dir="$work/profile-events" \
    --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server="http://127.0.0.1:9" --window-size=1400,2300 \
    --autoplay-policy=no-user-gesture-required >"$work/events.dom.html" 2>"$work/events.console.log" ||
    fail "events: the browser did not finish: $(tail -3 "$work/events.console.log")"
attr() { sed -n "s/.* data-test-$1=\"\([^\"]*\)\".*/\1/p" "$work/events.dom.html" | head -1; }
result=$(attr result)
[ -z "$result" ] || fail "events: $result"
[ "$(attr kt-zoom)" = "$(attr kt-expected)" ] || fail "clicking the Kt figure zoomed to $(attr kt-zoom), not its interval $(attr kt-expected)"
# The example's largest Kt is the 2 kHz burst's interval.
case $(attr kt-heading) in
*"13:50-13:55, its tone at 2000 Hz in the 2kHz band (marked)") echo "assessment: the Kt click zoomed to $(attr kt-zoom) ms: $(attr kt-heading)" ;;
*) fail "the Kt click did not draw the interval's spectrum with its tone: $(attr kt-heading)" ;;
esac
before=$(attr zoom-before)
after=$(attr zoom-after)
expected=$(attr zoom-expected)
[ -n "$after" ] && [ "$after" != "none" ] && [ "$after" != "$before" ] || fail "clicking an event row did not zoom ($before, $after)"
python3 -c "import sys; a=[int(x) for x in sys.argv[1].split('/')]; e=[int(x) for x in sys.argv[2].split('/')]; sys.exit(0 if all(abs(p-q) <= 1000 for p, q in zip(a, e)) else 1)" \
    "$after" "$expected" || fail "the zoom $after is not the event with 30 s either side ($expected)"
[ "$(attr chosen)" = "1" ] || fail "the clicked row is not marked"
audio=$(attr audio)
case $audio in
ended*) ;;
*) fail "the clip did not play to its end: ${audio:-no ended or error event} (duration $(attr duration))" ;;
esac
echo "events: a row click zoomed to $after ms, the clip ($(attr duration) s) played: $audio"
run_browser shot-events "file://$report/events-test.html" --window-size=1400,2000 --screenshot="$work/events-page.png" >/dev/null ||
    fail "screenshot of the events"
size=$(wc -c <"$work/events-page.png" 2>/dev/null || echo 0)
[ "$size" -gt 60000 ] || fail "the screenshot of the events looks blank ($size bytes)"
rm -f "$report/page_driver.js" "$report/events-test.html"

# ---- A messy survey of three positions ----
survey="$work/survey"
synth="$build/tools/ob_synth"
mkdir -p "$survey"
"$synth" -o "$survey/sessions" -name North -serial KS0101 -seed 3 -start 2026-03-09T22:30:00 -dur 1h -pink 50 \
    -gap 22:40:00 22m -error 23:25:00 1m -burst 23:10:00 30 1000 80 -clip 23:20:00 5 30 >"$survey/north.log" 2>&1 ||
    fail "ob_synth North: $(tail -3 "$survey/north.log")"
"$synth" -o "$survey/sessions" -name South -serial KS0102 -seed 4 -start 2026-03-09T21:00:00 -dur 2h50m -pink 55 -noaudio \
    -gap 21:50:00 25m -error 23:05:00 5m >"$survey/south.log" 2>&1 || fail "ob_synth South: $(tail -3 "$survey/south.log")"
# A third position recorded audio only when triggered: a minute from 23:05 with a 2 kHz tone.
"$synth" -o "$survey/sessions" -name East -serial KS0103 -seed 5 -start 2026-03-09T22:45:00 -dur 45m -pink 45 \
    -trigger 23:05:00 60 -pre 5 -burst 23:05:10 20 2000 75 >"$survey/east.log" 2>&1 || fail "ob_synth East: $(tail -3 "$survey/east.log")"
"$build/ob_cmd" -s "$survey/sessions" -d "$survey/results" -i 15 -oct 3 A F -leq 1 -csv -rating >"$survey/cmd.log" 2>&1 ||
    fail "ob_cmd on the survey: $(tail -3 "$survey/cmd.log")"
command -v pdftotext >/dev/null 2>&1 || sh "$source/tools/install-deps.sh" >/dev/null 2>&1
# Wind of 6.2 m/s from 23:15 leaves out every position's interval 23:15-23:30; CRLF and an empty
# rain cell as weather stations write them.
printf 'Time,Wind m/s,Rain mm\r\n2026-03-09 22:30,2.0,0\r\n2026-03-09 22:45,2.5,\r\n2026-03-09 23:00,3.0,0\r\n2026-03-09 23:15,6.2,0\r\n2026-03-09 23:30,1.0,0\r\n' \
    >"$survey/weather.csv"
"$build/report/ob_report" "$survey/results" -weather "$survey/weather.csv" -pdf >"$survey/report.log" 2>&1 ||
    fail "ob_report -pdf on the survey: $(cat "$survey/report.log")"
report="$survey/results/report"
check_page survey-index index.html 2
check_page survey-north North.html 3
check_page survey-south South.html any
dom="$work/survey-north.dom.html"
grep -q 'Seconds of audio over the overload threshold' "$dom" || fail "the quality panel names no clipped audio"
grep -Eq '<dd class="warn">[1-9][0-9]* s in 1 stretch: 2026-03-09 23:20:0' "$dom" ||
    fail "the clipped burst at 23:20 is not listed: $(grep -o 'Seconds of audio[^/]*' "$dom" | head -1)"

# The per-day table of the survey page holds each session's _periods.csv, to the decimal shown.
python3 - "$work/survey-index.dom.html" "$report" <<'PY' || fail "the survey's per-day table differs from _periods.csv"
import csv, html.parser, sys
class Days(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.depth = 0; self.rows = []; self.cell = None; self.inside = False
    def handle_starttag(self, tag, attrs):
        if dict(attrs).get("id") == "days": self.inside = True
        if self.inside and tag == "tr": self.rows.append([])
        if self.inside and tag in ("td", "th"): self.cell = ""
    def handle_endtag(self, tag):
        if self.inside and tag in ("td", "th"): self.rows[-1].append(self.cell.strip()); self.cell = None
        if self.inside and tag == "table": self.inside = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Days(); p.feed(open(sys.argv[1]).read())
head, rows = p.rows[0], p.rows[1:]
labels = {"day": "Day", "evening": "Evening", "night": "Night", "den": "Lden"}
checked = 0
for col, name in enumerate(head[2:], 2):
    session = name.split(",")[0]
    for line in csv.DictReader(open("%s/%s_periods.csv" % (sys.argv[2], session), newline="")):
        row = [r for r in rows if r[0] == line["Day"] and r[1] == labels[line["Period"]]]
        assert len(row) == 1, (session, line)
        cell = row[0][col]
        # The page rounds the unrounded level once: where the CSV's 0.01 dB figure ends in 5,
        # either neighbour is right (45.85 is 45.849 or 45.851).
        want = ["%.1f" % float(line["Leq"])] if line["Leq"] else ["–"]
        if line["Leq"].endswith("5"):
            want = ["%.1f" % (float(line["Leq"]) + d) for d in (-0.005, 0.005)]
        assert cell.split(" ")[0] in want, (session, line, cell)
        if line["Leq"] and int(line["Measured min"]) < int(line["Period min"]):
            assert "(%s of %s min)" % (line["Measured min"], line["Period min"]) in cell, (session, line, cell)
        checked += 1
assert checked >= 6, checked
print("survey per-day table: %d cells equal _periods.csv" % checked)
PY

# The survey page's assessment table holds each session's _assessment.csv rows that were measured,
# and every such row is printed on one line of index.pdf and of its session's PDF.
python3 - "$work/survey-index.dom.html" "$report" <<'PY' || fail "the survey's assessment table differs from _assessment.csv"
import csv, html.parser, re, subprocess, sys
class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.inside = False
    def handle_starttag(self, tag, attrs):
        if dict(attrs).get("id") == "assessment": self.inside = True
        if self.inside and tag == "tr": self.rows.append([])
        if self.inside and tag in ("td", "th"): self.cell = ""
    def handle_endtag(self, tag):
        if self.inside and tag in ("td", "th"): self.rows[-1].append(self.cell.strip()); self.cell = None
        if self.inside and tag == "table": self.inside = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Rows(); p.feed(open(sys.argv[1]).read())
page = p.rows[1:]
index = subprocess.run(["pdftotext", "-layout", sys.argv[2] + "/index.pdf", "-"], capture_output=True, text=True).stdout
checked = 0
for session in ("North", "South"):
    own = subprocess.run(["pdftotext", "-layout", "%s/%s.pdf" % (sys.argv[2], session), "-"], capture_output=True, text=True).stdout
    for line in csv.DictReader(open("%s/%s_assessment.csv" % (sys.argv[2], session), newline="")):
        if not line["LAeq"]:
            continue
        want = [session, line["Day"], line["Period"], line["LAeq"], line["Background LA90"] or "–", line["Intervals"],
                line["Kt"] or "–", line["KI"] or "–", line["LAr"] or "–", line["LAr minus background"] or "–"]
        assert want in page, (want, page)
        assert re.search(r"%s +%s +%s +%s" % tuple(want[:4]), index), ("index.pdf", want)
        assert re.search(r"^ *%s +%s +%s +%s +%s\b" % tuple(want[1:6]), own, re.M), (session + ".pdf", want)
        checked += 1
assert checked >= 3, checked
print("survey assessment: %d rows equal _assessment.csv, each on one line of the PDFs" % checked)
PY
# The survey page: no paged legend, the bars' floor stated, the short nights pale and hatched, the
# assessment per period with its L90 classes. On North's page the wind's interval is listed as left
# out, a Kt click zooms to its interval and draws its spectrum with the tone marked, a KI click
# zooms to its interval and says which levels are drawn around the impulse.
cp "$source/tests/report/page_driver.js" "$report/page_driver.js"
for p in index North; do
    sed 's#</body>#<script src="page_driver.js"></script></body>#' "$report/$p.html" >"$report/driven-$p.html"
    run_browser "driven-$p" "file://$report/driven-$p.html" --dump-dom >"$work/driven-$p.dom.html" ||
        fail "driven-$p: the browser did not finish"
done
# The README's assessment screenshot: North's time history and assessment after the KI click.
sed 's#</head>#<style>main section.card:not(\#history-card):not(\#periods-card):not(\#assessment-card) { display: none; }</style></head>#' \
    "$report/driven-North.html" >"$report/driven-shot.html"
run_browser shot-assessment "file://$report/driven-shot.html" --window-size=1400,1250 \
    --screenshot="$work/assessment.png" >/dev/null || fail "screenshot of the assessment"
rm -f "$report/page_driver.js" "$report"/driven-*.html
test_attr() { sed -n "s/.* data-test-$2=\"\([^\"]*\)\".*/\1/p" "$work/driven-$1.dom.html" | head -1; }
[ -z "$(test_attr index result)$(test_attr North result)" ] || fail "survey driver: $(test_attr index result) $(test_attr North result)"
legends=$(test_attr index legends)
[ -n "$legends" ] && ! echo "$legends" | grep -q ':scroll' || fail "a paged legend on the survey page: $legends"
case $(test_attr index floor) in "Bars rise from "[0-9]*" dB"*) ;; *) fail "the days chart states no floor: $(test_attr index floor)" ;; esac
hatched=$(test_attr index hatched)
for s in North South East; do
    echo "$hatched" | grep -q "$s: Lnight@2026-03-09" || fail "$s's short night is not pale and hatched: $hatched"
done
assessment=$(test_attr index assessment)
case $assessment in "0 rows"*|*" 0 with L90 classes") fail "the survey's assessment: $assessment" ;; esac
[ "${assessment%% *}" = "$(echo "$assessment" | sed 's/.*, \([0-9]*\) with.*/\1/')" ] ||
    fail "not every assessment row has its L90 classes: $assessment"
grep -q '2026-03-09 23:15:00.0 – 2026-03-09 23:30:00.0: wind 6.2 m/s (weather.csv line 5)' "$work/driven-North.dom.html" ||
    fail "North does not list the windy interval as left out"
[ "$(test_attr North kt-zoom)" = "$(test_attr North kt-expected)" ] ||
    fail "North: the Kt click zoomed to $(test_attr North kt-zoom), not $(test_attr North kt-expected)"
case $(test_attr North kt-heading) in *"its tone at "*" Hz in the "*" band (marked)") ;; *) fail "North: Kt spectrum: $(test_attr North kt-heading)" ;; esac
[ "$(test_attr North ki-zoom)" = "$(test_attr North ki-expected)" ] ||
    fail "North: the KI click zoomed to $(test_attr North ki-zoom), not $(test_attr North ki-expected)"
case $(test_attr North ki-note) in *"its 1 s levels (LAeq,1s) are drawn"*) ;; *) fail "North: KI note: $(test_attr North ki-note)" ;; esac
echo "survey page: legends $legends; hatched $hatched; assessment $assessment"
echo "North: Kt click: $(test_attr North kt-heading); KI click: $(test_attr North ki-note)"

# A session without a rating file says how to get one.
if [ ! -f "$survey/results/South_RATING.csv" ]; then
    grep -q 'id="assessment-no-rating"' "$work/survey-south.dom.html" || fail "South has no rating file and its page does not say so"
fi

# Zoomed to ten minutes around the alarm: every 1 s value is drawn, and the spectrogram's colour
# scale reaches the alarm's level (80 dB at 1 kHz over a 50 dB pink background).
check_page survey-zoom "North.html#from=2026-03-09T23:05:00&to=2026-03-09T23:15:00" 3
points=$(sed -n 's/.*data-leq-points="\([0-9]*\)".*/\1/p' "$work/survey-zoom.dom.html" | head -1)
[ -n "$points" ] && [ "$points" -ge 600 ] || fail "zoomed to 10 minutes the 1 s series drew ${points:-no} points, 600 expected"
scale=$(sed -n 's/.*data-spectrogram-scale="\([-0-9]*\)\/\([-0-9]*\)".*/\1 \2/p' "$work/survey-zoom.dom.html" | head -1)
set -- $scale
[ -n "$2" ] && [ "$2" -ge 75 ] && [ "$1" -ge $(($2 - 60)) ] && [ "$1" -le 55 ] ||
    fail "the spectrogram's scale ($scale) does not span the background to the alarm"
echo "zoomed to the alarm: $points points of the 1 s series, spectrogram scale $1 to $2 dB"

# The PDFs: every page printed; every hourly row in the text, the last one too; pages render.
check_pdf() { # check_pdf <report dir> <session page name>
    [ -s "$1/$2.pdf" ] || fail "ob_report -pdf wrote no $2.pdf"
    if ! command -v pdftotext >/dev/null 2>&1 || ! command -v pdftoppm >/dev/null 2>&1; then
        echo "pdftotext/pdftoppm missing (poppler-utils): $2.pdf was not read back"
        return
    fi
    pdftotext -layout "$1/$2.pdf" "$work/$2.pdf.txt" || fail "pdftotext $2.pdf"
    hours=$(grep -o '"hour":"[^"]*"' "$1/$2.data.js" | sed 's/"hour":"\(.*\)"/\1/')
    [ -n "$hours" ] || fail "$2 has no hourly rows"
    echo "$hours" | while read -r d t; do
        grep -q "$d $t" "$work/$2.pdf.txt" || { echo "FAIL: hourly row $d $t is not in $2.pdf"; exit 1; }
    done || exit 1
    rm -f "$work/$2-page"*.png
    pdftoppm -r 60 -png "$1/$2.pdf" "$work/$2-page" || fail "pdftoppm $2.pdf"
    echo "$2.pdf: $(ls "$work/$2-page"*.png | wc -l) page(s), all $(echo "$hours" | wc -l) hourly rows in its text"
}
[ -s "$report/index.pdf" ] || fail "ob_report -pdf wrote no index.pdf"
check_pdf "$report" North
check_pdf "$report" South

# Screenshots for the README: the survey page and the session page zoomed to the alarm.
run_browser shot-survey "file://$report/index.html" --window-size=1400,1500 --screenshot="$work/survey-page.png" >/dev/null ||
    fail "screenshot of the survey page"
run_browser shot-event "file://$report/North.html#from=2026-03-09T23:05:00&to=2026-03-09T23:15:00" \
    --window-size=1400,1800 --screenshot="$work/session-event.png" >/dev/null || fail "screenshot of the zoomed page"
for shot in survey-page session-event assessment; do
    size=$(wc -c <"$work/$shot.png" 2>/dev/null || echo 0)
    [ "$size" -gt 60000 ] || fail "the screenshot $shot looks blank ($size bytes)"
done

# A three-day 1 s series goes out in day files: the page draws its overview, and zoomed to ten
# minutes it loads the day's file and draws every value.
season="$work/season"
mkdir -p "$season"
python3 "$source/bench/make_season.py" "$season" Season 3 || fail "make_season.py"
"$build/report/ob_report" "$season" -pdf >"$season/report.log" 2>&1 || fail "ob_report on the season: $(cat "$season/report.log")"
ls "$season/report/Season.chunks/leq-2026-03-09.js" >/dev/null 2>&1 || fail "no day files of the 1 s series"
report="$season/report"
check_page season Season.html 2
check_page season-zoom "Season.html#from=2026-03-09T12:00:00&to=2026-03-09T12:10:00" 2
points=$(sed -n 's/.*data-leq-points="\([0-9]*\)".*/\1/p' "$work/season-zoom.dom.html" | head -1)
[ -n "$points" ] && [ "$points" -ge 600 ] || fail "zoomed into a day file the 1 s series drew ${points:-no} points"
echo "season: day files load when zoomed in ($points points in 10 minutes)"
check_pdf "$report" Season

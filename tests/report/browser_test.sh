#!/bin/sh
# The report in a real browser: makes the example session, processes it, writes its report, and
# opens the index and the session page from file:// in headless Chromium. Checks that the page's
# marker says every chart has drawn, that every chart holds a canvas, that the console stayed
# silent, that the page asked for nothing but file:// URLs, and that the screenshot is not blank.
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

check_page() { # check_page <name> <file> <expected chart count or "any">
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

check_page index index.html 0
check_page session "$page" 4

# The screenshot of the session page; a blank page compresses to a few kilobytes.
run_browser screenshot "file://$report/$page" --screenshot="$work/session-page.png" >/dev/null ||
    fail "screenshot: the browser did not finish"
size=$(wc -c <"$work/session-page.png" 2>/dev/null || echo 0)
[ "$size" -gt 60000 ] || fail "the screenshot looks blank ($size bytes)"
echo "screenshot: $work/session-page.png ($size bytes)"

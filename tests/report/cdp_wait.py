"""Opens a page in headless Chromium over its debugging pipe (fd 3 in, fd 4 out: JSON messages
ended by NUL) and waits in real time, not virtual time, until the page sets one of the given
attributes on its root element (media plays in real time); then prints the page's HTML.
Usage: cdp_wait.py <seconds> <attribute,...> <url> <chromium and its flags...>"""
import json
import os
import subprocess
import sys
import time

seconds, names, url, command = float(sys.argv[1]), sys.argv[2].split(","), sys.argv[3], sys.argv[4:]
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()


def child_fds():
    os.dup2(to_browser_r, 3)
    os.dup2(from_browser_w, 4)


browser = subprocess.Popen(command + ["--remote-debugging-pipe", "about:blank"], pass_fds=(3, 4),
                           preexec_fn=child_fds, stdout=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)
pending = b""
next_id = 0


def call(method, params=None, session=None):
    global pending, next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    while True:
        while b"\0" not in pending:
            chunk = os.read(from_browser_r, 65536)
            if not chunk:
                raise SystemExit("the browser closed its pipe")
            pending += chunk
        text, pending = pending.split(b"\0", 1)
        reply = json.loads(text)
        if reply.get("id") == next_id:
            if "error" in reply:
                raise SystemExit("%s: %s" % (method, reply["error"]))
            return reply["result"]


try:
    target = call("Target.createTarget", {"url": url})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    check = "[%s].some(function (n) { return document.documentElement.hasAttribute(n); })" % ",".join(
        json.dumps(n) for n in names)
    end = time.time() + seconds
    while time.time() < end:
        done = call("Runtime.evaluate", {"expression": check, "returnByValue": True}, session)
        if done.get("result", {}).get("value") is True:
            break
        time.sleep(0.25)
    page = call("Runtime.evaluate", {"expression": "document.documentElement.outerHTML", "returnByValue": True}, session)
    print(page["result"]["value"])
    call("Browser.close")
finally:
    try:
        browser.wait(timeout=10)
    except subprocess.TimeoutExpired:
        browser.kill()

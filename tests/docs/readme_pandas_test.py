#!/usr/bin/env python3
"""Runs the README's pandas example on result files of a session with a gap, and checks that it
reads every column where it belongs: the values under each name are those the file holds there.

usage: readme_pandas_test.py <ob_cmd> <ob_synth> <README.md>
"""
import csv
from datetime import datetime
import os
import re
import subprocess
import sys
import tempfile

import pandas as pd

ob_cmd, ob_synth, readme = sys.argv[1:4]
text = open(readme, encoding="utf-8").read()
match = re.search(r"<!-- pandas-example[^>]*-->\s*```python\n(.*?)```", text, re.S)
assert match, "README has no pandas example"
example = match.group(1)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as tmp:
    sessions = os.path.join(tmp, "example", "sessions")
    results = os.path.join(tmp, "example", "results")
    os.makedirs(results)
    subprocess.run([ob_synth, "-o", sessions, "-name", "Example Site", "-start", "2026-03-05T13:50:00",
                    "-dur", "20m", "-pink", "45", "-sine", "1000", "60", "-gap", "14:01:00", "30",
                    "-error", "13:52:00", "2"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([ob_cmd, "-s", sessions, "-d", results, "-i", "5", "-leq", "10", "-oct", "3", "A", "F"],
                   check=True, stdout=subprocess.DEVNULL)
    os.chdir(tmp)
    names = {}
    exec(compile(example, "README pandas example", "exec"), names)
    general, bands = names["general"], names["bands"]

    # The values the files hold, field by field, straight from the CSV text.
    def raw(path):
        with open(path, newline="") as f:
            rows = list(csv.reader(f))
        return rows[20], rows[21:]

    header, rows = raw(os.path.join(results, "Example Site.csv"))
    check(len(general) == len(rows) == 4, f"general rows: {len(general)} read, {len(rows)} in the file")
    for name in ("Leq", "L90", "Lmin", "Battery", "Overload"):
        values = [float(r[header.index(name)]) for r in rows]
        check(list(general[name].astype(float)) == values, f"general column {name}")
    check(str(general["Time"].iloc[0]) == "2026-03-05 13:55:00", f"first general time {general['Time'].iloc[0]}")
    marked = [r[len(header)] if len(r) > len(header) else "" for r in rows]
    check(list(general["Errors"]) == marked and "Errors Found in Interval" in marked,
          f"error markers {list(general['Errors'])} against {marked}")

    header, rows = raw(os.path.join(results, "Example Site_LEQ3OCT.csv"))
    check(len(bands) == len(rows) > 100, f"band Leq rows: {len(bands)} read, {len(rows)} in the file")
    for name in ("100Hz", "1kHz", "Overload"):
        values = [float(r[header.index(name)]) for r in rows]
        check(list(bands[name].astype(float)) == values, f"band Leq column {name}")
    stamps = [pd.Timestamp(datetime.strptime(r[0] + " " + r[1].lstrip("'"), "%d/%m/%Y %H:%M:%S.%f")) for r in rows]
    check(list(bands["Time"]) == stamps, "band Leq times")
    check(abs(bands["1kHz"].astype(float).median() - 60.0) < 0.5, f"1 kHz band reads {bands['1kHz'].median()}")

for failure in failures:
    print("FAILED:", failure)
print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)

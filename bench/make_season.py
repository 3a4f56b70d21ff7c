#!/usr/bin/env python3
"""Writes the result files of a long session as ob_cmd would (plain layout, CRLF, the 20-line
header block): 15-minute statistics rows, a 1 s broadband Leq series and a 10 s third-octave Leq
series. The levels follow a day and night cycle with a loud minute every hour, so every day file
and every overview column holds something to draw.
Usage: make_season.py <dir> <name> <days>"""
import math
import os
import sys
import time

out, name, days = sys.argv[1], sys.argv[2], int(sys.argv[3])
start = 1772928000  # 2026-03-08 00:00:00 on the logger's clock, seconds since 1970
stop = start + days * 86400
BANDS = ["25Hz", "31.5Hz", "40Hz", "50Hz", "63Hz", "80Hz", "100Hz", "125Hz", "160Hz", "200Hz", "250Hz", "315Hz",
         "400Hz", "500Hz", "630Hz", "800Hz", "1kHz", "1.25kHz", "1.6kHz", "2kHz", "2.5kHz", "3.15kHz", "4kHz",
         "5kHz", "6.3kHz", "8kHz", "10kHz", "12.5kHz", "16kHz", "20kHz"]


def stamp(t):
    g = time.gmtime(t)
    return "%02d/%02d/%04d" % (g.tm_mday, g.tm_mon, g.tm_year), g


def header(title, interval, leq):
    def line(key, value):
        return '"%s","","","","%s"\r\n' % (key, value)
    d0, g0 = stamp(start)
    d1, g1 = stamp(stop)
    text = '"Halvard -  Type 1 Environmental Noise Logger%s"\r\n' % title
    text += line("Logger Serial Number", "KS0090") + line("Measurement Title", "Season " + name)
    text += line("Measurement started at", "%s - %02d:%02d:%02d" % (d0, g0.tm_hour, g0.tm_min, g0.tm_sec))
    text += line("Measurement stopped at", "%s - %02d:%02d:%02d" % (d1, g1.tm_hour, g1.tm_min, g1.tm_sec))
    text += line("Frequency Weighting", "A-Weighted") + line("Time Averaging", "Fast")
    text += line("Statistical Interval", "%d min" % interval)
    for key in ("Auxiliary Power", "Tape Recorder", "Short Term Leq"):
        text += line(key, "Not Applicable")
    text += line("Short Term Leq Length", leq)
    for key in ("Start Trigger", "Stop Trigger", "Master Timer", "Sub Timer", "Pre-measurement Reference",
                "Post-measurement Reference"):
        text += line(key, "Not Applicable")
    return text + line("Engineering Units", "dB SPL") + "\r\n"


def level(t):
    hour = (t % 86400) / 3600.0
    base = 45.0 + 10.0 * math.sin(math.pi * (hour - 4.0) / 12.0) if 4 <= hour <= 22 else 40.0
    loud = 25.0 if (t % 3600) < 60 else 0.0
    return base + loud + 2.0 * math.sin(t * 0.37)


with open(os.path.join(out, name + ".csv"), "w", newline="") as f:
    f.write(header("", 15, "Not Applicable"))
    f.write('"Date","Time","Leq","Lmax","L10","L90","Lmin","Temp","Battery","Overload"\r\n')
    for t in range(start + 900, stop + 1, 900):
        d, g = stamp(t)
        v = 10 * math.log10(sum(10 ** (level(s) / 10) for s in range(t - 900, t, 30)) / 30)
        f.write('"%s","%02d:%02d","%.1f","%.1f","%.1f","%.1f","%.1f","11.5","7.2","0",\r\n'
                % (d, g.tm_hour, g.tm_min, v, v + 12, v + 3, v - 6, v - 9))

with open(os.path.join(out, name + "_LEQ.csv"), "w", newline="") as f:
    f.write(header("", 15, "1 sec"))
    f.write('"Date","Time","AP Leq","Overload"\r\n')
    for day in range(start, stop, 86400):
        d, _ = stamp(day)
        rows = []
        nxt, _ = stamp(day + 86400)
        for t in range(day + 1, day + 86401):
            s = t - day
            rows.append('"%s","\'%02d:%02d:%02d.0","%.1f","0",\r\n' % (d if s < 86400 else nxt, s // 3600 % 24, s // 60 % 60,
                                                                       s % 60, level(t)))
        f.write("".join(rows))

with open(os.path.join(out, name + "_LEQ3OCT.csv"), "w", newline="") as f:
    f.write(header("", 15, "10 sec"))
    f.write('"Date","Time",' + ",".join('"%s"' % b for b in BANDS) + ',"Overload"\r\n')
    for day in range(start, stop, 86400):
        d, _ = stamp(day)
        rows = []
        nxt, _ = stamp(day + 86400)
        for t in range(day + 10, day + 86401, 10):
            s = t - day
            v = level(t)
            bands = ",".join('"%.1f"' % (v - 8 - abs(i - 16) * 0.8) for i in range(len(BANDS)))
            rows.append('"%s","\'%02d:%02d:%02d.0",%s,"0",\r\n' % (d if s < 86400 else nxt, s // 3600 % 24, s // 60 % 60,
                                                                    s % 60, bands))
        f.write("".join(rows))

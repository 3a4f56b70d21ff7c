#!/usr/bin/env python3
"""Writes iec-tables.json: the acoustics standards' figures the level-meter tests check against.

Formula values (analytic weightings, mid-band and edge frequencies, breakpoint frequencies,
toneburst responses) are computed here from the standards' equations; printed values
(rounded design goals, acceptance limits) are typed in from the standards' tables.
Run it again only to change the file: the build and the tests read the JSON, not this script.
"""
import json
import math
import os

LG = math.log10

# IEC 61672-1:2013, Annex E: the weighting poles from their defining points.
FR, FL, FH, D2 = 1000.0, 10 ** 1.5, 10 ** 3.9, 0.5
D = math.sqrt(D2)
B = (FR ** 2 + FL ** 2 * FH ** 2 / FR ** 2 - D * (FL ** 2 + FH ** 2)) / (1 - D)
C = FL ** 2 * FH ** 2
F1 = math.sqrt((-B - math.sqrt(B * B - 4 * C)) / 2)
F4 = math.sqrt((-B + math.sqrt(B * B - 4 * C)) / 2)
FA = 10 ** 2.45
F2 = (3 - math.sqrt(5)) / 2 * FA
F3 = (3 + math.sqrt(5)) / 2 * FA


def c_raw(f):
    return 20 * LG(F4 ** 2 * f ** 2 / ((f ** 2 + F1 ** 2) * (f ** 2 + F4 ** 2)))


def a_raw(f):
    return 20 * LG(F4 ** 2 * f ** 4 / ((f ** 2 + F1 ** 2) * math.sqrt(f ** 2 + F2 ** 2)
                                      * math.sqrt(f ** 2 + F3 ** 2) * (f ** 2 + F4 ** 2)))


C1000, A1000 = c_raw(1000.0), a_raw(1000.0)

# Table 3: nominal frequency, printed A and C design goals, class 1 upper and lower limits.
TABLE3 = [
    (10, -70.4, -14.3, 3.0, "-inf"), (12.5, -63.4, -11.2, 2.5, "-inf"), (16, -56.7, -8.5, 2.0, -4.0),
    (20, -50.5, -6.2, 2.0, -2.0), (25, -44.7, -4.4, 2.0, -1.5), (31.5, -39.4, -3.0, 1.5, -1.5),
    (40, -34.6, -2.0, 1.0, -1.0), (50, -30.2, -1.3, 1.0, -1.0), (63, -26.2, -0.8, 1.0, -1.0),
    (80, -22.5, -0.5, 1.0, -1.0), (100, -19.1, -0.3, 1.0, -1.0), (125, -16.1, -0.2, 1.0, -1.0),
    (160, -13.4, -0.1, 1.0, -1.0), (200, -10.9, 0.0, 1.0, -1.0), (250, -8.6, 0.0, 1.0, -1.0),
    (315, -6.6, 0.0, 1.0, -1.0), (400, -4.8, 0.0, 1.0, -1.0), (500, -3.2, 0.0, 1.0, -1.0),
    (630, -1.9, 0.0, 1.0, -1.0), (800, -0.8, 0.0, 1.0, -1.0), (1000, 0.0, 0.0, 0.7, -0.7),
    (1250, 0.6, 0.0, 1.0, -1.0), (1600, 1.0, -0.1, 1.0, -1.0), (2000, 1.2, -0.2, 1.0, -1.0),
    (2500, 1.3, -0.3, 1.0, -1.0), (3150, 1.2, -0.5, 1.0, -1.0), (4000, 1.0, -0.8, 1.0, -1.0),
    (5000, 0.5, -1.3, 1.5, -1.5), (6300, -0.1, -2.0, 1.5, -2.0), (8000, -1.1, -3.0, 1.5, -2.5),
    (10000, -2.5, -4.4, 2.0, -3.0), (12500, -4.3, -6.2, 2.0, -5.0), (16000, -6.6, -8.5, 2.5, -16.0),
    (20000, -9.3, -11.2, 3.0, "-inf"),
]

# Table 4: toneburst duration (ms), printed reference response, class 1 lower and upper limits.
TABLE4 = {
    "LAFmax": (0.125, [(1000, 0.0, -0.5, 0.5), (500, -0.1, -0.5, 0.5), (200, -1.0, -0.5, 0.5),
                       (100, -2.6, -1.0, 1.0), (50, -4.8, -1.0, 1.0), (20, -8.3, -1.0, 1.0),
                       (10, -11.1, -1.0, 1.0), (5, -14.1, -1.0, 1.0), (2, -18.0, -1.5, 1.0),
                       (1, -21.0, -2.0, 1.0), (0.5, -24.0, -2.5, 1.0), (0.25, -27.0, -3.0, 1.0)]),
    "LASmax": (1.0, [(1000, -2.0, -0.5, 0.5), (500, -4.1, -0.5, 0.5), (200, -7.4, -0.5, 0.5),
                     (100, -10.2, -1.0, 1.0), (50, -13.1, -1.0, 1.0), (20, -17.0, -1.5, 1.0),
                     (10, -20.0, -2.0, 1.0), (5, -23.0, -2.5, 1.0), (2, -27.0, -3.0, 1.0)]),
}

# IEC 61260-1:2014 Table 1, octave filters: breakpoint as a power of G, side, class 1 limits
# of the relative attenuation.
TABLE1 = [(0.0, "pass", -0.4, 0.4), (0.125, "pass", -0.4, 0.5), (0.25, "pass", -0.4, 0.7),
          (0.375, "pass", -0.4, 1.4), (0.5, "pass", -0.4, 5.3), (0.5, "stop", 1.2, "inf"),
          (1.0, "stop", 16.6, "inf"), (2.0, "stop", 40.5, "inf"), (3.0, "stop", 60.0, "inf"),
          (4.0, "stop", 70.0, "inf")]

G = 10 ** 0.3


def omega_high(exponent, b):
    """Upper breakpoint frequency over mid-band: G^x for octaves, equation 9 for 1/b octave."""
    octave = G ** exponent
    return 1 + (G ** (1 / (2 * b)) - 1) / (G ** 0.5 - 1) * (octave - 1)


def table1(b):
    return [{"octave_exponent": x, "side": side, "omega_high": omega_high(x, b),
             "omega_low": 1 / omega_high(x, b), "class1": {"min_db": lo, "max_db": hi}}
            for x, side, lo, hi in TABLE1]


def bands(b, first, count):
    """Base-10 mid-band frequencies fm = 1000 G^(x/b) (odd b) with edges fm G^(-+1/(2b))."""
    out = []
    for x in range(first, first + count):
        fm = 1000 * G ** (x / b)
        out.append({"x": x, "exact_hz": fm, "lower_edge_hz": fm * G ** (-1 / (2 * b)),
                    "upper_edge_hz": fm * G ** (1 / (2 * b))})
    return out


tables = {
    "iec_61672_1_2013": {
        "table3_frequency_weightings": [
            {"nominal_hz": nominal, "exact_hz": 1000 * 10 ** (n / 10), "A_db": a, "C_db": c,
             "A_analytic_db": a_raw(1000 * 10 ** (n / 10)) - A1000,
             "C_analytic_db": c_raw(1000 * 10 ** (n / 10)) - C1000,
             "class1_upper_db": up, "class1_lower_db": low}
            for n, (nominal, a, c, up, low) in zip(range(-20, 14), TABLE3)],
        "time_weighting": {
            "tau_F_s": 0.125, "tau_S_s": 1.0,
            "decay_rate_F_db_per_s": {"design_goal": 34.7, "upper": 3.8, "lower": -3.7},
            "decay_rate_S_db_per_s": {"design_goal": 4.3, "upper": 0.8, "lower": -0.7},
        },
        "table4_toneburst": {
            key: [{"burst_ms": ms, "delta_ref_db": ref,
                   "formula_db": 10 * LG(1 - math.exp(-ms / 1000 / tau)),
                   "class1": {"lower": lo, "upper": hi}} for ms, ref, lo, hi in rows]
            for key, (tau, rows) in TABLE4.items()},
    },
    "iec_61260_1_2014": {
        "table1_octave": table1(1),
        "table1_one_third_octave_derived": table1(3),
        "project_bands": {"octave_8Hz_16kHz": bands(1, -7, 12),
                          "one_third_octave_6p3Hz_20kHz": bands(3, -22, 36)},
    },
}

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "iec-tables.json"), "w") as out:
    json.dump(tables, out, indent=1)
    out.write("\n")

#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses (run from anywhere; the seeds are kept in the
repository, this script only documents how the binary ones were made)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(harness, name, data):
    os.makedirs(os.path.join(here, harness), exist_ok=True)
    with open(os.path.join(here, harness, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


# Information files.
inf = ("SESSION NAME: Site A\r\nSESSION START: 05/03/2026 14:00:00\r\nSESSION END: 05/03/2026 15:00:00\r\n"
       "TWEIGHT: 125\r\nCALIBRATION: -1.25\r\nRANGE MULTIPLIER: 1.0\r\nTRIG SETTING: ON\r\n"
       "TRIG TYPE: Level\r\nTRIG PRE REC LENGTH: 10\r\n")
put("information_file", "typical.inf", inf)
put("information_file", "lf_time_trigger.inf",
    "session name: b\nTRIG TYPE: Time\nTRIG PRE REC LENGTH: 5\nTWEIGHT: 1\nSESSION START: 31/12/2018 23:59:58\n")
put("information_file", "malformed.inf", "SESSION START: 05-03-2026\r\nCALIBRATION: 1.5-\r\nNO COLON LINE\r\n")

# Level files.
header = ("Session Name,,Site A\r\nLogger Serial Number,,KS1234\r\nDate,,05/03/2026\r\nHour,,14\r\n"
          "Temperature,, 21.5\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n")
rows = "".join("0:%u.%u,45.%u,52.0,47.1,53.3,%u,7.1\r\n" % (k // 10, k % 10, k % 10, k % 4) for k in range(12))
put("level_file", "typical.csv", header + rows)
put("level_file", "negative_and_cut.csv", header + "12:34.5,-1.0,52.0,47.1,53.3,2,7.1\r\n12:34.6,45.2,52.0")
put("level_file", "lf_only.csv", header.replace("\r\n", "\n") + "1:2.3,4,5,6,7,3,8\n")


# Audio files: option byte, optional name line, RIFF wave bytes.
def wav(samples, rate=48000, channels=1, bits=16, data_size=None, with_list=False, avg=None):
    body = b"".join(struct.pack("<h", s) for s in samples)
    avg = rate * channels * bits // 8 if avg is None else avg
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, avg, channels * bits // 8, bits)
    lst = b"LIST" + struct.pack("<I", 20) + b"INFOISFT" + struct.pack("<I", 8) + b"fuzzseed" if with_list else b""
    size = len(body) if data_size is None else data_size
    return b"RIFF" + struct.pack("<I", 4 + len(lst) + len(fmt) + 8 + len(body)) + b"WAVE" + lst + fmt + \
        b"data" + struct.pack("<I", size) + body


ramp = [(k * 97) % 2000 - 1000 for k in range(240)]
put("audio_reader", "plain", bytes([0x10]) + wav(ramp))
put("audio_reader", "list_chunk_two_files", bytes([0x23]) + wav(ramp, with_list=True))
put("audio_reader", "size_mismatch", bytes([0x04]) + wav(ramp, data_size=0))
put("audio_reader", "wrong_rate", bytes([0x00]) + wav(ramp, rate=44100))
put("audio_reader", "named", bytes([0x0A]) + b"20260305_135959\n" + wav(ramp))
put("audio_reader", "zero_rate_field", bytes([0x00]) + wav(ramp, avg=0))

# Command lines, one word per line.
put("command_line", "minimal", "-s\nsessions\n-d\nout")
put("command_line", "everything",
    "-s\na\nb\n-r\n-p\n10\n50\n90\n-i\n5\n-w\nC\n-leq\n1\n-oct\n3\nZ\nS\n-bpf\n100\n1000\nA\nF\n-trg\nC\n-d\nout\n-bin\n-csv\n-npn\npipe")
put("command_line", "errors", "-s\nx\n-p\nnan\n-i\n7\n-leq\nx\n-oct\n2\n-lpf\n99\n-apf\nQ\n-trg\nX\n-d\nout\n-d\nagain\n-h")

#!/usr/bin/env python3
"""Peak body slip of a telemetry CSV (the game's --telemetry): the angle between the car's heading
and the direction it travels (from one row's position to the next), above 2 m/s.

    tools/body_slip.py drive.csv [--from T]

Prints the peak, signed (positive: nose right of the course), and when it happened. A file with
several blocks (a restart) is read from its last block.
"""

import argparse
import csv
import math
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("csv")
    ap.add_argument("--from", dest="start", type=float, default=0.0, help="game seconds to start at")
    a = ap.parse_args()
    rows = list(csv.DictReader(open(a.csv, newline="")))
    # The last block: t starts again at each scene.
    for i in range(len(rows) - 1, 0, -1):
        if float(rows[i]["t"]) < float(rows[i - 1]["t"]):
            rows = rows[i:]
            break
    peak, at = 0.0, None
    for prev, row in zip(rows, rows[1:]):
        t = float(row["t"])
        dt = t - float(prev["t"])
        dx, dz = float(row["x"]) - float(prev["x"]), float(row["z"]) - float(prev["z"])
        if t < a.start or dt <= 0 or math.hypot(dx, dz) / dt < 2.0:
            continue
        slip = (float(row["heading_deg"]) - math.degrees(math.atan2(dx, dz)) + 180.0) % 360.0 - 180.0
        if abs(slip) > abs(peak):
            peak, at = slip, t
    if at is None:
        print("no row above 2 m/s", file=sys.stderr)
        return 1
    print(f"figure: peak_body_slip {abs(peak):.1f} deg")
    print(f"peak body slip {peak:+.1f} deg at t = {at:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

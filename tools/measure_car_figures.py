#!/usr/bin/env python3
"""Measures every car of the garage on the proving ground and writes tools/car_figures.json, the
figures the garage's car list shows (top speed, 0-100 km/h, 0-60 mph, drive), then the garage scene
with them:

    tools/measure_car_figures.py [DRIVE_FIGURES]

DRIVE_FIGURES is the drive-figures runner (build/release/bench/drive_figures by default, built by
scripts/figures); it drives each car with the player's own controls, full throttle down the
straight. Run this again after changing a car's tuning: the car list must show what the car does.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from make_game_scene import CARS, CONTENT  # noqa: E402

OUT = os.path.join(HERE, "car_figures.json")
FIGURE = re.compile(r"^figure: (\w+)_(accel_0_100|accel_0_60mph|top_speed) (\S+) ")


def measure(runner):
    run = subprocess.run([runner, "--test", "accel", "--content", CONTENT], capture_output=True, text=True, check=True)
    found = {}
    for line in run.stdout.splitlines():
        m = FIGURE.match(line)
        if m:
            found.setdefault(m.group(1), {})[m.group(2)] = None if m.group(3) == "none" else float(m.group(3))
    cars = []
    for path in CARS:
        name = os.path.splitext(os.path.basename(path))[0]
        got = found.get(name.lower())
        if not got or got.get("top_speed") is None:
            sys.exit("measure_car_figures: no top speed measured for %s:\n%s" % (name, run.stderr))
        with open(os.path.join(CONTENT, path)) as f:
            drive = drive_type(json.load(f))
        cars.append({"template": path, "topSpeed": got["top_speed"], "zeroTo100": got.get("accel_0_100") or 0,
                     "zeroTo60Mph": got.get("accel_0_60mph") or 0, "drive": drive})
    return cars


def drive_type(node):
    """The car's m_CarDriveType (0 rear wheels, 1 all four), wherever in the template it is set."""
    if isinstance(node, dict):
        if "m_CarDriveType" in node:
            return int(node["m_CarDriveType"])
        node = list(node.values())
    if isinstance(node, list):
        for v in node:
            found = drive_type(v)
            if found is not None:
                return found
    return None


def main():
    runner = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release", "bench", "drive_figures")
    cars = measure(runner)
    with open(OUT, "w") as f:
        json.dump({"note": "written by tools/measure_car_figures.py from the drive figures; do not edit", "cars": cars}, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(OUT, ROOT))
    subprocess.run([sys.executable, os.path.join(HERE, "make_garage_scene.py")], check=True)


if __name__ == "__main__":
    sys.exit(main())

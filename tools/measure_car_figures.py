#!/usr/bin/env python3
"""Measures every car of the garage on the proving ground and writes tools/car_figures.json, the
figures the garage's car list shows (top speed, 0-100 km/h, 0-60 mph, drive), then the garage scene
with them:

    tools/measure_car_figures.py [--check] [--emulator CMD] [DRIVE_FIGURES]

DRIVE_FIGURES is the drive-figures runner (build/release/bench/drive_figures by default, built by
scripts/figures); it drives each car with the player's own controls, full throttle down the
straight. Run this again after changing a car's tuning: the car list must show what the car does.
--check writes nothing: it measures again and fails when the table or the garage scene no longer
agrees with the cars (the suite runs it). --emulator runs a cross-built runner under CMD.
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
    run = subprocess.run(runner + ["--test", "accel", "--content", CONTENT], capture_output=True, text=True, check=True)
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


# How far a shown figure may be from a new measurement: the same build measures the same to the
# last digit; another processor or compiler drives the cars apart in the last bits.
TOLERANCE = {"topSpeed": 1.0, "zeroTo100": 0.05, "zeroTo60Mph": 0.05, "drive": 0}


def stale(measured, shown, where):
    faults = []
    for m, s in zip(measured, shown):
        for key, tol in TOLERANCE.items():
            if abs(m[key] - s[key]) > tol:
                faults.append("%s: %s %s is %s, measured %s" % (where, m["template"], key, s[key], m[key]))
    if len(shown) != len(measured):
        faults.append("%s: %d cars, the garage has %d" % (where, len(shown), len(measured)))
    return faults


def check(cars):
    with open(OUT) as f:
        table = json.load(f)["cars"]
    with open(os.path.join(CONTENT, "scenes", "MainMenu.json")) as f:
        scene = json.load(f)
    shown = None
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "VehicleSelectController":
                shown = [dict(f, template=t) for f, t in zip(c.get("figures", []), CARS)]
    faults = stale(cars, table, "tools/car_figures.json") + stale(cars, shown or [], "content/scenes/MainMenu.json")
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print("the car list no longer shows what the cars do: run tools/measure_car_figures.py", file=sys.stderr)
        return 1
    print("the car list's figures are the drive figures of all %d cars" % len(cars))
    return 0


def main():
    args = sys.argv[1:]
    checking = "--check" in args
    args = [a for a in args if a != "--check"]
    prefix = []
    if "--emulator" in args:
        i = args.index("--emulator")
        prefix = args[i + 1].split()
        del args[i:i + 2]
    runner = prefix + [args[0] if args else os.path.join(ROOT, "build", "release", "bench", "drive_figures")]
    cars = measure(runner)
    if checking:
        return check(cars)
    with open(OUT, "w") as f:
        json.dump({"note": "written by tools/measure_car_figures.py from the drive figures; do not edit", "cars": cars}, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(OUT, ROOT))
    subprocess.run([sys.executable, os.path.join(HERE, "make_garage_scene.py")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

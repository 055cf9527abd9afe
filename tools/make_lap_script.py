#!/usr/bin/env python3
"""Writes an input script that drives the player's car once round level 1 ("Sunset Oval") with the
keyboard: W to accelerate, S to brake, A and D to steer, a pull of the hand brake (Space) into the
third bend. The script is found by driving: the game runs headless up to the end of what is written
so far, the car's telemetry says where it is, and the next 0.2 s of keys are chosen to follow the
track's centre line (a 220 x 670 m rectangle with 30 m bends) at a road speed. Deterministic with
the same seed and build, so the script only needs writing again when the car's handling changes.

    tools/make_lap_script.py BUILD/app/countersteer OUT.input [--start S] [--laps N]

--start is when the car sets off, in seconds of the run (4, just after the countdown, unless given):
a later start drives the same lap late, for comparing a lap against its own ghost. With --laps
(default 1) it drives on round the oval that many times, for runs that need a whole race (a
three-lap race ends at the third crossing of the line).
"""

import csv
import math
import os
import subprocess
import sys
import tempfile

CORNERS = [(110, 335), (-110, 335), (-110, -335), (110, -335)]
RADIUS = 30.0
START = (110.0, -10.0)
STEP = 0.2            # s of keys chosen at a time
TAP_TIME = 0.5        # the tap that starts the countdown
STRAIGHT_KMH = 105.0
BEND_KMH = 70.0
HAND_BRAKE_BEND = 2   # index of the bend the hand brake is pulled into (0 = the first)


def centre_line():
    """Points every metre round the lap from the start line, with the index of each bend's entry."""
    pts, entries = [], []
    prev = START
    order = CORNERS + [CORNERS[0]]
    for i, corner in enumerate(CORNERS):
        nxt = order[i + 1]
        a = (corner[0] - prev[0], corner[1] - prev[1])
        la = math.hypot(*a)
        a = (a[0] / la, a[1] / la)
        b = (nxt[0] - corner[0], nxt[1] - corner[1])
        lb = math.hypot(*b)
        b = (b[0] / lb, b[1] / lb)
        entry = (corner[0] - RADIUS * a[0], corner[1] - RADIUS * a[1])
        seg = math.hypot(entry[0] - prev[0], entry[1] - prev[1])
        for k in range(int(seg)):
            pts.append((prev[0] + a[0] * k, prev[1] + a[1] * k))
        entries.append(len(pts))
        centre = (corner[0] - RADIUS * a[0] + RADIUS * b[0], corner[1] - RADIUS * a[1] + RADIUS * b[1])
        start_ang = math.atan2(entry[1] - centre[1], entry[0] - centre[0])
        cross = a[0] * b[1] - a[1] * b[0]
        for k in range(int(RADIUS * math.pi / 2)):
            ang = start_ang + math.copysign(k / RADIUS, cross)
            pts.append((centre[0] + RADIUS * math.cos(ang), centre[1] + RADIUS * math.sin(ang)))
        prev = (corner[0] + RADIUS * b[0], corner[1] + RADIUS * b[1])
    seg = math.hypot(START[0] - prev[0], START[1] - prev[1])
    d = ((START[0] - prev[0]) / seg, (START[1] - prev[1]) / seg)
    for k in range(int(seg)):
        pts.append((prev[0] + d[0] * k, prev[1] + d[1] * k))
    return pts, entries


def in_time_order(lines):
    """Comments first, then the events by time (stable, so a key's down stays before its up)."""
    comments = [l for l in lines if l.startswith("#")]
    events = [l for l in lines if not l.startswith("#")]
    return comments + sorted(events, key=lambda l: float(l.split()[0]))


def run(game, script_lines, seconds, workdir):
    script = os.path.join(workdir, "s.input")
    with open(script, "w") as f:
        f.write("\n".join(in_time_order(script_lines)) + "\n")
    tele = os.path.join(workdir, "t.csv")
    data = os.path.join(workdir, "data")
    subprocess.run([game, "--headless", "--scene", "Game", "--seed", "1", "--seconds", f"{seconds:.2f}",
                    "--data-dir", data, "--pref", "CurrentLevel=int:1", "--pref", "SelectedVehicle=int:0",
                    "--pref", "ControlType=int:2", "--input-script", script, "--telemetry", tele],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    with open(tele) as f:
        rows = list(csv.DictReader(f))
    return rows[-1]


def main():
    import argparse
    parser = argparse.ArgumentParser(description="Writes a keyboard script that drives round level 1.")
    parser.add_argument("game")
    parser.add_argument("out")
    parser.add_argument("--start", type=float, default=4.0, help="when the car sets off, s")
    parser.add_argument("--laps", type=int, default=1)
    args = parser.parse_args()
    game, out, start, laps = args.game, args.out, args.start, args.laps
    pts, entries = centre_line()
    n = len(pts)
    what = "One lap" if laps == 1 else f"{laps} laps"
    lines = [f"# {what} of level 1 with the keyboard, written by tools/make_lap_script.py.",
             f"{TAP_TIME:.2f} tap 640 360"]
    t = start         # the countdown is over (at 4 s)
    travelled = 0     # index along the centre line, counting on past one lap
    pulled = False
    last_heading = None
    held = None       # the pedal key held down
    with tempfile.TemporaryDirectory() as work:
        while True:
            row = run(game, lines, t, work)
            x, z = float(row["x"]), float(row["z"])
            heading = float(row["heading_deg"])
            kmh = float(row["speed_kmh"])
            # Nearest centre-line point ahead of where the car was last seen.
            best = min(range(travelled, travelled + 60), key=lambda i: math.hypot(pts[i % n][0] - x, pts[i % n][1] - z))
            travelled = best
            if travelled >= n * laps + 15:
                break
            # Aim at a point further ahead the faster the car goes, from where the car will be
            # heading a moment from now (the steering lags): a pursuit that does not weave.
            rate = 0.0 if last_heading is None else ((heading - last_heading + 540) % 360 - 180) / STEP
            last_heading = heading
            ahead = pts[(best + 10 + int(kmh / 3.6 * 0.9)) % n]
            want = math.degrees(math.atan2(ahead[0] - x, ahead[1] - z))
            err = (want - (heading + 0.35 * rate) + 540) % 360 - 180
            near_bend = any(0 <= (e - best) % n < 70 or 0 <= (best - e) % n < 45 for e in entries)
            target = BEND_KMH if near_bend else STRAIGHT_KMH
            # Pedals for the whole step; the steering key for a share of it that grows with the error.
            pedal = "W" if kmh < target - 3 else ("S" if kmh > target + 8 else None)
            steer = "A" if err < 0 else "D"
            share = min(1.0, abs(err) / 25.0)
            hold = round(STEP * share, 2) if abs(err) > 1.0 else 0.0
            if pedal != held:
                if held:
                    lines.append(f"{t:.2f} key up {held}")
                if pedal:
                    lines.append(f"{t:.2f} key down {pedal}")
                held = pedal
            if hold > 0:
                lines.append(f"{t:.2f} key down {steer}")
                lines.append(f"{t + max(hold, 0.02):.2f} key up {steer}")
            bend = entries[HAND_BRAKE_BEND]
            if not pulled and 0 <= best - bend < 8:
                lines.append(f"{t:.2f} key down Space")
                lines.append(f"{t + 0.35:.2f} key up Space")
                pulled = True
            t += STEP
            if t > 150 * laps:
                sys.exit(f"make_lap_script: the car did not get round in {150 * laps} s")
    if held:
        lines.append(f"{t:.2f} key up {held}")
    with open(out, "w") as f:
        f.write("\n".join(in_time_order(lines)) + "\n")
    print(f"lap: {t:.1f} s, {len(lines)} lines -> {out}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Figures of a recorded lap: the engine's fundamental frequency at three speeds, the peak level,
and two spectrogram pictures (the whole band, and the engine's 0 to 1 kHz).

    tools/audio_figures.py LAP.wav TELEMETRY.csv OUT_DIR

The recording is the game's --audio-out of a run with --telemetry, so that the speed at every
moment is known. The engine layer's pitch is 0.8 + 2.2 x min(mph / 50, 1) of a loop that fires at
50 Hz, so its fundamental should read 40 Hz standing and 150 Hz from 50 mph. Three moments are
taken below 50 mph, where the pitch still moves with the speed, each well clear of a gear change
(the layer drops out for 0.7 s after one). Needs sox (scripts/setup installs it) for the
resampling and the picture; the rest is the standard library.
"""

import array
import cmath
import csv
import math
import os
import subprocess
import sys

RATE = 6000          # Hz the recording is analysed at: the engine's harmonics lie far below 3 kHz
WINDOW = 2048        # samples of one spectrum (0.34 s)
MPH_PER_KMH = 1 / 1.609344
WANT_MPH = (12.0, 22.0, 42.0)
ODD_SHARE = 0.3  # the octave below counts when its odd harmonics hold this share
IDLE_FROM, IDLE_TO = 2.0, 3.5  # s: both cars idle on the grid, the countdown running


def fft(x):
    n = len(x)
    if n == 1:
        return list(x)
    even, odd = fft(x[0::2]), fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def magnitudes(samples, start):
    seg = samples[start:start + WINDOW]
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / (WINDOW - 1)) for i in range(WINDOW)]
    spectrum = fft([complex(s * w) for s, w in zip(seg, hann)])
    return [abs(c) for c in spectrum[:WINDOW // 2]]


def fundamental(mags):
    """The fundamental 30..220 Hz: the frequency whose first five harmonics together are strongest,
    taken down an octave while the octave below is plainly there."""
    bin_hz = RATE / WINDOW

    def level(hz):
        b = hz / bin_hz
        i = int(b)
        if i + 1 >= len(mags):
            return 0.0
        return mags[i] + (mags[i + 1] - mags[i]) * (b - i)

    best, best_score = 0.0, -1.0
    hz = 30.0
    while hz <= 220.0:
        score = sum(level(hz * k) / k ** 0.5 for k in range(1, 6))
        if score > best_score:
            best, best_score = hz, score
        hz += 0.25
    # The loop's second harmonic is its strongest: a series found an octave up is taken down when
    # the odd harmonics of the octave below are plainly there too.
    while best / 2 >= 30.0:
        odd = sum(level(best * (k + 0.5)) for k in range(3))
        even = sum(level(best * (k + 1)) for k in range(3))
        if odd < ODD_SHARE * even:
            break
        best /= 2
    return best


def pick_moments(rows):
    """One moment per wanted speed: the telemetry row nearest that speed with the gear held for
    the 2 s before it (so neither the engine layer's drop-out nor the rev after a shift is on)."""
    t = [float(r["t"]) for r in rows]
    mph = [float(r["speed_kmh"]) * MPH_PER_KMH for r in rows]
    gear = [int(r["gear"]) for r in rows]
    last_change = [0.0] * len(rows)
    for i in range(1, len(rows)):
        last_change[i] = t[i] if gear[i] != gear[i - 1] else last_change[i - 1]
    moments = []
    for want in WANT_MPH:
        best = None
        for i in range(len(rows)):
            if t[i] - last_change[i] < 2.0 or t[i] < 1.0:
                continue
            d = abs(mph[i] - want)
            if best is None or d < best[0]:
                best = (d, i)
        if best and best[0] < 3.0:
            moments.append((t[best[1]], mph[best[1]]))
    return moments


def main():
    wav, tele, out = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(out, exist_ok=True)
    with open(tele) as f:
        rows = [r for r in csv.DictReader(f)]
    # Telemetry restarts its clock with each scene; the lap is the first block.
    for i in range(1, len(rows)):
        if float(rows[i]["t"]) < float(rows[i - 1]["t"]):
            rows = rows[:i]
            break

    raw = os.path.join(out, "lap-6k.f32")
    subprocess.run(["sox", wav, "-t", "f32", "-c", "1", "-r", str(RATE), raw], check=True)
    samples = array.array("f")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    os.remove(raw)

    # The idle layers (both cars') sound at one pitch all the time: their spectrum, taken on the
    # grid while nothing else plays, is taken away first, so that what is left is the layer that
    # follows the speed.
    idle = [0.0] * (WINDOW // 2)
    starts = list(range(int(IDLE_FROM * RATE), int(IDLE_TO * RATE) - WINDOW, WINDOW // 4))
    for st in starts:
        idle = [a + b / len(starts) for a, b in zip(idle, magnitudes(samples, st))]
    measured = []
    for when, mph in pick_moments(rows):
        start = max(0, int(when * RATE) - WINDOW // 2)
        hz = fundamental([max(0.0, m - 1.5 * i) for m, i in zip(magnitudes(samples, start), idle)])
        expected = 50.0 * (0.8 + 2.2 * min(mph / 50.0, 1.0))
        measured.append((mph, hz, expected))
        label = f"{mph:.0f}mph"
        print(f"figure: engine_fundamental_{label} {hz:.1f} Hz")
        print(f"figure: engine_fundamental_expected_{label} {expected:.1f} Hz")
        print(f"figure: engine_fundamental_at_{label} {when:.2f} s")
    rising = len(measured) == 3 and all(measured[i][1] < measured[i + 1][1] for i in range(2))
    print(f"figure: engine_fundamental_rises_with_speed {1 if rising else 0} bool")

    stats = subprocess.run(["sox", wav, "-n", "stats"], check=True, capture_output=True, text=True).stderr
    for line in stats.splitlines():
        if line.startswith("Pk lev dB"):
            print(f"figure: lap_peak_level {float(line.split()[3]):.2f} dBFS")
        if line.startswith("RMS lev dB"):
            print(f"figure: lap_rms_level {float(line.split()[3]):.2f} dBFS")
        if line.startswith("Length s"):
            print(f"figure: lap_length {float(line.split()[2]):.1f} s")

    picture = os.path.join(out, "lap-spectrogram.png")
    subprocess.run(["sox", wav, "-n", "remix", "1,2", "rate", "8k", "spectrogram", "-x", "1800", "-y", "513",
                    "-z", "80", "-t", "Level 1, one lap: mixed sound of the run", "-o", picture], check=True)
    print(f"spectrogram: {picture}")
    # The engine's harmonics up close: 0 to 1 kHz.
    engine = os.path.join(out, "lap-spectrogram-engine.png")
    subprocess.run(["sox", wav, "-n", "remix", "1,2", "rate", "2k", "spectrogram", "-x", "1800", "-y", "401",
                    "-z", "70", "-t", "Level 1, one lap: the engine, 0 to 1 kHz", "-o", engine], check=True)
    print(f"spectrogram: {engine}")
    return 0 if rising else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Re-runs every generator of checked-in files into a temporary folder and fails, naming each
file, where the checked-in copy differs from what its generator writes now: a generated file
edited by hand, or a generator changed without re-running it.

    tools/check_generated.py

Needs python3 only (the test suite runs it as "content.generated_files_match_generators").
"""
import difflib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Every generator whose output is checked in (each takes --out DIR).
GENERATORS = [
    "make_game_scene.py",
    "make_garage_scene.py",
    "make_menu_scenes.py",
    "make_parking_level.py",
    "make_daily_rewards_window.py",
]


def written_files(folder):
    for base, _, files in os.walk(folder):
        for name in files:
            yield os.path.relpath(os.path.join(base, name), folder)


def first_difference(checked_in, generated):
    """The first differing line of the two files, for the message (long lines cut short)."""
    with open(checked_in) as a, open(generated) as b:
        ours, theirs = a.read().splitlines(), b.read().splitlines()
    for line in difflib.unified_diff(ours, theirs, "checked in", "generated", n=0, lineterm=""):
        if line.startswith(("-", "+")) and not line.startswith(("---", "+++")):
            return line if len(line) <= 160 else line[:157] + "..."
    return "(line endings or the final newline)"


def main():
    problems = []
    with tempfile.TemporaryDirectory(prefix="countersteer-generated-") as out:
        for generator in GENERATORS:
            run = subprocess.run([sys.executable, os.path.join(HERE, generator), "--out", out],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                problems.append("tools/%s failed (exit %d):\n%s" % (generator, run.returncode, run.stderr.strip()))
        files = sorted(written_files(out))
        if not files and not problems:
            problems.append("the generators wrote nothing")
        for rel in files:
            mine = os.path.join(ROOT, rel)
            if not os.path.exists(mine):
                problems.append("%s: written by a generator but not checked in" % rel)
                continue
            with open(mine, "rb") as a, open(os.path.join(out, rel), "rb") as b:
                if a.read() != b.read():
                    problems.append("%s: differs from what its generator writes; re-run the generator named in it "
                                    "instead of editing it by hand\n    first difference: %s"
                                    % (rel, first_difference(mine, os.path.join(out, rel))))
        for p in problems:
            print(p, file=sys.stderr)
        if not problems:
            print("%d generated files match their generators" % len(files))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

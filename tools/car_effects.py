#!/usr/bin/env python3
"""Writes the lights and effects of every car template (content/templates/cars/*.json).

Each effect object is one line of JSON below the car's root, right after "Calipers"; the body
generator's object lists and the root's effect components are kept in step with them. Run it
again after changing what is here: it replaces what it wrote before and touches nothing else.
"""

import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CARS = ROOT / "content" / "templates" / "cars"

# Flares: head lamps warm white, tail lamps a small red glow.
HEAD_FLARE = {"type": "LensFlare", "brightness": 0.9, "color": [1.0, 0.93, 0.82, 1], "size": 0.16}
TAIL_FLARE = {"type": "LensFlare", "brightness": 0.55, "color": [1.0, 0.12, 0.08, 1], "size": 0.07, "ghosts": False}


def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def effect_objects(car):
    flare = lambda name, f: obj(name, [f, {"type": "LensFlareBlock"}])
    lights = obj(
        "Lights",
        [{"type": "LensFlareBlink", "blinkAnimation": True, "lightsParent": "@/Lights/Flares"}],
        [obj("Flares", children=[flare("HeadL", HEAD_FLARE), flare("HeadR", HEAD_FLARE),
                                 flare("TailL", TAIL_FLARE), flare("TailR", TAIL_FLARE)])],
    )
    return [lights]


BODY_LISTS = {
    "headLightObjects": ["@/Lights/Flares/HeadL", "@/Lights/Flares/HeadR"],
    "tailLightObjects": ["@/Lights/Flares/TailL", "@/Lights/Flares/TailR"],
}

MINE = {"Lights"}


def rewrite(path):
    lines = path.read_text().splitlines()
    out = []
    for line in lines:
        m = re.match(r'\s*\{"name": "([^"]+)"', line)
        if m and m.group(1) in MINE:
            continue
        if re.match(r'\s*"(headLightObjects|tailLightObjects|exhaustObjects)":', line):
            continue
        out.append(line)
    text = []
    for line in out:
        if line.strip().startswith('"cabinHull":'):
            indent = line[: len(line) - len(line.lstrip())]
            text.append(line.rstrip(",") + ",")
            items = list(BODY_LISTS.items())
            for i, (k, v) in enumerate(items):
                text.append(f'{indent}"{k}": {json.dumps(v)}' + ("," if i + 1 < len(items) else ""))
            continue
        text.append(line)
        if line.strip().startswith('{"name": "Calipers"'):
            indent = line[: len(line) - len(line.lstrip())]
            for o in effect_objects(path.stem):
                text.append(indent + json.dumps(o) + ",")
    path.write_text("\n".join(text) + "\n")
    json.loads(path.read_text())  # still valid


def main():
    for path in sorted(CARS.glob("*.json")):
        rewrite(path)
        print("wrote", path.relative_to(ROOT))


if __name__ == "__main__":
    main()

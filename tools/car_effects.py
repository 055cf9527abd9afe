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
HEAD_FLARE = {"type": "LensFlare", "brightness": 0.9, "color": [1.0, 0.93, 0.82, 1], "size": 0.2}
TAIL_FLARE = {"type": "LensFlare", "brightness": 0.7, "color": [1.0, 0.14, 0.08, 1], "size": 0.09, "ghosts": False}


def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


SMOKE = {
    "type": "ParticleSystem", "playOnAwake": False, "rateOverTime": 0, "startLifetime": 1.8, "startSpeed": 1.0,
    "startSize": 0.4, "sizeOverLifetime": 3.2, "startColor": [0.9, 0.9, 0.92, 0.3], "fadeIn": 0.1,
    "gravityModifier": -0.03, "drag": 1.4, "maxParticles": 220, "direction": [0, 1, -0.4], "coneAngle": 35,
    "shapeRadius": 0.15, "randomness": 0.35, "angularSpeed": 40,
}
MARK = {
    "type": "TrailRenderer", "time": 9, "startWidth": 0.21, "endWidth": 0.21, "startColor": [0, 0, 0, 0],
    "endColor": [0, 0, 0, 0], "minVertexDistance": 0.25,
}
FLAME = {
    "type": "ParticleSystem", "playOnAwake": False, "rateOverTime": 420, "startLifetime": 0.08, "startSpeed": 4.0,
    "startSize": 0.26, "sizeOverLifetime": 0.45, "startColor": [1.0, 0.6, 0.3, 1], "fadeIn": 0.02,
    "maxParticles": 80, "direction": [0, 0.08, 1], "coneAngle": 9, "shapeRadius": 0.02, "randomness": 0.35,
    "angularSpeed": 300, "inheritVelocity": 1,
    "material": {"name": "exhaust flame", "shader": "ParticleAdditive", "_MainTex": "flame"},
}
COUNTER_STEER_SMOKE = dict(SMOKE, startColor=[1, 1, 1, 1], maxParticles=160)


def effect_objects(car):
    flare = lambda name, f: obj(name, [f, {"type": "LensFlareBlock"}])
    lights = obj(
        "Lights",
        [{"type": "LensFlareBlink", "blinkAnimation": True, "lightsParent": "@/Lights/Flares"}],
        [obj("Flares", children=[flare("HeadL", HEAD_FLARE), flare("HeadR", HEAD_FLARE),
                                 flare("TailL", TAIL_FLARE), flare("TailR", TAIL_FLARE)])],
    )
    flame = lambda name: obj(name, [FLAME, {"type": "BackFire"}])
    exhausts = obj("Exhausts", children=[flame("L"), flame("R")])
    # Each rear tyre draws its own mark where it touches the road; both read the rear-right slip.
    skid = lambda name, wheel: obj(name, [{"type": "Skidmark", "markWheel": wheel, "maxSmokeRate": 25}],
                                   [obj("Mark", [MARK]), obj("Smoke", [SMOKE], position=[0, 0.3, 0])])
    skids = obj("Skids", children=[skid("RL", 3), skid("RR", 2)])
    drift_smoke = obj("DriftSmoke", [COUNTER_STEER_SMOKE,
                                     {"type": "SmokeTrail", "smokeInfrequency": 6, "smokeSensitivity": 0.5}],
                      position=[0, 0.25, -1.6])
    return [lights, exhausts, skids, drift_smoke]


def root_components(rims):
    blur = {"name": "rim blur", "shader": "Transparent", "_MainTex": "spinBlurNone", "_Color": rims + [1],
            "_Glossiness": 0.6}
    return [
        {"type": "BrakeLights", "TailLightObject": "@/Body", "indexMaterial": 3,
         "Toff": {"name": "tail lights off", "shader": "Emissive", "_Color": [0.72, 0.03, 0.02, 1],
                  "_EmissionColor": [0, 0, 0, 1], "_EmissionStrength": 3},
         "Ton": {"name": "tail lights on", "shader": "Emissive", "_Color": [1.0, 0.12, 0.08, 1],
                 "_EmissionColor": [1.0, 0.08, 0.04, 1], "_EmissionStrength": 5}},
        {"type": "BlurTyre", "rimTexture": blur, "BlurAmount": ["spinBlurNone", "spinBlurSoft", "spinBlurStrong"]},
    ]


BODY_LISTS = {
    "headLightObjects": ["@/Lights/Flares/HeadL", "@/Lights/Flares/HeadR"],
    "tailLightObjects": ["@/Lights/Flares/TailL", "@/Lights/Flares/TailR"],
    "exhaustObjects": ["@/Exhausts/L", "@/Exhausts/R"],
    "rimBlur": "rim blur",
}

MINE = {"Lights", "Exhausts", "Skids", "DriftSmoke"}
MY_TYPES = {"BrakeLights", "BlurTyre"}


def rewrite(path):
    lines = path.read_text().splitlines()
    out = []
    for line in lines:
        m = re.match(r'\s*\{"name": "([^"]+)"', line)
        if m and m.group(1) in MINE:
            continue
        t = re.match(r'\s*\{"type": "([^"]+)"', line)
        if t and t.group(1) in MY_TYPES:
            continue
        if re.match(r'\s*"(' + "|".join(BODY_LISTS) + r')":', line):
            continue
        out.append(line)
    rims = json.loads(re.search(r'"rims": (\[[^\]]*\])', "\n".join(out)).group(1))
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
        if line.strip().startswith('{"type": "CarCameraShake"'):
            indent = line[: len(line) - len(line.lstrip())]
            for c in root_components(rims):
                text.append(indent + json.dumps(c) + ",")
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

#!/usr/bin/env python3
"""Writes the parking level template, content/templates/levels/level06.json, and the driving
routes of its missions, tests/game/level/parking_routes.txt (the headless run that proves every
mission can be parked drives them).

Thirty missions in two chapters of fifteen, one ParkingLot each, all built around the origin on
one shared paved lot (only the mission being played is active). Difficulty rises through the
chapters: open wide bays, bays between parked cars, tight bays, reverse parking, parallel parking
at a kerb, a spot behind a swinging barrier and spots on a ramp.

A spot is a yellow outline around a green fill with a floating chevron over it, and two trigger
volumes tagged "ParkingSpot": one across its mouth end and one across its far end, 3.4 m apart,
so a car touches both only when it lies along the spot from end to end. The ground is tagged
"NoCrash"; the painted lines have no collider; parked cars, cones, pillars, walls, kerbs and the
barrier are crashes.

Frames: y up, a yaw of 0 faces +z and 90 faces +x; a spot's own z axis runs from its mouth into
it. Run it after changing a mission: tools/make_parking_level.py [--out DIR] (DIR: where the
files go instead of the repository).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generated import output_root, write_json, write_text  # noqa: E402

LEVEL = "content/templates/levels/level06.json"
ROUTES = "tests/game/level/parking_routes.txt"

SPOT_GAP = 3.4        # m between the two spot volumes: a car shorter than this cannot park
BAY_LENGTH = 6.0      # m, a bay from its mouth to its back line
SPAWN_LIFT = 0.3      # m above the ground: the car settles onto its wheels

# ---------------------------------------------------------------------------------------------
# Materials: described once, named after that.

MATERIALS = {
    "ParkAsphalt": {"shader": "Lit", "_Color": [0.62, 0.62, 0.64], "_MainTex": "asphalt", "tiling": [40, 40], "_Glossiness": 0.1},
    "ParkGrass": {"shader": "Lit", "_Color": [0.8, 0.9, 0.8], "_MainTex": "grass", "tiling": [60, 60], "_Glossiness": 0.05},
    "ParkLine": {"shader": "Unlit", "_Color": [0.9, 0.9, 0.88]},
    "SpotFill": {"shader": "Unlit", "_Color": [0.12, 0.62, 0.3]},
    "SpotEdge": {"shader": "Unlit", "_Color": [1.0, 0.82, 0.1]},
    "Cone": {"shader": "Lit", "_Color": [1.0, 0.38, 0.05], "_Glossiness": 0.3},
    "ConeBand": {"shader": "Lit", "_Color": [0.95, 0.95, 0.95], "_Glossiness": 0.3},
    "Concrete": {"shader": "Lit", "_Color": [0.78, 0.77, 0.74], "_MainTex": "concrete", "tiling": [2, 2], "_Glossiness": 0.1},
    "Kerb": {"shader": "Lit", "_Color": [0.85, 0.85, 0.82], "_MainTex": "concrete", "tiling": [8, 1], "_Glossiness": 0.1},
    "PillarStripe": {"shader": "Lit", "_Color": [0.95, 0.75, 0.08], "_Glossiness": 0.2},
    "BarrierArm": {"shader": "Lit", "_Color": [0.9, 0.08, 0.06], "_Glossiness": 0.4},
    "BarrierPost": {"shader": "Lit", "_Color": [0.25, 0.25, 0.28], "_Glossiness": 0.3},
    "RampSurface": {"shader": "Lit", "_Color": [0.55, 0.55, 0.58], "_MainTex": "concrete", "tiling": [6, 6], "_Glossiness": 0.1},
}


def material(name):
    """A material by name; the first use in the file gets the description (see describe_first)."""
    assert name in MATERIALS, name
    return name


def describe_first(node, seen):
    """The loader knows a material by name once it has read its description: the first use in
    file order carries it, every later one the name."""
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "materials":
                for i, m in enumerate(value):
                    if isinstance(m, str) and m not in seen:
                        seen.add(m)
                        d = {"name": m}
                        d.update(MATERIALS[m])
                        value[i] = d
            else:
                describe_first(value, seen)
    elif isinstance(node, list):
        for item in node:
            describe_first(item, seen)


def r3(v):
    return [round(float(x), 3) for x in v]


def box(name, pos, size, mat, yaw=0.0, pitch=0.0, roll=0.0, collider=False, tag=None, shadows=True, extra=None):
    o = {"name": name, "position": r3(pos), "components": [
        {"type": "MeshRenderer", "castShadows": shadows, "mesh": {"primitive": "box", "size": r3(size)},
         "materials": [material(mat)]}]}
    if yaw or pitch or roll:
        o["rotation"] = r3([pitch, yaw, roll])
    if collider:
        o["components"].append({"type": "BoxCollider", "size": r3(size)})
    if tag:
        o["tag"] = tag
    if extra:
        o["components"].extend(extra)
    return o


def group(name, children, pos=(0, 0, 0), yaw=0.0, pitch=0.0):
    o = {"name": name, "children": children}
    if any(pos):
        o["position"] = r3(pos)
    if yaw or pitch:
        o["rotation"] = r3([pitch, yaw, 0])
    return o


# ---------------------------------------------------------------------------------------------
# Plane geometry

def fwd(yaw):
    a = math.radians(yaw)
    return (math.sin(a), math.cos(a))


def right(yaw):
    a = math.radians(yaw)
    return (math.cos(a), -math.sin(a))


def to_world(origin, yaw, x, z):
    f, r = fwd(yaw), right(yaw)
    return (origin[0] + r[0] * x + f[0] * z, origin[1] + r[1] * x + f[1] * z)


class Frame:
    """A row's or spot's frame on the ground: origin (x, z), yaw, and a ramp's height and pitch."""

    def __init__(self, x, z, yaw, y=0.0, pitch=0.0):
        self.x, self.z, self.yaw, self.y, self.pitch = x, z, yaw, y, pitch

    def at(self, lx, lz):
        return to_world((self.x, self.z), self.yaw, lx, lz)

    def pos3(self, lx, lz, ly=0.0):
        p = self.at(lx, lz)
        # A pitched frame (a ramp rising along its z) climbs with z.
        return (p[0], self.y + ly + math.tan(math.radians(-self.pitch)) * lz, p[1])


# ---------------------------------------------------------------------------------------------
# Props

CAR_SHAPES = [
    # A compact, an estate and a coupe: the parked cars (dimensions as the garage's cars).
    {"length": 3.95, "width": 1.74, "roofHeight": 1.42, "groundClearance": 0.15, "beltHeight": 0.92, "noseHeight": 0.74,
     "tailHeight": 0.95, "hoodLength": 0.95, "windscreenRake": 0.72, "roofLength": 1.45, "rearGlassRake": 0.2,
     "roofWidth": 0.78, "bPillar": True, "wheelbase": 2.5, "trackFront": 1.5, "trackRear": 1.5, "wheelRadius": 0.31,
     "wheelWidth": 0.205, "spokes": 7},
    {"length": 4.7, "width": 1.82, "roofHeight": 1.45, "groundClearance": 0.15, "beltHeight": 0.95, "noseHeight": 0.76,
     "tailHeight": 0.98, "hoodLength": 1.05, "windscreenRake": 0.75, "roofLength": 2.55, "rearGlassRake": 0.12,
     "roofWidth": 0.8, "bPillar": True, "wheelbase": 2.75, "trackFront": 1.56, "trackRear": 1.56, "wheelRadius": 0.32,
     "wheelWidth": 0.215, "spokes": 6},
    {"length": 4.45, "width": 1.86, "roofHeight": 1.28, "groundClearance": 0.13, "beltHeight": 0.86, "noseHeight": 0.64,
     "tailHeight": 0.84, "hoodLength": 1.45, "windscreenRake": 0.8, "roofLength": 0.95, "rearGlassRake": 0.75,
     "roofWidth": 0.72, "wheelbase": 2.65, "trackFront": 1.58, "trackRear": 1.6, "wheelRadius": 0.335,
     "wheelWidth": 0.245, "spokes": 5},
]
PAINTS = [[0.12, 0.28, 0.7], [0.85, 0.85, 0.86], [0.08, 0.08, 0.09], [0.55, 0.05, 0.06], [0.35, 0.42, 0.38],
          [0.75, 0.55, 0.12], [0.45, 0.47, 0.5], [0.1, 0.4, 0.45]]


class Mission:
    def __init__(self, number, kind, title):
        self.number = number
        self.kind = kind
        self.title = title
        self.path = "Chapter%d/Mission%02d" % (1 if number <= 15 else 2, number)
        self.markings = []
        self.props = []
        self.spot = None
        self.spawn = None
        self.route = []      # runs: {"reverse": bool, "points": [[x, z], ...], "gate": optional}
        self.cars = 0
        self.counts = {}

    def name(self, prefix):
        self.counts[prefix] = self.counts.get(prefix, 0) + 1
        return "%s%d" % (prefix, self.counts[prefix])

    # -- props -------------------------------------------------------------------------------
    def parked_car(self, frame, lx, lz, yaw_offset=0.0):
        shape = CAR_SHAPES[(self.number + self.cars) % len(CAR_SHAPES)]
        paint = PAINTS[(self.number * 3 + self.cars) % len(PAINTS)]
        self.cars += 1
        name = "Car%d" % self.cars
        base = "%s/Props/%s" % (self.path, name)
        body = {"type": "CarBody", "interiorShell": True, "paint": paint, "hull": "@/" + base,
                "cabinHull": "@/" + base + "/Cabin",
                "wheels": ["@/%s/%s" % (base, w) for w in ("FL", "FR", "RL", "RR")]}
        body.update(shape)
        pos = frame.pos3(lx, lz)
        o = {"name": name, "position": r3(pos), "rotation": r3([frame.pitch, frame.yaw + yaw_offset, 0]),
             "components": [body, {"type": "BoxCollider", "friction": 0.4}],
             "children": [{"name": "Cabin", "components": [{"type": "BoxCollider"}]}] +
                         [{"name": w} for w in ("FL", "FR", "RL", "RR")]}
        self.props.append(o)

    def cone(self, x, z):
        n = self.name("Cone")
        self.props.append({"name": n, "position": r3([x, 0, z]), "components": [
            {"type": "BoxCollider", "size": [0.4, 0.75, 0.4], "center": [0, 0.375, 0]}], "children": [
            {"name": "Base", "position": [0, 0.03, 0], "components": [
                {"type": "MeshRenderer", "mesh": {"primitive": "box", "size": [0.46, 0.06, 0.46]}, "materials": [material("Cone")]}]},
            {"name": "Body", "position": [0, 0.39, 0], "components": [
                {"type": "MeshRenderer", "mesh": {"primitive": "cylinder", "radius": 0.15, "height": 0.66, "segments": 12},
                 "materials": [material("Cone"), material("Cone")]}]},
            {"name": "Band", "position": [0, 0.45, 0], "components": [
                {"type": "MeshRenderer", "mesh": {"primitive": "cylinder", "radius": 0.155, "height": 0.12, "segments": 12},
                 "materials": [material("ConeBand"), material("ConeBand")]}]}]})

    def pillar(self, x, z):
        n = self.name("Pillar")
        self.props.append(box(n, (x, 1.5, z), (0.6, 3.0, 0.6), "Concrete", collider=True))
        self.props.append(box(n + "Stripe", (x, 0.45, z), (0.62, 0.3, 0.62), "PillarStripe"))

    def wall(self, a, b, height=1.0, thickness=0.4):
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz)
        yaw = math.degrees(math.atan2(dx, dz))
        mid = ((a[0] + b[0]) / 2, height / 2, (a[1] + b[1]) / 2)
        self.props.append(box(self.name("Wall"), mid, (thickness, height, length), "Concrete", yaw=yaw, collider=True))

    def line(self, frame, lx0, lz0, lx1, lz1, width=0.12, mat="ParkLine"):
        a, b = frame.at(lx0, lz0), frame.at(lx1, lz1)
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz) + width
        yaw = math.degrees(math.atan2(dx, dz))
        mid = frame.pos3((lx0 + lx1) / 2, (lz0 + lz1) / 2, 0.012)
        self.markings.append(box(self.name("Line"), mid, (width, 0.02, length), mat, yaw=yaw, pitch=frame.pitch,
                                 shadows=False))

    # -- the spot ----------------------------------------------------------------------------
    def set_spot(self, frame, width, length):
        """The target: centre and axis given by `frame` (its z runs from the mouth inwards)."""
        zone = (length - SPOT_GAP) / 2
        assert zone > 0.5, "a spot must be longer than the gap between its volumes"
        half_w, half_l = width / 2, length / 2
        children = [
            box("Fill", (0, 0.008, 0), (width - 0.2, 0.02, length - 0.2), "SpotFill", shadows=False),
            box("EdgeLeft", (-half_w, 0.016, 0), (0.2, 0.02, length + 0.2), "SpotEdge", shadows=False),
            box("EdgeRight", (half_w, 0.016, 0), (0.2, 0.02, length + 0.2), "SpotEdge", shadows=False),
            box("EdgeMouth", (0, 0.016, -half_l), (width, 0.02, 0.2), "SpotEdge", shadows=False),
            box("EdgeBack", (0, 0.016, half_l), (width, 0.02, 0.2), "SpotEdge", shadows=False),
            # The floating chevron: two bars meeting in a point over the middle of the spot.
            # The floating marker: two chevrons crossed, so it reads as a "V" from every side.
            box("ChevronLeft", (-0.43, 4.2, 0), (0.32, 1.5, 0.32), "SpotEdge", roll=35, shadows=False),
            box("ChevronRight", (0.43, 4.2, 0), (0.32, 1.5, 0.32), "SpotEdge", roll=-35, shadows=False),
            box("ChevronBack", (0, 4.2, 0.43), (0.32, 1.5, 0.32), "SpotEdge", pitch=35, shadows=False),
            box("ChevronFront", (0, 4.2, -0.43), (0.32, 1.5, 0.32), "SpotEdge", pitch=-35, shadows=False),
            # A painted "P", read from the mouth.
            box("LetterStem", (-0.45, 0.02, 0), (0.3, 0.02, 2.2), "ParkLine", shadows=False),
            box("LetterTop", (0, 0.02, 0.95), (1.2, 0.02, 0.3), "ParkLine", shadows=False),
            box("LetterMiddle", (0, 0.02, 0.0), (1.2, 0.02, 0.3), "ParkLine", shadows=False),
            box("LetterBow", (0.45, 0.02, 0.475), (0.3, 0.02, 1.25), "ParkLine", shadows=False),
            {"name": "SpotMouth", "tag": "ParkingSpot", "position": r3([0, 0.7, -half_l + zone / 2]),
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": r3([width - 0.2, 1.2, zone])}]},
            {"name": "SpotBack", "tag": "ParkingSpot", "position": r3([0, 0.7, half_l - zone / 2]),
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": r3([width - 0.2, 1.2, zone])}]},
        ]
        self.spot = {"name": "Spot", "position": r3(frame.pos3(0, 0)), "rotation": r3([frame.pitch, frame.yaw, 0]),
                     "children": children}
        self.spot_frame = frame
        self.spot_size = (width, length)

    def set_spawn(self, x, z, yaw, y=0.0):
        self.spawn = {"name": "SpawnPoint", "position": r3([x, y + SPAWN_LIFT, z]), "rotation": r3([0, yaw, 0]),
                      "components": [{"type": "SpawnPoint"}]}
        self.start = (x, z, yaw)

    def drive(self, points, reverse=False, gate=None):
        run = {"reverse": reverse, "points": [r3(p) for p in points]}
        if gate:
            run["gate"] = gate
        self.route.append(run)

    def build(self):
        assert self.spot and self.spawn, "mission %d needs a spot and a start" % self.number
        return {"name": "Mission%02d" % self.number, "active": False, "components": [{"type": "ParkingLot"}],
                "children": [self.spawn, self.spot, group("Markings", self.markings), group("Props", self.props)]}


# ---------------------------------------------------------------------------------------------
# Building blocks

def arc(cx, cz, radius, a0, a1, step=0.6):
    """Points on a circle round (cx, cz) from angle a0 to a1 (degrees, measured as headings)."""
    n = max(2, int(abs(math.radians(a1 - a0)) * radius / step) + 1)
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + radius * math.sin(a), cz + radius * math.cos(a)))
    return out


def row_lines(m, frame, width, count, occupied, back_line=True):
    """The lines of `count` bays side by side along the frame's x, mouths at local z = 0, running
    into +z, and parked cars (nose or tail in) in the `occupied` bays (0-based)."""
    x0 = -width * count / 2
    for i in range(count + 1):
        m.line(frame, x0 + i * width, 0, x0 + i * width, BAY_LENGTH)
    if back_line:
        m.line(frame, x0, BAY_LENGTH, x0 + width * count, BAY_LENGTH)
    for i in occupied:
        m.parked_car(frame, x0 + (i + 0.5) * width, BAY_LENGTH / 2 + 0.1, 180.0 if (i + m.number) % 2 else 0.0)
    return x0


def bay_row(m, frame, width, count, target, occupied, back_line=True):
    """A row of bays (see row_lines) whose bay `target` is the spot; returns its centre's local x."""
    assert target not in occupied
    x0 = row_lines(m, frame, width, count, occupied, back_line)
    cx = x0 + (target + 0.5) * width
    p = frame.at(cx, BAY_LENGTH / 2)
    m.set_spot(Frame(p[0], p[1], frame.yaw, frame.pos3(cx, BAY_LENGTH / 2)[1], frame.pitch), width, BAY_LENGTH)
    return cx


def straight_in(m, frame, cx, distance, lateral=0.0):
    """Start `distance` before the bay mouth facing it (shifted `lateral`), drive straight in."""
    sx, sz = frame.at(cx + lateral, -distance)
    m.set_spawn(sx, sz, frame.yaw)
    pts = [frame.at(cx + lateral, -distance + 2)]
    if lateral:
        pts.append(frame.at(cx + lateral * 0.6, -distance * 0.55))
    pts += [frame.at(cx, -5.0), frame.at(cx, -1.5), frame.at(cx, BAY_LENGTH / 2 + 0.6)]
    m.drive(pts)


def turn_in(m, frame, cx, side, aisle_offset=7.7, radius=6.5, run_up=20.0):
    """Drive along the aisle in front of the row, then turn 90 degrees into the bay. `side` +1: the
    car comes from the row's left (-x) and turns left into it; -1: from the right, turning right."""
    lane_z = -aisle_offset
    e = aisle_offset - radius  # straight before the mouth
    sx = cx - side * (radius + run_up)
    start = frame.at(sx, lane_z)
    m.set_spawn(start[0], start[1], frame.yaw + side * 90.0)
    pts = [frame.at(cx - side * (radius + run_up - 2 - k * 4), lane_z) for k in range(int(run_up / 4))]
    pts.append(frame.at(cx - side * radius, lane_z))
    centre = (cx - side * radius, -e)
    # Local arc: from the lane (below the centre) round to the bay's axis.
    for a in range(10, 91, 10):
        t = math.radians(a)
        lx = centre[0] + side * radius * math.sin(t)
        lz = centre[1] - radius * math.cos(t)
        pts.append(frame.at(lx, lz))
    pts += [frame.at(cx, -0.5), frame.at(cx, BAY_LENGTH / 2 + 0.6)]
    m.drive(pts)


def reverse_in(m, frame, cx, side, aisle_offset=7.7, radius=6.5, run_up=14.0, overshoot=1.5):
    """Drive along the aisle past the bay, stop, and back into it on a quarter circle. `side` +1:
    the car comes from the row's left (-x)."""
    lane_z = -aisle_offset
    e = aisle_offset - radius
    sx = cx - side * run_up
    start = frame.at(sx, lane_z)
    m.set_spawn(start[0], start[1], frame.yaw + side * 90.0)
    stop_x = cx + side * (radius + overshoot)
    fwd_pts = [frame.at(sx + side * k, lane_z) for k in range(2, int(abs(stop_x - sx)) + 1, 3)]
    fwd_pts.append(frame.at(stop_x, lane_z))
    m.drive(fwd_pts)
    centre = (cx + side * radius, -e)
    back = [frame.at(cx + side * (radius + overshoot * 0.5), lane_z)]
    for a in range(10, 91, 10):
        t = math.radians(a)
        lx = centre[0] - side * radius * math.sin(t)
        lz = centre[1] - radius * math.cos(t)
        back.append(frame.at(lx, lz))
    back += [frame.at(cx, -0.5), frame.at(cx, BAY_LENGTH / 2 + 0.6)]
    m.drive(back, reverse=True)


def parallel(m, gap, side=1, cones=False):
    """A street kerb along +z on the car's right (side +1) or left (-1): parked cars nose to tail,
    one gap of `gap` metres marked as the spot. The car drives up the street and swings in."""
    kerb_x = side * 3.4            # the kerb's inner face
    lane_x = kerb_x - side * 1.5   # the middle of the parking lane
    gap_mid = 12.0
    # Kerb and pavement behind it.
    m.props.append(box(m.name("Kerb"), (kerb_x + side * 0.25, 0.1, 4.0), (0.5, 0.2, 70.0), "Kerb", collider=True))
    m.props.append(box(m.name("Pavement"), (kerb_x + side * 2.5, 0.09, 4.0), (4.0, 0.18, 70.0), "Concrete", collider=True))
    lane = Frame(lane_x, 0, 0)
    # Cars behind the gap, and in front of it.
    for z in (gap_mid - gap / 2 - 3.0, gap_mid - gap / 2 - 9.0, gap_mid - gap / 2 - 15.0):
        m.parked_car(lane, 0, z)
    for z in (gap_mid + gap / 2 + 3.0, gap_mid + gap / 2 + 9.0):
        m.parked_car(lane, 0, z)
    # Bay ends painted as T marks.
    for z in (gap_mid - gap / 2, gap_mid + gap / 2):
        m.line(Frame(0, 0, 0), lane_x - 1.1, z, lane_x + 1.1, z)
    m.set_spot(Frame(lane_x, gap_mid, 0), 2.7, gap)
    drive_x = lane_x - side * 2.3
    m.set_spawn(drive_x, -22.0, 0)
    # Swing in on a gentle S from beside the car behind the gap to just past the gap's middle.
    z0 = gap_mid - gap / 2 - 3.0
    z1 = gap_mid + 1.5
    pts = [(drive_x, z) for z in range(-20, int(z0), 4)]
    for k in range(0, 13):
        t = k / 12
        s = (1 - math.cos(math.pi * t)) / 2
        pts.append((drive_x + (lane_x - drive_x) * s, z0 + (z1 - z0) * t))
    pts.append((lane_x, z1 + 1.0))
    m.drive(pts)
    if cones:
        m.cone(drive_x - side * 2.6, 0.0)
        m.cone(drive_x - side * 2.6, 6.0)


def barrier_gate(m, frame, lz, lane_width=3.8, wall_length=10.0):
    """A gate across the frame's z at local z = lz: walls out to both sides, a post and a swinging arm
    over the lane (x from -lane_width/2 to +lane_width/2). Returns the hinge's path for the route."""
    half = lane_width / 2
    for s in (-1, 1):
        a = frame.at(s * (half + 0.5), lz)
        b = frame.at(s * (half + 0.5 + wall_length), lz)
        m.wall(a, b, height=1.1)
    hinge_pos = frame.pos3(-half - 0.3, lz, 1.0)
    post = box("Post", frame.pos3(-half - 0.3, lz, 0.5), (0.35, 1.0, 0.35), "BarrierPost", yaw=frame.yaw, collider=True)
    arm_length = lane_width + 0.4
    arm = box("Arm", (0, arm_length / 2, 0), (0.16, arm_length, 0.16), "BarrierArm", collider=True,
              extra=[{"type": "AutoBarrier"}])
    hinge = {"name": "Hinge", "position": r3(hinge_pos), "rotation": r3([0, frame.yaw, 0]), "children": [arm]}
    n = m.name("Barrier")
    m.props.append({"name": n, "children": [post, hinge]})
    return "%s/Props/%s/Hinge" % (m.path, n)


def ramp(m, frame, length, pitch_up, width=12.0, plateau=8.0):
    """A ramp along the frame's +z from local z = 0, rising by `pitch_up` degrees, with a level top.
    Returns the frame of the ramp surface (pitched) for rows placed on it."""
    t = 1.0
    a = math.radians(pitch_up)
    rise = length * math.sin(a)
    run = length * math.cos(a)
    # Top surface from (0, 0) to (run, rise) along the frame's z; the box hangs below it.
    mid_top = (0.0, rise / 2, run / 2)
    normal = (0.0, math.cos(a), -math.sin(a))
    c = (mid_top[0], mid_top[1] - normal[1] * t / 2, mid_top[2] - normal[2] * t / 2)
    p = frame.at(c[0], c[2])
    m.props.append(box(m.name("Ramp"), (p[0], c[1], p[1]), (width, t, length + 0.2), "RampSurface",
                       yaw=frame.yaw, pitch=-pitch_up, tag="NoCrash", collider=True))
    top = frame.at(0, run + plateau / 2)
    m.props.append(box(m.name("Deck"), (top[0], rise - 0.5, top[1]), (width, 1.0, plateau), "RampSurface",
                       yaw=frame.yaw, tag="NoCrash", collider=True))
    end_a, end_b = frame.at(-width / 2, run + plateau), frame.at(width / 2, run + plateau)
    w = (end_a, end_b)
    m.wall(w[0], w[1], height=1.0)
    m.props[-1]["position"][1] = rise + 0.5
    return Frame(frame.x, frame.z, frame.yaw, 0.0, -pitch_up), run, rise


# ---------------------------------------------------------------------------------------------
# The missions, easiest first

def slope_row(m, pitch_up, width, count, target, occupied, row_z=9.0):
    """A ramp up the +z axis with a row of bays on it, mouths facing down the slope."""
    base = Frame(0, 0, 0)
    surface, run, rise = ramp(m, base, 24.0, pitch_up, width=max(14.0, width * count + 4))
    a = math.tan(math.radians(pitch_up))
    row = Frame(0, row_z, 0, a * row_z, -pitch_up)
    return row, bay_row(m, row, width, count, target, occupied)


def barrier_lane(m, spot_width, occupied=(), count=1, target=0, turn=False):
    """A gate with a swinging arm across the way in, and the spot behind it."""
    f = Frame(0, 0, 0)
    hinge = barrier_gate(m, f, 0.0)
    if turn:
        # Behind the gate the lane meets a row of bays on its right, turned towards the car.
        row = Frame(7.7, 15.0, 90)
        cx = bay_row(m, row, spot_width, count, target, list(occupied))
        m.set_spawn(0, -20, 0)
        pts = [(0, z) for z in (-17, -12, -8, -4, 0, 3, 6)]
        # The row's frame has x along world -z: follow the lane, then turn right into the bay.
        radius = 6.5
        centre_l = (cx + radius, -1.2)
        for a in range(10, 91, 10):
            t = math.radians(a)
            pts.append(row.at(centre_l[0] - radius * math.sin(t), centre_l[1] - radius * math.cos(t)))
        pts += [row.at(cx, -0.5), row.at(cx, BAY_LENGTH / 2 + 0.6)]
        m.drive(pts, gate={"hinge": hinge, "line": [0, 0], "hold": 4.5})
        return
    row = Frame(0, 8.0, 0)
    cx = bay_row(m, row, spot_width, count, target, list(occupied))
    m.set_spawn(cx, -20, 0)
    pts = [(cx, z) for z in (-17, -12, -8, -4, 0, 4)] + [row.at(cx, -0.5), row.at(cx, BAY_LENGTH / 2 + 0.6)]
    m.drive(pts, gate={"hinge": hinge, "line": [cx, 0], "hold": 4.5})


def opposite_row(m, f, width, count, occupied, aisle=15.0):
    across = Frame(*f.at(0, -aisle), f.yaw + 180)
    row_lines(m, across, width, count, occupied)


def make_missions():
    ms = []

    def new(number, kind, title):
        m = Mission(number, kind, title)
        ms.append(m)
        return m

    # Chapter 1: wide bays, then tight ones, reversing, a street, the barrier and the ramp.
    m = new(1, "wide", "An open bay straight ahead")
    f = Frame(0, 0, 0)
    straight_in(m, f, bay_row(m, f, 3.6, 3, 1, []), 14, lateral=2.5)

    m = new(2, "wide", "An open bay off to the side")
    f = Frame(0, 0, 0)
    straight_in(m, f, bay_row(m, f, 3.6, 4, 2, []), 16, lateral=-5.0)

    m = new(3, "wide", "A wide bay between two cars")
    f = Frame(0, 0, 0)
    straight_in(m, f, bay_row(m, f, 3.4, 5, 2, [0, 1, 3, 4]), 15, lateral=2.0)

    m = new(4, "wide", "Turn right into a wide bay")
    f = Frame(0, 0, 90)
    turn_in(m, f, bay_row(m, f, 3.4, 5, 2, [0, 3]), -1)

    m = new(5, "wide", "Turn left into a wide bay")
    f = Frame(0, 0, 0)
    turn_in(m, f, bay_row(m, f, 3.3, 6, 3, [1, 2, 4, 5]), 1)

    m = new(6, "tight", "A tight bay between cars")
    f = Frame(0, 0, 0)
    cx = bay_row(m, f, 2.9, 6, 2, [0, 1, 3, 4, 5])
    straight_in(m, f, cx, 16, lateral=-1.5)
    for z in (-12, -8):
        m.cone(*f.at(cx - 2.6, z))
        m.cone(*f.at(cx + 2.6, z))

    m = new(7, "tight", "Turn right into a tight bay")
    f = Frame(0, 0, 0)
    turn_in(m, f, bay_row(m, f, 2.9, 6, 3, [0, 1, 2, 4, 5]), -1)
    opposite_row(m, f, 2.9, 6, [1, 2, 3, 4])

    m = new(8, "tight", "Between the pillars")
    f = Frame(0, 0, 0)
    cx = bay_row(m, f, 2.9, 6, 2, [0, 1, 3, 5])
    for i in range(7):
        m.pillar(*f.at(-2.9 * 3 + i * 2.9, BAY_LENGTH + 0.6))
    turn_in(m, f, cx, 1, aisle_offset=8.9)

    m = new(9, "reverse", "Back into an open bay")
    f = Frame(0, 0, 0)
    reverse_in(m, f, bay_row(m, f, 3.5, 4, 1, []), 1)

    m = new(10, "reverse", "Back in between two cars")
    f = Frame(0, 0, 0)
    reverse_in(m, f, bay_row(m, f, 3.3, 5, 2, [0, 1, 3, 4]), 1)

    m = new(11, "parallel", "Parallel parking on a quiet street")
    parallel(m, 11.5)

    m = new(12, "tight", "A tight bay across from a full row")
    f = Frame(0, 0, 0)
    turn_in(m, f, bay_row(m, f, 2.8, 6, 2, [0, 1, 3, 4, 5]), -1, aisle_offset=8.9)
    opposite_row(m, f, 2.8, 6, [0, 1, 2, 3, 4, 5], aisle=15.5)

    m = new(13, "barrier", "Through the barrier")
    barrier_lane(m, 3.4, count=3, target=1)

    m = new(14, "slope", "A bay on the ramp")
    slope_row(m, 5.0, 3.4, 3, 1, [])
    m.set_spawn(m.spot_frame.x, -16, 0)
    m.drive([(m.spot_frame.x, z) for z in (-13, -8, -3, 2, 6, 9.5)] + [(m.spot_frame.x, m.spot_frame.z + 3.6)])

    m = new(15, "reverse", "Back into a tight bay")
    f = Frame(0, 0, 0)
    reverse_in(m, f, bay_row(m, f, 3.0, 6, 3, [0, 1, 2, 4, 5]), -1)

    # Chapter 2: tighter bays, longer ways in, smaller gaps, steeper ramps.
    m = new(16, "tight", "A slalom to a tight bay")
    f = Frame(0, 0, 0)
    cx = bay_row(m, f, 2.8, 6, 3, [0, 1, 2, 4, 5])
    m.set_spawn(cx, -32, 0)
    for z, x in ((-24, -2.2), (-17, 2.2), (-10, -2.2)):
        m.cone(cx + x, z)
    pts = [(cx, -30), (cx + 0.9, -26), (cx + 1.6, -24), (cx + 0.6, -20.5), (cx - 1.0, -17), (cx - 0.4, -13.5),
           (cx + 1.0, -10), (cx + 0.4, -6.5), (cx, -4), (cx, -1.5), (cx, BAY_LENGTH / 2 + 0.6)]
    m.drive(pts)

    m = new(17, "tight", "A tight bay in a long row")
    f = Frame(0, 0, 90)
    turn_in(m, f, bay_row(m, f, 2.8, 7, 4, [0, 1, 2, 3, 5, 6]), 1, aisle_offset=8.9)
    opposite_row(m, f, 2.8, 7, [0, 1, 2, 4, 5, 6], aisle=15.0)

    m = new(18, "reverse", "Back in across from a full row")
    f = Frame(0, 0, 0)
    reverse_in(m, f, bay_row(m, f, 3.0, 6, 2, [0, 1, 3, 4, 5]), 1)
    opposite_row(m, f, 3.0, 6, [0, 1, 2, 3, 4, 5], aisle=15.5)

    m = new(19, "parallel", "Parallel parking in a shorter gap")
    parallel(m, 10.8, side=-1)

    m = new(20, "barrier", "Past the barrier into a tight bay")
    barrier_lane(m, 2.9, occupied=(0, 2), count=3, target=1)

    m = new(21, "slope", "Between cars on the ramp")
    slope_row(m, 6.0, 3.2, 4, 1, [0, 2, 3])
    m.set_spawn(m.spot_frame.x, -16, 0)
    m.drive([(m.spot_frame.x, z) for z in (-13, -8, -3, 2, 6, 9.5)] + [(m.spot_frame.x, m.spot_frame.z + 3.6)])

    m = new(22, "tight", "A tight bay among pillars")
    f = Frame(0, 0, 0)
    cx = bay_row(m, f, 2.8, 6, 3, [0, 1, 2, 4, 5])
    for i in range(7):
        m.pillar(*f.at(-2.8 * 3 + i * 2.8, BAY_LENGTH + 0.6))
    turn_in(m, f, cx, -1, aisle_offset=8.9)
    opposite_row(m, f, 2.8, 6, [0, 2, 3, 5], aisle=15.5)

    m = new(23, "reverse", "Back into a narrow bay")
    f = Frame(0, 0, 90)
    reverse_in(m, f, bay_row(m, f, 2.9, 6, 3, [0, 1, 2, 4, 5]), -1)

    m = new(24, "parallel", "Parallel parking with traffic cones")
    parallel(m, 10.4, cones=True)

    m = new(25, "barrier", "Through the barrier and round the corner")
    barrier_lane(m, 3.1, occupied=(0, 1, 3), count=4, target=2, turn=True)

    m = new(26, "slope", "A tight bay on a steep ramp")
    slope_row(m, 8.0, 3.0, 5, 2, [0, 1, 3, 4])
    m.set_spawn(m.spot_frame.x, -16, 0)
    m.drive([(m.spot_frame.x, z) for z in (-13, -8, -3, 2, 6, 9.5)] + [(m.spot_frame.x, m.spot_frame.z + 3.6)])

    m = new(27, "tight", "The narrowest bay")
    f = Frame(0, 0, 0)
    cx = bay_row(m, f, 2.7, 7, 3, [0, 1, 2, 4, 5, 6])
    straight_in(m, f, cx, 24, lateral=3.0)
    opposite_row(m, f, 2.7, 7, [0, 1, 2, 3, 5, 6], aisle=30.0)

    m = new(28, "reverse", "Back in between two rows")
    f = Frame(0, 0, 0)
    reverse_in(m, f, bay_row(m, f, 2.9, 7, 3, [0, 1, 2, 4, 5, 6]), -1)
    opposite_row(m, f, 2.9, 7, [0, 1, 2, 3, 4, 5, 6], aisle=15.5)

    m = new(29, "parallel", "Parallel parking in a tight gap")
    parallel(m, 10.0, side=-1, cones=True)

    m = new(30, "barrier", "The barrier, then the ramp")
    slope_row(m, 6.0, 3.0, 4, 2, [0, 1, 3], row_z=12.0)
    hinge = barrier_gate(m, Frame(m.spot_frame.x, -4.0, 0), 0.0)
    m.set_spawn(m.spot_frame.x, -22, 0)
    m.drive([(m.spot_frame.x, z) for z in (-19, -14, -9, -4, 0, 4, 8, 12.5)] + [(m.spot_frame.x, m.spot_frame.z + 3.6)],
            gate={"hinge": hinge, "line": [m.spot_frame.x, -4.0], "hold": 4.5})
    return ms


def environment():
    return [
        box("Ground", (0, -0.5, 0), (220, 1.0, 220), "ParkAsphalt", tag="NoCrash", collider=True),
        box("Grass", (0, -0.52, 0), (900, 1.0, 900), "ParkGrass", tag="NoCrash", collider=True, shadows=False),
    ]


def main():
    root = output_root("Writes the parking level template and the driving routes of its missions.")
    missions = make_missions()
    assert len(missions) == 30 and [m.number for m in missions] == list(range(1, 31))
    env = environment()
    chapters = [group("Chapter1", [m.build() for m in missions[:15]]),
                group("Chapter2", [m.build() for m in missions[15:]])]
    level = {"object": {"name": "Level06", "components": [
        {"type": "Level", "levelName": "Parking Lot", "lapCount": 1, "levelXP": 10, "freeRide": True}],
        "children": env + chapters}}
    describe_first(level, set())
    write_json(root, LEVEL, level, __file__, compact=True)
    # One mission after another: "mission N KIND", then its runs ("run forward" or "run reverse",
    # optionally "gate HINGE X Z HOLD": wait HOLD m before the barrier at (X, Z) until it is open)
    # with their points "X Z", the car's centre on the ground.
    lines = ["# Driving routes of the parking missions, written by tools/make_parking_level.py."]
    for m in missions:
        lines.append("mission %d %s" % (m.number, m.kind))
        for run in m.route:
            head = "run " + ("reverse" if run["reverse"] else "forward")
            if "gate" in run:
                g = run["gate"]
                head += " gate %s %.3f %.3f %.2f" % (g["hinge"], g["line"][0], g["line"][1], g["hold"])
            lines.append(head)
            lines += ["%.3f %.3f" % (p[0], p[1]) for p in run["points"]]
    write_text(root, ROUTES, "\n".join(lines) + "\n")
    print("wrote %s (%d missions)" % (ROUTES, len(missions)))


if __name__ == "__main__":
    main()

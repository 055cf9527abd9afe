#!/usr/bin/env python3
"""Writes content/scenes/MainMenu.json, the garage: the showroom with every car of the game, the
showroom camera, and the garage's windows (main menu, cars, paint, camber, upgrades, tracks, test
drive, dialogs, settings, loading).

    tools/make_garage_scene.py [--out DIR]

The interface shares the gameplay scene's helpers and palette (tools/make_game_scene.py). The
garage's canvas matches the height of the 2340x1080 reference, so a 4:3 screen keeps only 1440
units of width: everything here is anchored to an edge or the centre and laid out for 1440 units.
Positions are canvas units, anchors fractions of the parent (0,0 bottom left), y up.

Other screens add to the garage through canvas_children() (the list is drawn in order: later
entries lie on top; the dialogs and the loading screen stay last).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from make_game_scene import (ACCENT, CARS, FILL, GOLD, GREEN, MUTED, PANEL, PANEL_SOLID, RED, WHITE,  # noqa: E402
                             button, call, image, label, obj, rect, text)
from make_daily_rewards_window import calendar_button, calendar_window, daily_rewards_logic  # noqa: E402
from generated import output_root, write_json  # noqa: E402

MENU = "@/MainMenuController"
SHOWROOM = "@/VehicleSelectController"
SETTINGS = "@/SettingsManager"
CANVAS = "@/Main/Canvas/"

# Tracks of the track window, by level: (level number, name shown, level's levelName, XP needed,
# kind). The window lists them in the order they open. The name must equal the level template's
# levelName: the best lap is stored under it.
TRACKS = [
    (1, "SUNSET OVAL", "Sunset Oval", 0, "race"),
    (2, "HARBOUR LOOP", "Harbour Loop", 0, "race"),
    (3, "PINE SWEEPERS", "Pine Sweepers", 20, "race"),
    (4, "CANYON RIDGE", "Canyon Ridge", 40, "race"),
    (5, "DOCKLANDS", "Docklands", 70, "race"),
    (6, "PARKING", "Parking Lot", 0, "parking"),
    (7, "COASTAL HIGHWAY", "Coastal Highway", 30, "free"),
    (8, "TRI-OVAL SPEEDWAY", "Tri-Oval Speedway", 100, "race"),
    (9, "CITADEL CIRCUIT", "Citadel Circuit", 140, "race"),
    (10, "SUMMIT PASS", "Summit Pass", 120, "free"),
    (11, "GRAND PRIX PARK", "Grand Prix Park", 200, "race"),
]
LAPS = {1: 3, 2: 2, 3: 2, 4: 2, 5: 2, 8: 3, 9: 2, 11: 1}

CARD = "#1E2A44"       # a raised card on a window
TRACK_BG = "#0C1220"   # the empty part of a bar or slider
SCRIM = [0.02, 0.03, 0.06, 0.82]


def menu(method, **args):
    return call("MainMenuController." + method, target=MENU, **args)


def showroom(method, **args):
    return call("VehicleSelectController." + method, target=SHOWROOM, **args)


def chip(name, pos, size, badge_color, badge_text, value_name="Text", value="0", value_color=WHITE, anchor=(0, 1)):
    """A counter on the top bar: a round badge and a right-aligned number. The chip is opaque and
    nearly black: the money turns pure red at 0 and must still read."""
    h = size[1]
    return obj(name, rect(anchor, pos, size), [image([0.02, 0.025, 0.04, 1], "rounded", h / 2, raycast=False)], [
        obj("Badge", rect((0, 0.5), (12, 0), (h - 24, h - 24), pivot=(0, 0.5)), [image(badge_color, "circle", raycast=False)],
            [label("Sign", badge_text, rect(**FILL), 34 if len(badge_text) > 1 else 40, PANEL_SOLID, shadow=False)]),
        label(value_name, value, rect(stretch=((0, 0), (1, 1)), pos=(-24, 0), size=(-(h + 24), 0), pivot=(1, 0.5)), 46,
              value_color, 5),
    ])


def top_panel():
    return obj("TopPanel", rect(**FILL), children=[
        chip("Money", (40, -36), (340, 90), "#6BE36B", "$", value_color="#6BE36B"),
        chip("XP", (400, -36), (260, 90), GOLD, "XP"),
        button("SettingsButton", "SETTINGS", rect((1, 1), (-40, -36), (270, 90), pivot=(1, 1)), PANEL,
               [call("SettingsManager.showSettingsWindow", target=SETTINGS, boolArg=False)], 36),
    ])


def nav_row(names, start=0):
    """The row of garage buttons along the bottom left, from slot `start`: (object name, caption, call)."""
    out = []
    for i, (name, caption, c) in enumerate(names, start=start):
        out.append(button(name, caption, rect((0, 0), (40 + i * 240, 40), (220, 120), pivot=(0, 0)), ACCENT, [c], 36))
    return out


def car_name(name, y):
    return obj(name, rect((0.5, 1), (0, y), (760, 96), pivot=(0.5, 1)), [image(PANEL, "rounded", 48, raycast=False)],
               [label("Text", "", rect(**FILL), 56, WHITE, wrap=False, bestFit=True, minSize=40, maxSize=56)])


def main_menu_window():
    return obj("MainMenuWindow", rect(**FILL), children=[
        car_name("CarName", -150),
        # The daily-reward calendar, under the settings button; its red dot says a reward waits.
        calendar_button(rect((1, 1), (-40, -150), (260, 90), pivot=(1, 1))),
    ] + nav_row([
        ("CarsButton", "CARS", menu("showSelectVehicle", boolArg=True)),
        ("PaintButton", "PAINT", menu("showPaintWindow", boolArg=True)),
        ("CamberButton", "CAMBER", menu("showCamberWindow")),
        ("UpgradeButton", "UPGRADE", menu("showUpgradeWindow")),
    ]))


def figures_strip():
    """The shown car's figures over the bottom row, measured on the proving ground; the showroom
    fills in the values in the player's speed unit."""
    def cell(name, caption, x):
        return obj(name, rect((0.5, 0.5), (x, 0), (330, 110)), children=[
            label("Caption", caption, rect((0.5, 1), (0, -6), (310, 34), pivot=(0.5, 1)), 30, MUTED),
            label("Value", "-", rect((0.5, 0), (0, 8), (310, 54), pivot=(0.5, 0)), 42, WHITE, wrap=False, bestFit=True,
                  minSize=32, maxSize=42),
        ])
    # Opaque: the captions must read over the brightest floor.
    return obj("Figures", rect((0.5, 0), (0, 192), (1040, 122), pivot=(0.5, 0)), [image(PANEL_SOLID, "rounded", 30, raycast=False)], [
        cell("TopSpeed", "TOP SPEED", -345),
        cell("Sprint", "0-100 KM/H", 0),
        cell("Drive", "DRIVE", 345),
    ])


def select_vehicle_window():
    arrow = lambda name, anchor, x, turn, method: obj(  # noqa: E731
        name, rect(anchor, (x, 20), (130, 170), pivot=(anchor[0], 0.5)),
        [image(PANEL, "rounded", 40), {"type": "Button", "onClick": [showroom(method)]}],
        [obj("Icon", rect((0.5, 0.5), (0, 0), (80, 80)), [image(WHITE, "play", raycast=False)], rotation=[0, 0, turn])])
    top = obj("Top", rect((0.5, 1), (0, -150), (1000, 96), pivot=(0.5, 1)), children=[
        obj("Name", rect((0.5, 0.5), (-120, 0), (760, 96)), [image(PANEL, "rounded", 48, raycast=False)],
            [label("NameText", "", rect(**FILL), 56, WHITE, wrap=False, bestFit=True, minSize=40, maxSize=56)]),
        # The lights button: white while the lights are still, green while they blink. It says what
        # it does: a bare star read as a way to pick the car.
        obj("BlinkButton", rect((1, 0.5), (0, 0), (220, 96), pivot=(1, 0.5)),
            [image([1, 1, 1, 1], "rounded", 48), {"type": "Button", "onClick": [showroom("blinkLights")]}],
            [label("Text", "LIGHTS", rect(**FILL), 38, PANEL_SOLID, shadow=False)]),
    ])
    # Slot 0 of the row is the back button.
    # An owned car on display is the player's car: PLAY races it and the garage opens on it.
    in_use = obj("InUseTag", rect((0.5, 1), (0, -262), (520, 64), pivot=(0.5, 1)), [image([0.02, 0.025, 0.04, 1], "rounded", 32, raycast=False)], [
        obj("Icon", rect((0, 0.5), (150, 0), (40, 40), pivot=(0, 0.5)), [image(GREEN, "check", raycast=False), cue_tint("Open")]),
        obj("Text", rect((0, 0.5), (202, 0), (200, 64), pivot=(0, 0.5)), [text("IN USE", 36, "#6BE36B", 3), cue_tint("Open")]),
    ])
    owned = obj("BottomPanel", rect(**FILL), children=[in_use] + nav_row([
        ("PaintButton", "PAINT", menu("showPaintWindow", boolArg=False)),
        ("CamberButton", "CAMBER", menu("showCamberWindow")),
        ("UpgradeButton", "UPGRADE", menu("showUpgradeWindow")),
    ], start=1))
    purchase = obj("PurchasePanel", rect(**FILL), active=False, children=[
        obj("PurchaseButton", rect((1, 0), (-40, 40), (420, 140), pivot=(1, 0)),
            [image(GOLD, "rounded", 70, topTint=[1.2, 1.2, 1.15, 1]), {"type": "Button", "onClick": [menu("OnPurchaseVehicleClicked")]}], [
                label("Caption", "BUY", rect((0, 0.5), (34, 0), (110, 80), pivot=(0, 0.5)), 44, PANEL_SOLID, 3, shadow=False),
                label("Text", "0", rect((1, 0.5), (-34, 0), (260, 80), pivot=(1, 0.5)), 50, PANEL_SOLID, 5, shadow=False,
                      wrap=False, bestFit=True, minSize=36, maxSize=50),
            ]),
        button("TestDriveButton", "TEST DRIVE", rect((1, 0), (-480, 40), (400, 140), pivot=(1, 0)), ACCENT,
               [menu("watchRewardedAdForTestCar")], 40, active=False),
        obj("LockedTag", rect((0.5, 1), (0, -262), (520, 64), pivot=(0.5, 1)), [image([0, 0, 0, 0.55], "rounded", 32, raycast=False)],
            [obj("Text", rect(**FILL), [text("NOT OWNED", 36, GOLD), cue_tint("Locked")])]),
    ])
    return obj("SelectVehicleWindow", rect(**FILL), active=False, children=[
        top,
        figures_strip(),
        arrow("PreviousButton", (0, 0.5), 40, 180, "previousVehicle"),
        arrow("NextButton", (1, 0.5), -40, 0, "nextVehicle"),
        button("BackButton", "BACK", rect((0, 0), (40, 40), (220, 120), pivot=(0, 0)), PANEL, [menu("showMainMenu", boolArg=True)], 40),
        owned,
        purchase,
    ])


def cue_tint(cue):
    """Colours a label or an icon by the palette's cue (locked, open), so the colour-blind palette reaches it."""
    return {"type": "CueTint", "cue": cue}


def slider(name, caption, fill_color, y, active=True):
    """A labelled paint slider, 0..1; every change repaints the shown car. The slider's own rect is
    its touch area round the track; the caption sits above it (and hides with it)."""
    return obj(name, rect((0.5, 1), (0, y), (500, 56), pivot=(0.5, 1)), [
        image([0, 0, 0, 0], None),
        {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5, "fillRect": "@./Track/Fill",
         "onValueChanged": [showroom("setColor")]},
    ], [
        label("Caption", caption, rect((0, 1), (0, 40), (300, 40), pivot=(0, 1)), 34, MUTED, 3),
        # The knob rides on the fill's end, so it never needs a place of its own beside the track.
        obj("Track", rect(stretch=((0, 0.5), (1, 0.5)), size=(0, 20)), [image(TRACK_BG, "rounded", 10)], [
            obj("Fill", rect(stretch=((0, 0), (0, 1)), size=(0, 0)), [image(fill_color, "rounded", 10, raycast=False)], [
                obj("Knob", rect((1, 0.5), (0, 0), (56, 56), pivot=(0.5, 0.5)), [image(WHITE, "circle", raycast=False)],
                    [obj("Dot", rect((0.5, 0.5), (0, 0), (22, 22)), [image(fill_color, "circle", raycast=False)])])])]),
    ], active=active)


def paint_window():
    group = "@/Main/Canvas/PaintWindow/ColorPanel/PaintOptionsToggleGroup"
    targets = [("PrimaryPaintToggle", "BODY"), ("SecondaryPaintToggle", "BODY 2"), ("RimsPaintToggle", "RIMS"),
               ("CalipersPaintToggle", "CALIPERS"), ("WindowsPaintToggle", "WINDOWS")]
    toggles = []
    for i, (name, caption) in enumerate(targets):
        col, row = i % 3, i // 3
        toggles.append(obj(name, rect((0, 1), (col * 173, -row * 80), (166, 72), pivot=(0, 1)), [
            image(CARD, "rounded", 38),
            {"type": "Toggle", "isOn": i == 0, "group": group, "graphic": "@./On",
             "onValueChanged": [showroom("OnPaintToggleClicked", objectArg=group + "/" + name)]},
        ], [
            obj("On", rect(**FILL), [image(ACCENT, "rounded", 36, raycast=False, topTint=[1.3, 1.3, 1.2, 1])]),
            label("Text", caption, rect(stretch=((0, 0), (1, 1)), size=(-12, 0)), 32, wrap=False, bestFit=True, minSize=24, maxSize=32),
        ]))
    # Ready colours, the finishes and the player's recent colours sit between the parts and the
    # sliders; a swatch's image colour is its paint.
    ready = ["#E8E8E4", "#16171A", "#C8102E", "#F26B1D", "#F5C400", "#1E8E3E", "#1F62D6", "#6E2A8C"]
    swatch_d, recent_d = 50, 36
    swatch_gap = (512 - len(ready) * swatch_d) / (len(ready) - 1)
    swatches = obj("Swatches", rect((0.5, 1), (0, -206), (512, swatch_d), pivot=(0.5, 1)), children=[
        obj("Swatch%d" % (i + 1), rect((0, 0.5), (i * (swatch_d + swatch_gap), 0), (swatch_d, swatch_d), pivot=(0, 0.5)),
            [image(c, "circle"), {"type": "Button"}],
            [obj("Ring", rect(**FILL), [image([1, 1, 1, 0.35], "ring", thickness=3, raycast=False)])])
        for i, c in enumerate(ready)])

    def finish(name, caption, x):
        return obj(name, rect((0, 0.5), (x, 0), (250, 60), pivot=(0, 0.5)), [image(CARD, "rounded", 30), {"type": "Button"}],
                   [label("Text", caption, rect(**FILL), 32)])
    finishes = obj("Finishes", rect((0.5, 1), (0, -270), (512, 60), pivot=(0.5, 1)),
                   children=[finish("MetallicButton", "METALLIC", 0), finish("MatteButton", "MATTE", 262)])
    recent_gap = (512 - 146 - 8 * recent_d) / 7
    recents = obj("Recent", rect((0.5, 1), (0, -346), (512, recent_d), pivot=(0.5, 1)), children=[
        label("Caption", "RECENT", rect((0, 0.5), (0, 0), (140, 40), pivot=(0, 0.5)), 32, MUTED, 3, wrap=False, bestFit=True,
              minSize=24, maxSize=32),
    ] + [obj("Recent%d" % (i + 1), rect((0, 0.5), (146 + i * (recent_d + recent_gap), 0), (recent_d, recent_d), pivot=(0, 0.5)),
             [image(WHITE, "circle"), {"type": "Button"}],
             [obj("Ring", rect(**FILL), [image([1, 1, 1, 0.35], "ring", thickness=3, raycast=False)])], active=False)
         for i in range(8)])
    base = "@/Main/Canvas/PaintWindow/ColorPanel/"
    panel = obj("ColorPanel", rect((1, 0), (-40, 180), (580, 740), pivot=(1, 0)),
                [image(PANEL_SOLID, "rounded", 40, topTint=[1.25, 1.25, 1.3, 1]),
                 {"type": "PaintSwatches",
                  "swatches": [base + "Swatches/Swatch%d" % (i + 1) for i in range(len(ready))],
                  "recent": [base + "Recent/Recent%d" % (i + 1) for i in range(8)],
                  "metallicButton": base + "Finishes/MetallicButton", "matteButton": base + "Finishes/MatteButton",
                  "finishRow": base + "Finishes"},
                 {"type": "ShowroomFraming", "showroomCamera": "@/Main Camera"}], [
                    obj("PaintOptionsToggleGroup", rect((0.5, 1), (0, -28), (512, 152), pivot=(0.5, 1)),
                        [{"type": "ToggleGroup"}], toggles),
                    swatches,
                    finishes,
                    recents,
                    slider("RedSlider", "RED", RED, -432),
                    slider("GreenSlider", "GREEN", GREEN, -508),
                    slider("BlueSlider", "BLUE", ACCENT, -584),
                    # Gloss (body) and opacity (windows) share the last row: never both shown.
                    slider("GlossSlider", "GLOSS", WHITE, -660),
                    slider("OpacitySlider", "OPACITY", MUTED, -660, active=False),
                ])
    return obj("PaintWindow", rect(**FILL), active=False, children=[
        panel,
        button("DoneButton", "DONE", rect((0, 0), (40, 40), (260, 120), pivot=(0, 0)), GREEN, [menu("closeCustomization")], 44),
    ])


def marker(name, caption, x):
    return obj(name, rect((0, 0), (720 + x, 540), (260, 260), pivot=(0.5, 0.5)), [image(GOLD, "ring", thickness=8, raycast=False)],
               [obj("Tag", rect((0.5, 0), (0, 24), (150, 56), pivot=(0.5, 0)), [image([0, 0, 0, 0.7], "rounded", 28, raycast=False)],
                    [label("Text", caption, rect(**FILL), 34, GOLD)])])


def camber_window():
    # The two value pills pick the view: from in front (the front axle) or from behind (the rear).
    def pill(name, caption, x, from_behind):
        return obj(name, rect((0, 0), (x, 50), (300, 100), pivot=(0, 0)), [
            image(PANEL, "rounded", 50),
            {"type": "Button", "onClick": [menu("showCamberView", boolArg=from_behind)]},
            text(caption, 42)])
    values = obj("Values", rect(**FILL), children=[
        pill("FrontText", "FRONT  8\u00b0", 320, False),
        pill("RearText", "REAR  8\u00b0", 640, True),
    ])
    return obj("CamberWindow", rect(**FILL), active=False, children=[
        obj("Hint", rect((0.5, 1), (0, -160), (1100, 84), pivot=(0.5, 1)), [image(PANEL, "rounded", 42, raycast=False)],
            [label("Text", "TAP A WHEEL TO CHANGE ITS CAMBER", rect(**FILL), 40, WHITE, wrap=False, bestFit=True, minSize=34, maxSize=40)]),
        values,
        # A ring over the wheel in view; the controller keeps it on its tap target.
        marker("WheelMarker", "FRONT", 0),
        button("DoneButton", "DONE", rect((0, 0), (40, 40), (260, 120), pivot=(0, 0)), GREEN, [menu("closeCustomization")], 44),
    ])


def modal(name, title, size, children, active=False, title_name="TitleText"):
    """A centred card over a dimmed screen; the card's content lies under "<name>/<card>"."""
    dim = obj("Dim", rect(stretch=((0, 0), (1, 1)), size=(8000, 8000)), [image(SCRIM, None)])
    return obj(name, rect(**FILL), active=active, children=[dim, obj("Card", rect((0.5, 0.5), (0, 0), size), [
        image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])],
        [label(title_name, title, rect((0.5, 1), (0, -64), (size[0] - 240, 90), pivot=(0.5, 0.5)), 60)] + children)])


def upgrade_window():
    def bar(name, caption, y, method):
        return obj(name, rect((0.5, 1), (0, y), (1180, 130), pivot=(0.5, 1)), [image(CARD, "rounded", 30, raycast=False)], [
            label("Caption", caption, rect((0, 0.5), (30, 0), (290, 60), pivot=(0, 0.5)), 38, WHITE, 3, wrap=False,
                  bestFit=True, minSize=30, maxSize=38),
            obj("Track", rect((0, 0.5), (345, 0), (440, 44), pivot=(0, 0.5)), [image(TRACK_BG, "rounded", 12, raycast=False)]),
            # Twenty steps: the fill covers level × 0.05 of the track.
            obj("Fill", rect((0, 0.5), (345, 0), (440, 44), pivot=(0, 0.5)),
                [image(GREEN, "rounded", 12, raycast=False, imageType=1, fillMethod=0, fillOrigin=0, fillAmount=0)]),
            obj("Steps", rect((0, 0.5), (345, 0), (440, 44), pivot=(0, 0.5)), children=[
                obj(str(i), rect((0, 0.5), (i * 22, 0), (3, 44), pivot=(0.5, 0.5)), [image([0.03, 0.05, 0.1, 0.9], None, raycast=False)])
                for i in range(1, 20)]),
            label("LevelText", "0/20", rect((0, 0.5), (800, 0), (115, 60), pivot=(0, 0.5)), 38, MUTED, 3),
            obj("UpgradeButton", rect((1, 0.5), (-24, 0), (230, 96), pivot=(1, 0.5)),
                [image(GREEN, "rounded", 48, topTint=[1.25, 1.25, 1.2, 1]), {"type": "Button", "onClick": [menu(method)]}], [
                    obj("Coin", rect((0, 0.5), (16, 0), (54, 54), pivot=(0, 0.5)), [image(GOLD, "circle", raycast=False)],
                        [label("Sign", "$", rect(**FILL), 36, PANEL_SOLID, shadow=False)]),
                    label("Text", "100", rect((1, 0.5), (-20, 0), (140, 70), pivot=(1, 0.5)), 42, WHITE, 5, wrap=False,
                          bestFit=True, minSize=34, maxSize=42),
                ]),
            obj("MaxText", rect((1, 0.5), (-24, 0), (230, 96), pivot=(1, 0.5)), [text("MAX", 44, GOLD)], active=False),
        ])
    # The bars lie under "UpgradePanel/Bg", the card itself.
    size = (1300, 760)
    card = obj("Bg", rect(**FILL), [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])], [
        label("TitleText", "UPGRADES", rect((0.5, 1), (0, -64), (size[0] - 240, 90), pivot=(0.5, 0.5)), 60),
        bar("TopSpeedBar", "TOP SPEED", -150, "buyTopSpeedUpgrade"),
        bar("AccelerationBar", "ACCELERATION", -300, "buyAccelerationUpgrade"),
        bar("BrakesBar", "BRAKES", -450, "buyBrakesUpgrade"),
    ])
    return obj("UpgradeWindow", rect(**FILL), active=False, children=[
        obj("Dim", rect(stretch=((0, 0), (1, 1)), size=(8000, 8000)), [image(SCRIM, None)]),
        obj("UpgradePanel", rect((0.5, 0.5), (0, 0), size), children=[
            card,
            button("CloseButton", "DONE", rect((0.5, 0), (0, 40), (380, 120), pivot=(0.5, 0)), GREEN, [menu("closeCustomization")], 46),
        ]),
    ])


def track_button(i, level, caption, level_name, xp, kind):
    col, row = i % 3, i // 3
    x = -440 + col * 440
    y = -130 - row * 196
    mode = {"race": "RACE \u00b7 %d LAP%s" % (LAPS.get(level, 1), "S" if LAPS.get(level, 1) > 1 else ""),
            "free": "FREE RIDE", "parking": "MISSIONS"}[kind]
    # Three rows on the card: the name, the mode, then either the best lap (open) or the experience
    # needed with the paid test drive beside it when a video is ready (locked). Nothing of one row
    # reaches into another, and the pill and the TRY button share the bottom row side by side.
    # Locked, the card darkens (its name stays readable).
    locked = obj("LockedImage", rect(**FILL), [image([0.02, 0.03, 0.06, 0.55], "rounded", 30, raycast=False)], [
        obj("Lock", rect((0, 0), (18, 14), (238, 50), pivot=(0, 0)), [image([0, 0, 0, 0.5], "rounded", 25, raycast=False)]),
        label("LockText", "NEED", rect((0, 0), (30, 17), (90, 44), pivot=(0, 0)), 30, MUTED, 3, wrap=False),
        obj("XpText", rect((0, 0), (130, 17), (66, 44), pivot=(0, 0)),
            [text("0", 34, GOLD, 5, wrap=False, bestFit=True, minSize=29, maxSize=34), cue_tint("Locked")]),
        obj("XpCaption", rect((0, 0), (202, 17), (46, 44), pivot=(0, 0)), [text("XP", 30, GOLD, 3, wrap=False), cue_tint("Locked")]),
        obj("RewardedAdsButton", rect((1, 0), (-18, 14), (128, 50), pivot=(1, 0)),
            [image(GOLD, "rounded", 25, topTint=[1.2, 1.2, 1.15, 1]), {"type": "Button", "onClick": []}], [
                obj("Icon", rect((0, 0.5), (14, 0), (24, 24), pivot=(0, 0.5)), [image(PANEL_SOLID, "play", raycast=False)]),
                label("Text", "TRY", rect((1, 0.5), (-12, 0), (76, 44), pivot=(1, 0.5)), 32, PANEL_SOLID, 5, shadow=False),
            ], active=False),
    ], active=False)
    return obj("Track%d" % level, rect((0.5, 1), (x, y), (420, 180), pivot=(0.5, 1)), [
        image(CARD, "rounded", 30, topTint=[1.25, 1.25, 1.3, 1]),
        {"type": "Button", "onClick": []},
        {"type": "Track", "trackName": level_name, "id": level, "requiredXP": xp,
         "freeRide": kind == "free", "parking": kind == "parking"},
    ], [
        label("NameText", caption, rect((0, 1), (26, -14), (370, 52), pivot=(0, 1)), 40, WHITE, 3, wrap=False,
              bestFit=True, minSize=30, maxSize=40),
        label("ModeText", mode, rect((0, 1), (26, -68), (370, 40), pivot=(0, 1)), 32, MUTED, 3),
        # An open track's own line, in the palette's "open" colour (the locked card's experience is in "locked").
        obj("BestLapText", rect((0, 0), (26, 14), (370, 50), pivot=(0, 0)), [text("NO BEST LAP YET", 34, GOLD, 3), cue_tint("Open")]),
        locked,
    ])


def track_window():
    # In the order the tracks open: by the experience they need, then by level.
    buttons = [track_button(i, *t) for i, t in enumerate(sorted(TRACKS, key=lambda t: (t[3], t[0])))]
    window = modal("TrackWindow", "CHOOSE A TRACK", (1360, 1000), [
        obj("Tracks", rect(**FILL), [{"type": "TrackController"}], buttons),
        button("CloseButton", "", rect((1, 1), (-30, -28), (90, 90), pivot=(1, 1)), RED, [menu("showMainMenu", boolArg=False)],
               icon="cross"),
    ])
    return window


def test_window():
    return modal("TestWindow", "TEST DRIVE", (1000, 560), [
        label("Text", "THE CAR IS READY FOR A TEST DRIVE.", rect((0.5, 0.5), (0, 30), (880, 140)), 42, WHITE, wrap=True),
        button("TestButton", "DRIVE", rect((0.5, 0), (200, 50), (360, 130), pivot=(0.5, 0)), GREEN, [], 52),
        button("CloseButton", "LATER", rect((0.5, 0), (-200, 50), (360, 130), pivot=(0.5, 0)), PANEL, [menu("closeTestWindow")], 52),
    ])


def dialog(name, buttons):
    """A message over a dimmed garage; the text and buttons are the dialog's own children."""
    return obj(name, rect(**FILL), [image(SCRIM, None)], [
        obj("Card", rect((0.5, 0.5), (0, 0), (1100, 560)), [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])]),
        label("Text", "", rect((0.5, 0.5), (0, 80), (960, 260)), 50, WHITE, 4, wrap=True),
    ] + buttons, active=False)


def bottom_panel():
    return obj("BottomPanel", rect(**FILL), children=[
        obj("PlayButton", rect((1, 0), (-40, 40), (400, 140), pivot=(1, 0)),
            [image(GREEN, "rounded", 70, topTint=[1.25, 1.25, 1.2, 1]), {"type": "Button", "onClick": [menu("showTrackWindow")]}], [
                label("Text", "PLAY", rect((0.5, 0.5), (-30, 0), (260, 100)), 62),
                obj("Icon", rect((1, 0.5), (-40, 0), (56, 56), pivot=(1, 0.5)), [image(WHITE, "play", raycast=False)]),
            ]),
    ])


def loading_window():
    return obj("LoadingWindow", rect(**FILL), [image(PANEL_SOLID, None)], [
        label("Text", "LOADING...", rect((0.5, 0.5), (0, 0), (900, 120)), 64),
    ], active=False)


def canvas_children():
    """The garage's canvas, bottom to top. Screens that join the garage add their pieces before the
    dialogs (which must stay above every window) and the loading screen (above everything)."""
    children = [
        main_menu_window(),
        select_vehicle_window(),
        paint_window(),
        camber_window(),
        top_panel(),
        bottom_panel(),
        upgrade_window(),
        track_window(),
        test_window(),
        calendar_window(),
    ]
    children += [
        dialog("ConfirmationDialog", [
            button("YesButton", "YES", rect((0.5, 0.5), (230, -170), (400, 130)), GREEN, [], 56),
            button("NoButton", "NO", rect((0.5, 0.5), (-230, -170), (400, 130)), RED, [], 56),
        ]),
        dialog("MessageDialog", [
            button("CloseButton", "OK", rect((0.5, 0.5), (0, -170), (440, 130)), ACCENT, [menu("closeMessageDialog")], 56),
        ]),
        loading_window(),
    ]
    return children


# ---------------------------------------------------------------------------------------------
# The showroom

CAR_POSITION = [0, 0, 0]
CAMERA_POSITION = [-4.3, 1.45, 5.3]   # front left of the car, a little above the roof
# The camber views, ahead of the front left wheel and behind the rear left one, looking back along
# the car at it: camber leans a wheel about the car's length, which a view from the side cannot
# show. The controller moves both onto the shown car's wheels when the window opens.
CAMBER_POSITION = [-1.7, 0.5, 6.3]
CAMBER_TARGET = [-0.8, 0.35, 1.3]
CAMBER_REAR_POSITION = [-1.7, 0.5, -6.3]
CAMBER_REAR_TARGET = [-0.8, 0.35, -1.3]


def look_rotation(frm, to):
    """Euler angles (pitch, yaw, 0) of a camera at `frm` looking at `to` (left-handed, y up, z forward)."""
    import math
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [round(pitch, 3), round(yaw, 3), 0]


def box(name, pos, size, material, rot=None, shadows=False, collider=False):
    comps = [{"type": "MeshRenderer", "castShadows": shadows, "mesh": {"primitive": "box", "size": size}, "materials": [material]}]
    o = obj(name, position=pos, components=comps)
    if rot:
        o["rotation"] = rot
    return o


def lit(name, color, gloss=0.3, tex=None, emission=None):
    m = {"name": name, "shader": "Lit", "_Color": color, "_Glossiness": gloss}
    if tex:
        m["_MainTex"] = tex
    return m


def glow(name, color, strength):
    return {"name": name, "shader": "Emissive", "_Color": color, "_EmissionColor": color, "_EmissionStrength": strength}


def showroom_world():
    wall = lit("Wall", [0.34, 0.36, 0.42], 0.15, "concrete")
    floor = {"name": "Floor", "shader": "Lit", "_Color": [0.16, 0.17, 0.2], "_Glossiness": 0.9}
    strip = glow("LightStrip", [0.85, 0.9, 1.0], 2.2)
    accent = glow("AccentRing", [0.18, 0.49, 1.0], 2.5)
    room = [
        obj("Floor", position=[0, -0.06, 0], components=[
            {"type": "MeshRenderer", "castShadows": False, "mesh": {"primitive": "plane", "size": [44, 1, 44], "uvScale": [1, 1]},
             "materials": [floor]}]),
        # The turntable the car stands on, and the blue ring that lights its edge.
        obj("TurntableDisc", position=[0, -0.03, 0], components=[
            {"type": "MeshRenderer", "castShadows": False, "mesh": {"primitive": "cylinder", "radius": 3.4, "height": 0.06, "segments": 96},
             "materials": [lit("Turntable", [0.32, 0.34, 0.38], 0.8)]}]),
        obj("TurntableRing", position=[0, -0.045, 0], components=[
            {"type": "MeshRenderer", "castShadows": False, "mesh": {"primitive": "cylinder", "radius": 3.55, "height": 0.03, "segments": 96},
             "materials": [accent]}]),
        box("BackWall", [0, 4, 16], [44, 8.2, 0.4], wall),
        box("FrontWall", [0, 4, -16], [44, 8.2, 0.4], wall),
        box("LeftWall", [-16, 4, 0], [0.4, 8.2, 44], wall),
        box("RightWall", [16, 4, 0], [0.4, 8.2, 44], wall),
        box("Ceiling", [0, 8.1, 0], [44, 0.2, 44], lit("Ceiling", [0.07, 0.075, 0.09], 0.1)),
    ]
    # Light panels: a square of strips over the turntable and tall strips on the walls.
    for i, (pos, size) in enumerate([([0, 7.9, -4.5], [9, 0.08, 0.5]), ([0, 7.9, 4.5], [9, 0.08, 0.5]),
                                     ([-4.5, 7.9, 0], [0.5, 0.08, 9]), ([4.5, 7.9, 0], [0.5, 0.08, 9])]):
        room.append(box("CeilingStrip%d" % (i + 1), pos, size, strip))
    for i, x in enumerate([-10, -5, 0, 5, 10]):
        room.append(box("BackStrip%d" % (i + 1), [x, 3.6, 15.75], [0.3, 5.5, 0.08], strip))
        room.append(box("FrontStrip%d" % (i + 1), [x, 3.6, -15.75], [0.3, 5.5, 0.08], strip))
        room.append(box("LeftStrip%d" % (i + 1), [-15.75, 3.6, x], [0.08, 5.5, 0.3], strip))
        room.append(box("RightStrip%d" % (i + 1), [15.75, 3.6, x], [0.08, 5.5, 0.3], strip))
    room.append(box("BackBand", [0, 0.35, 15.75], [44, 0.12, 0.06], accent))
    room.append(box("LeftBand", [-15.75, 0.35, 0], [0.06, 0.12, 44], accent))
    room.append(box("RightBand", [15.75, 0.35, 0], [0.06, 0.12, 44], accent))
    room.append(box("FrontBand", [0, 0.35, -15.75], [44, 0.12, 0.06], accent))
    return [
        obj("Main Camera", tag="MainCamera", position=CAMERA_POSITION, rotation=look_rotation(CAMERA_POSITION, [0, 0.5, 0]),
            components=[
                {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 120},
                {"type": "PostProcessing", "bloomThreshold": 0.8, "bloomIntensity": 0.9, "exposure": 1.2},
                {"type": "AudioListener"},
                {"type": "RotateCamera"},
            ]),
        # The camber window's views, from in front and from behind (set on the shown car's wheels).
        obj("CamberCameraPosition", position=CAMBER_POSITION, rotation=look_rotation(CAMBER_POSITION, CAMBER_TARGET)),
        obj("CamberRearCameraPosition", position=CAMBER_REAR_POSITION, rotation=look_rotation(CAMBER_REAR_POSITION, CAMBER_REAR_TARGET)),
        # The wheels' tap targets (layer 6, the only layer the camber tap casts against). The
        # controller moves each onto its wheel, in this order: front left, front right, rear left, rear right.
        obj("WheelTouchColliders", active=False, children=[
            obj(n, layer=6, position=p, components=[{"type": "SphereCollider", "radius": 0.45, "isTrigger": True}])
            for n, p in [("FrontWheelLeft", [-0.9, 0.35, 1.3]), ("FrontWheelRight", [0.9, 0.35, 1.3]),
                         ("RearWheelLeft", [-0.9, 0.35, -1.3]), ("RearWheelRight", [0.9, 0.35, -1.3])]]),
        obj("Sun", rotation=[62, 35, 0], components=[
            {"type": "Light", "color": [1.0, 0.97, 0.92], "intensity": 1.0, "shadowStrength": 0.75}]),
        obj("Sky", components=[{"type": "Sky", "zenithColor": [0.3, 0.33, 0.42], "horizonColor": [0.45, 0.48, 0.56],
                                "groundColor": [0.12, 0.12, 0.14], "fogStart": 60, "fogEnd": 200}]),
        obj("Reflection Probe", position=[0, 1.2, 0], components=[{"type": "ReflectionProbe", "resolution": 256}]),
        obj("Showroom", children=room),
        # Every car stands on the one turntable; the stand turns slowly (the camber window stops it).
        obj("Cars", components=[{"type": "Turntable", "speed": 8}], children=[
            {"template": c, "name": os.path.splitext(os.path.basename(c))[0], "active": False, "position": CAR_POSITION}
            for c in CARS]),
    ]


def car_figures():
    """Each car's figures in car order, from tools/car_figures.json (tools/measure_car_figures.py
    measures them on the proving ground)."""
    with open(os.path.join(HERE, "car_figures.json")) as f:
        measured = {c["template"]: c for c in json.load(f)["cars"]}
    out = []
    for c in CARS:
        if c not in measured:
            sys.exit("make_garage_scene: %s has no figures in tools/car_figures.json; run tools/measure_car_figures.py" % c)
        m = measured[c]
        out.append({k: m[k] for k in ("topSpeed", "zeroTo100", "zeroTo60Mph", "drive")})
    return out


def logic():
    return [
        obj("PrimaryAds", components=[{"type": "PrimaryAds"}]),
        obj("SoundManager", components=[
            {"type": "AudioSource", "volume": 0.9, "ignorePause": True, "spatialBlend": 0},
            {"type": "SoundManager", "clickSound": "ButtonClick", "coinSound": "Coin", "enterSound": "EngineStart"}]),
        obj("SettingsManager", components=[{"type": "SettingsManager", "settingsWindow": "@/Main/SettingsCanvas/SettingsWindow"},
                                           {"type": "ControlSettings"}]),
        obj("DisplaySettings", components=[{"type": "DisplaySettings", "page": "@/Main/SettingsCanvas/SettingsWindow/DisplayPage"}]),
        obj("MainMenuController", components=[{"type": "MainMenuController"}]),
        daily_rewards_logic(CANVAS + "DailyRewardsWindow", CANVAS + "MainMenuWindow/DailyRewardsButton/Badge"),
        obj("VehicleSelectController", components=[{"type": "VehicleSelectController", "vehicles": [
            "@/Cars/%s/Body" % os.path.splitext(os.path.basename(c))[0] for c in CARS], "figures": car_figures()}]),
    ]


def settings_canvas():
    """The settings window shared with the gameplay scene, laid out for a canvas that keeps the whole
    2340x1080 reference in view (as the gameplay scene's), so it gets a canvas of that kind here,
    above the garage's."""
    return obj("SettingsCanvas", components=[{"type": "Canvas", "sortingOrder": 20, "screenMatchMode": 1}], children=[
        {"template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow", "active": False}])


def scene():
    canvas_obj = obj("Canvas", components=[{"type": "Canvas", "sortingOrder": 10}], children=canvas_children())
    return {"scene": "MainMenu", "objects": logic() + showroom_world() + [obj("Main", children=[canvas_obj, settings_canvas()])]}


def main():
    root = output_root("Writes the garage scene.")
    write_json(root, "content/scenes/MainMenu.json", scene(), __file__)


if __name__ == "__main__":
    sys.exit(main())

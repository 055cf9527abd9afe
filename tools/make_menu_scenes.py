#!/usr/bin/env python3
"""Writes the menu scenes that sit around the garage: content/scenes/Startup.json (the start-up
screen that starts both ad networks and opens the garage) and content/scenes/ParkingLevelMenu.json
(the parking chapters and their missions).

Run it after changing a layout:

    tools/make_menu_scenes.py [--out DIR]

The interface helpers and the palette are those of the gameplay scene (tools/make_game_scene.py).
These canvases match the screen's height, so a 4:3 screen leaves 1440 of the 2340 reference units
of width: everything here is laid out within 1440 units, centred or anchored to the sides.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_game_scene import (FILL, WHITE, PANEL, PANEL_SOLID, ACCENT, GREEN, RED, GOLD, MUTED,  # noqa: E402
                             rect, obj, image, text, label, button, call)
from generated import output_root, write_json  # noqa: E402

BACKDROP = [1.7, 1.7, 1.9, 1]   # topTint of the full-screen backdrop: lighter towards the top


def menu_canvas(order=0):
    """Matches the height of the 2340x1080 reference (the default scale mode)."""
    return {"type": "Canvas", "sortingOrder": order}


def backdrop():
    return obj("Background", rect(**FILL), [image(PANEL_SOLID, None, topTint=BACKDROP, raycast=False)])


# The start-up screen ------------------------------------------------------------------------------

def startup():
    ui = obj("Canvas", components=[menu_canvas()], children=[
        backdrop(),
        obj("Logo", rect((0.5, 0.5), (0, 290), (200, 200)), [image(ACCENT, "circle", raycast=False)], [
            obj("Wheel", rect((0.5, 0.5), (0, 0), (160, 160)), [image(WHITE, "wheel", raycast=False)]),
        ]),
        label("TitleText", "COUNTERSTEER", rect((0.5, 0.5), (0, 80), (1300, 170)), 130, WHITE, wrap=False),
        label("TaglineText", "DRIFT  \u2022  RACE  \u2022  PARK", rect((0.5, 0.5), (0, -40), (1100, 70)), 46, MUTED, wrap=False),
        obj("Spinner", rect((0.5, 0.5), (0, -190), (96, 96)), [
            image(ACCENT, "ring", raycast=False, imageType=1, fillMethod=4, fillAmount=0.3, thickness=12),
            {"type": "Rotate", "speed": 5, "direction": -1},
        ]),
        obj("ProgressBar", rect((0.5, 0.5), (0, -300), (900, 24)), [image(PANEL, "rounded", 12, raycast=False)], [
            obj("Fill", rect(**FILL), [image(ACCENT, "rounded", 12, raycast=False, imageType=1, fillMethod=0, fillAmount=0)]),
        ]),
        label("StatusText", "STARTING", rect((0.5, 0.5), (0, -370), (1100, 60)), 38, MUTED, wrap=False),
    ])
    services = obj("AdsInitializer", components=[
        {"type": "AdsInitializerScene", "handOverTimeout": 4.0,
         "progressBar": "@/Canvas/ProgressBar/Fill", "statusText": "@/Canvas/StatusText"},
        {"type": "PrimaryAdsInitializer"},
        {"type": "SecondaryAdsInitializer", "_androidGameId": "5100001", "_iOSGameId": "5100002", "_testMode": True},
    ])
    # The second network's ad components live in the start-up scene, ready for whoever shows them.
    second = obj("SecondaryAds", components=[
        {"type": "SecondaryAds"},
        {"type": "SecondaryRewardedAds"},
        {"type": "SecondaryBannerAds"},
    ])
    camera = obj("Main Camera", tag="MainCamera", components=[{"type": "Camera", "fieldOfView": 60}])
    return {"scene": "Startup", "objects": [services, second, camera, ui]}


# The parking missions ------------------------------------------------------------------------------

# Chapters of 15 missions. Every mission plays in the gameplay scene, which builds the parking level
# (level 6, stored by the garage before it opens this screen) and reads the mission number.
CHAPTERS = [(1, 15, "Game"), (16, 30, "Game")]
MISSION_COLUMNS = 5
CARD = PANEL_SOLID
CARD_TINT = [1.45, 1.45, 1.5, 1]


def padlock(name, pos, scale=1.0, active=True):
    """A padlock drawn from shapes: a ring for the shackle, with the body it goes into laid on it."""
    w, h = 84 * scale, 64 * scale
    return obj(name, rect((0.5, 0.5), pos, (w, h + 44 * scale)), children=[
        obj("Shackle", rect((0.5, 1), (0, 0), (56 * scale, 64 * scale), pivot=(0.5, 1)),
            [image(WHITE, "ring", thickness=9 * scale, raycast=False)], [
            obj("Body", rect((0.5, 0), (0, -44 * scale), (w, h), pivot=(0.5, 0)), [image(WHITE, "rounded", 12 * scale, raycast=False)], [
                obj("Hole", rect((0.5, 0.5), (0, 2 * scale), (14 * scale, 22 * scale)),
                    [image(PANEL_SOLID, "rounded", 7 * scale, raycast=False)]),
            ]),
        ]),
    ], active=active)


def chapter_card(number, first, last, scene, x):
    name = "ChapterButton_%d" % number
    locked_note = "FINISH MISSION %d" % (first - 1) if first > 1 else ""
    return obj(name, rect((0.5, 0.5), (x, -40), (600, 600)), [
        image(CARD, "rounded", 48, topTint=CARD_TINT),
        {"type": "Button", "onClick": []},
        {"type": "ChapterButton", "startLevel": first, "endLevel": last, "levelName": scene},
    ], [
        obj("Frame", rect(**FILL), [image(ACCENT, "rounded", 48, thickness=6, raycast=False)]),
        label("Text", "CHAPTER %d" % number, rect((0.5, 1), (0, -80), (540, 90)), 64, WHITE, wrap=False),
        label("RangeText", "MISSIONS %d \u2013 %d" % (first, last), rect((0.5, 1), (0, -175), (540, 60)), 40, MUTED, wrap=False),
        obj("Sign", rect((0.5, 0.5), (0, -45), (180, 180)), [image(ACCENT, "rounded", 32, raycast=False)], [
            label("Letter", "P", rect(**FILL), 135, WHITE),
        ]),
        obj("Stars", rect((0.5, 0), (0, 60), (290, 70), pivot=(0.5, 0)), children=[
            obj("Star", rect((0, 0.5), (0, 0), (64, 64), pivot=(0, 0.5)), [image(GOLD, "star", raycast=False)]),
            label("StarsText", "0 / %d" % (3 * (last - first + 1)), rect(stretch=((0, 0), (1, 1)), pos=(40, 0), size=(-80, 0)),
                  48, GOLD, 3, wrap=False),
        ]),
        obj("DisabledImage", rect(**FILL), [image([0, 0, 0, 0.72], "rounded", 48)], [
            padlock("Lock", (0, -20), 1.5),
            label("Text", locked_note, rect((0.5, 0), (0, 70), (540, 60), pivot=(0.5, 0)), 40, WHITE, wrap=False),
        ], active=first > 1),
    ])


def mission_button(i):
    """Mission button i (1..15) of the panel's grid; its label is set when a chapter opens."""
    col, row = (i - 1) % MISSION_COLUMNS, (i - 1) // MISSION_COLUMNS
    x, y = (col - (MISSION_COLUMNS - 1) / 2) * 236, 215 - row * 236
    stars = [obj(str(k), rect((0.5, 0.5), ((k - 2) * 52, 0), (48, 48)), [image([1, 1, 1, 0.22], "star", raycast=False)],
                 [obj("Image", rect(**FILL), [image(GOLD, "star", raycast=False)], active=False)])
             for k in (1, 2, 3)]
    return obj("LevelButton_%d" % i, rect((0.5, 0.5), (x, y), (200, 200)), [
        image(CARD, "rounded", 36, topTint=[1.8, 1.8, 1.9, 1]),
        {"type": "Button", "onClick": []},
        {"type": "LevelButton"},
    ], [
        obj("Frame", rect(**FILL), [image(ACCENT, "rounded", 36, thickness=5, raycast=False)]),
        label("Text", str(i), rect((0.5, 0.5), (0, 28), (190, 100)), 80, WHITE, wrap=False),
        obj("Stars", rect((0.5, 0.5), (0, -56), (170, 56)), children=stars),
        obj("LockedImage", rect(**FILL), [image([0, 0, 0, 0.45], "rounded", 36, raycast=False)], [
            padlock("Lock", (0, -52), 0.62),
        ], active=False),
    ])


def parking_level_menu():
    chapters = [chapter_card(n + 1, first, last, scene, (n - (len(CHAPTERS) - 1) / 2) * 660)
                for n, (first, last, scene) in enumerate(CHAPTERS)]
    chapter_panel = obj("ChapterPanel", rect(**FILL), children=[
        label("TitleText", "PARKING MISSIONS", rect((0.5, 1), (0, -95), (1100, 110)), 76, WHITE, wrap=False),
        button("CloseButton", "", rect((0, 1), (50, -40), (110, 110), pivot=(0, 1)), RED, [], icon="cross"),
    ] + chapters)
    level_panel = obj("LevelPanel", rect(**FILL), children=[
        obj("Dim", rect(**FILL), [image([0, 0, 0, 0.6], None)]),
        obj("Card", rect((0.5, 0.5), (0, 0), (1340, 1000)), [image(CARD, "rounded", 48, topTint=CARD_TINT)]),
        label("TitleText", "MISSIONS", rect((0.5, 0.5), (0, 420), (1000, 100)), 64, WHITE, wrap=False),
        button("CloseButton", "", rect((0.5, 0.5), (580, 420), (100, 100)), RED, [], icon="cross"),
        obj("LevelButtons", rect((0.5, 0.5), (0, -25), (1200, 700)),
            children=[mission_button(i) for i in range(1, 16)]),
    ], active=False)
    loading = obj("LoadingImage", rect(**FILL), [image(PANEL_SOLID, None, topTint=BACKDROP)], [
        obj("Spinner", rect((0.5, 0.5), (0, 60), (110, 110)), [
            image(ACCENT, "ring", raycast=False, imageType=1, fillMethod=4, fillAmount=0.3, thickness=14),
            {"type": "Rotate", "speed": 5, "direction": -1},
        ]),
        label("Text", "LOADING", rect((0.5, 0.5), (0, -70), (800, 80)), 54, WHITE, wrap=False),
    ], active=False)
    ui = obj("Canvas", components=[menu_canvas()], children=[backdrop(), chapter_panel, level_panel, loading])
    logic = [
        obj("LevelManager", components=[{"type": "LevelManager"}]),
        obj("SoundManager", components=[
            {"type": "AudioSource", "volume": 0.9, "ignorePause": True, "spatialBlend": 0},
            {"type": "SoundManager", "clickSound": "ButtonClick", "coinSound": "Coin",
             "countDownContinueSound": "CountdownBeep", "countDownEndSound": "CountdownGo",
             "levelCompletedSound": "LevelCompleted", "crashSound": "Crash"}]),
        obj("Main Camera", tag="MainCamera", components=[{"type": "Camera", "fieldOfView": 60}, {"type": "AudioListener"}]),
    ]
    return {"scene": "ParkingLevelMenu", "objects": logic + [ui]}


def main():
    root = output_root("Writes the start-up scene and the parking chapters' menu.")
    for scene in (startup(), parking_level_menu()):
        write_json(root, "content/scenes/%s.json" % scene["scene"], scene, __file__)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the menu scenes that sit around the garage: content/scenes/Startup.json (the start-up
screen that starts both ad networks and opens the garage) and content/scenes/ParkingLevelMenu.json
(the parking chapters and their missions).

Run it after changing a layout:

    tools/make_menu_scenes.py

The interface helpers and the palette are those of the gameplay scene (tools/make_game_scene.py).
These canvases match the screen's height, so a 4:3 screen leaves 1440 of the 2340 reference units
of width: everything here is laid out within 1440 units, centred or anchored to the sides.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_game_scene import (CONTENT, FILL, WHITE, PANEL, PANEL_SOLID, ACCENT, GREEN, RED, GOLD, MUTED,  # noqa: E402
                             rect, obj, image, text, label, button, call)

BACKDROP = [1.7, 1.7, 1.9, 1]   # topTint of the full-screen backdrop: lighter towards the top


def menu_canvas(order=0):
    """Matches the height of the 2340x1080 reference (the default scale mode)."""
    return {"type": "Canvas", "sortingOrder": order}


def backdrop():
    return obj("Background", rect(**FILL), [image(PANEL_SOLID, None, topTint=BACKDROP, raycast=False)], [
        # A broad stripe of the accent colour behind the title, as on the car liveries.
        obj("Stripe", rect(stretch=((0, 0.5), (1, 0.5)), pos=(0, 70), size=(0, 300)),
            [image([0.18, 0.49, 1.0, 0.10], None, raycast=False)]),
    ])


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


def write(scene):
    out = os.path.join(CONTENT, "scenes", scene["scene"] + ".json")
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(out))


def main():
    write(startup())


if __name__ == "__main__":
    sys.exit(main())

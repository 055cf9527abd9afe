#!/usr/bin/env python3
"""Writes content/scenes/Game.json, the gameplay scene, from the layout below, and the proving
ground (content/scenes/ProvingGround.json with its level template) for measuring cars.

The scene's interface is large and regular (panels, buttons with labels, windows with titles), so it
is kept here as code and written out as the JSON the game loads. Run it after changing the layout:

    tools/make_game_scene.py

(`--out DIR` writes the files under DIR instead; tools/check_generated.py uses it.)

Positions are canvas units of the 2340x1080 reference (a landscape phone), anchors as fractions of
the parent (0,0 bottom left), positive y up.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
sys.path.insert(0, HERE)

from generated import output_root, write_json  # noqa: E402

CARS = [
    # The garage's car list order (templates/cars/CarList.md): car index n is entry n.
    "templates/cars/Hatch.json",
    "templates/cars/DriftBox.json",
    "templates/cars/Estate.json",
    "templates/cars/Pickup.json",
    "templates/cars/Coupe.json",
    "templates/cars/Muscle.json",
    "templates/cars/Wedge.json",
]
LEVELS = [
    # Level number n is entry n - 1.
    "templates/levels/level%02d.json" % n for n in range(1, 12)
]

WHITE = "#FFFFFF"
PANEL = [0.03, 0.05, 0.10, 0.72]
PANEL_SOLID = "#141C2E"
# White text on ACCENT, GREEN and RED reads at 4.5:1 or better; text on GOLD is PANEL_SOLID.
ACCENT = "#1F62D6"
GREEN = "#14803F"
RED = "#C73A31"
GOLD = "#FFC83D"
MUTED = "#8EA2C8"
# Captions on the dashboard's translucent panels: light enough for 4.5:1 over a white sky.
DASH_MUTED = "#C5D0E6"
BOLD = "DejaVuSans-Bold"


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=None):
    if stretch is not None:
        amin, amax = stretch
        return {"anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot or (0.5, 0.5)),
                "anchoredPosition": list(pos), "sizeDelta": list(size)}
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot or anchor),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


FILL = dict(stretch=((0, 0), (1, 1)), size=(0, 0))


def canvas(order):
    """A canvas of the gameplay scene. All three expand (screenMatchMode 1): the whole 2340x1080
    reference fits on every screen, so on 16:9 and 4:3 the pedals, laid out for the reference
    width, keep apart, and the canvases share one set of units."""
    return {"type": "Canvas", "sortingOrder": order, "screenMatchMode": 1}


def obj(name, r=None, components=None, children=None, active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    if r is not None:
        o["rect"] = r
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def image(color, sprite="rounded", radius=None, raycast=True, **kw):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if radius is not None:
        c["cornerRadius"] = radius
    if not raycast:
        c["raycastTarget"] = False
    c.update(kw)
    return c


def text(t, size=40, color=WHITE, align=4, font=BOLD, shadow=True, **kw):
    c = {"type": "Text", "text": t, "fontSize": size, "font": font, "alignment": align, "color": color}
    if shadow:
        c["shadowColor"] = [0, 0, 0, 0.45]
    c.update(kw)
    return c


def label(name, t, r, size=40, color=WHITE, align=4, **kw):
    return obj(name, r, [text(t, size, color, align, **kw)])


def call(method, target="@/GameManager", **args):
    c = {"target": target, "method": method}
    c.update(args)
    return c


def ink_on(color):
    """The text colour that reads on a button colour: dark on gold, white on the rest."""
    return PANEL_SOLID if color == GOLD else WHITE


def button(name, caption, r, color=ACCENT, calls=(), size=48, radius=None, icon=None, active=True):
    h = r["sizeDelta"][1]
    children = []
    if icon:
        children.append(obj("Icon", rect((0.5, 0.5), (0, 0), (h * 0.5, h * 0.5)),
                            [image(ink_on(color), icon, raycast=False)]))
    if caption:
        children.append(label("Text", caption, rect(**FILL), size, ink_on(color), shadow=color != GOLD))
    comps = [image(color, "rounded", radius if radius is not None else h / 2, topTint=[1.25, 1.25, 1.2, 1]),
             {"type": "Button", "onClick": list(calls)}]
    return obj(name, r, comps, children, active=active)


def window(name, title, size, children, title_name="TitleText", active=False, pos=(0, 0)):
    """A card over a dimmed screen, centred or moved by `pos`. The window's controls are its direct
    children (the game finds them by name there); "Bg" is the card with the title."""
    dim = obj("Dim", rect(stretch=((0, 0), (1, 1)), size=(8000, 8000)), [image([0, 0, 0, 0.6], None)])
    card = obj("Bg", rect(**FILL), [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])],
               [label(title_name, title, rect((0.5, 1), (0, -70), (size[0] - 120, 100), pivot=(0.5, 0.5)), 64)])
    return obj(name, rect((0.5, 0.5), pos, size), children=[dim, card] + children, active=active)


def hud():
    """The driving interface: dashboard panels, lap-time rows, feedback and the wrong-way sign."""
    def panel(name, anchor, pos, size, kids):
        return obj(name, rect(anchor, pos, size), [image(PANEL, "rounded", size[1] / 2, raycast=False)], kids)

    dashboard = obj("Dashboard", rect(**FILL), [dashboard_scale()], children=[
        # The unit under the digits, each in a box of its own.
        panel("SpeedPanel", (0.5, 0), (0, 36), (380, 170), [
            label("SpeedText", "0", rect((0.5, 0.5), (0, 27), (340, 104)), 86),
            label("SpeedTypeText", "MPH", rect((0.5, 0), (0, 12), (300, 46), pivot=(0.5, 0)), 38, DASH_MUTED),
        ]),
        panel("LapsPanel", (0, 1), (40, -36), (330, 96), [
            label("Caption", "LAP", rect((0, 0.5), (30, 0), (90, 60), pivot=(0, 0.5)), 38, DASH_MUTED, 3),
            # The car writes "completed/total" here.
            label("LapsText", "0/1", rect((1, 0.5), (-30, 0), (172, 80), pivot=(1, 0.5)), 50, WHITE, 5),
        ]),
        # The race position, live: the place, then the time to the other car at the same point of
        # the course (+ ahead, - behind). Written by RaceStandings.
        panel("PositionPanel", (0, 1), (40, -150), (450, 96), [
            label("PlaceText", "1ST", rect((0, 0.5), (36, 0), (150, 80), pivot=(0, 0.5)), 56, GOLD, 3),
            label("GapText", "+0.0 s", rect((1, 0.5), (-36, 0), (230, 80), pivot=(1, 0.5)), 46, "#6BE36B", 5),
        ]),
        # A parking mission's number and goal, in place of the level number and the laps.
        panel("MissionPanel", (0, 1), (40, -36), (330, 96), [
            label("Caption", "MISSION", rect((0, 0.5), (30, 0), (190, 60), pivot=(0, 0.5)), 38, DASH_MUTED, 3, wrap=False),
            label("MissionText", "1", rect((1, 0.5), (-30, 0), (96, 80), pivot=(1, 0.5)), 50, WHITE, 5),
        ]),
        panel("GoalPanel", (0, 1), (40, -150), (1060, 80), [
            label("Text", "PARK IN THE GREEN BAY - TOUCH NOTHING", rect(stretch=((0, 0), (1, 1)), size=(-60, 0)), 36, WHITE),
        ]),
        # The time to the ghost of the best lap at the same point of the course (+ behind, - ahead),
        # under the race clock. Written by GhostRace; hidden without a ghost.
        panel("GhostPanel", (0.5, 1), (0, -142), (340, 80), [
            label("Caption", "GHOST", rect((0, 0.5), (28, 0), (130, 56), pivot=(0, 0.5)), 32, MUTED, 3),
            label("DeltaText", "+0.00", rect((1, 0.5), (-28, 0), (170, 70), pivot=(1, 0.5)), 44, "#6BE36B", 5),
        ]),
        panel("TimerPanel", (0.5, 1), (0, -36), (420, 96), [
            label("TimerText", "00:00.00", rect(**FILL), 54),
        ]),
        panel("MoneyPanel", (1, 1), (-40, -150), (360, 90), [
            obj("Coin", rect((0, 0.5), (14, 0), (56, 56), pivot=(0, 0.5)), [image(GREEN, "circle", raycast=False)],
                [label("Sign", "$", rect(**FILL), 38)]),
            label("MoneyText", "0", rect(stretch=((0, 0), (1, 1)), pos=(-20, 0), size=(-110, 0), pivot=(1, 0.5)),
                  46, "#6BE36B", 5),
        ]),
    ])
    # One row per lap time ("1" and "2", below the laps and position panels): the car writes the lap's time into
    # "Text" as it crosses the line.
    rows = []
    for i, anchor_y in enumerate([-260, -350], start=1):
        rows.append(obj(str(i), rect((0, 1), (40, anchor_y), (450, 80)), [image(PANEL, "rounded", 40, raycast=False)], [
            label("Caption", "LAP %d" % i, rect((0, 0.5), (30, 0), (170, 60), pivot=(0, 0.5)), 38, DASH_MUTED, 3),
            label("Text", "00:00.00", rect((1, 0.5), (-30, 0), (230, 60), pivot=(1, 0.5)), 42, WHITE, 5),
        ]))
    return obj("Canvas", components=[canvas(0)], children=[
        dashboard,
        obj("Placement", rect(**FILL), children=rows),
        # Room for two lines: a new best lap on the last lap is followed by the placement. Below the
        # wrong-way sign, on a dark plate that fits the lines (gold on a bright sky reads at 1.5:1).
        obj("FeedbackPlate", rect((0.5, 0.5), (0, 80), (1100, 230)), [image(PANEL, "rounded", 48, raycast=False)], active=False),
        obj("FeedbackText", rect((0.5, 0.5), (0, 80), (1200, 230)),
            [text("", 84, GOLD), {"type": "TextAnimation"}, {"type": "FeedbackPlate", "plate": "@/Canvas/FeedbackPlate"}]),
        obj("WrongDirSign", rect((0.5, 0.5), (0, 330), (640, 130)),
            [image([0.85, 0.12, 0.1, 0.92], "rounded", 65, raycast=False), {"type": "CueTint", "cue": "Warning", "role": "fill"}],
            [obj("Text", rect(**FILL), [text("WRONG WAY!", 64), {"type": "CueTint", "cue": "Warning", "role": "ink"}])], active=False),
    ])


def dashboard_scale():
    """DashboardScale: the panels grow with the player's setting, clear of the top bar, the driving
    controls and the centre-screen messages."""
    hud, game, vehicle = "@/Canvas/", "@/GameCanvas/", "@/VehicleCanvas/"
    panels = ["SpeedPanel", "MoneyPanel", "PositionPanel", "LapsPanel", "MissionPanel", "GoalPanel", "TimerPanel"]
    return {"type": "DashboardScale",
            "elements": [hud + "Dashboard/" + p for p in panels] + [hud + "Placement/1", hud + "Placement/2"],
            "raceOnly": [hud + "Dashboard/" + p for p in ("PositionPanel", "LapsPanel")] + [hud + "Placement/1", hud + "Placement/2"],
            "parkingOnly": [hud + "Dashboard/" + p for p in ("MissionPanel", "GoalPanel")],
            "keepClear": [hud + n for n in ("FeedbackText", "WrongDirSign")] +
                         [game + n for n in ("LevelTextBg", "SettingsButton", "RestartButton", "ShopButton", "BlinkButton", "Coins",
                                             "CountdownTextBg", "StartTextBg")] +
                         [vehicle + n for n in ("Accelerate", "Decelerate", "HandBrake", "LeftButton", "RightButton",
                                                "SteeringWheel", "CameraButton", "ControlChange")]}


def game_canvas():
    top = [
        # The level number on a pill of its own: bare white text is lost against a bright sky.
        obj("LevelTextBg", rect((0, 1), (380, -36), (230, 96), pivot=(0, 1)), [image(PANEL, "rounded", 48, raycast=False)]),
        label("LevelText", "L: 1", rect((0, 1), (400, -36), (200, 96), pivot=(0, 1)), 50, WHITE, 4),
        button("SettingsButton", "", rect((1, 1), (-40, -36), (96, 96), pivot=(1, 1)), PANEL,
               [call("GameManager.showPauseWindow")], icon="pause"),
        button("RestartButton", "\u21bb", rect((1, 1), (-150, -36), (96, 96), pivot=(1, 1)), PANEL,
               [call("GameManager.confirmRestartLevel")], size=56),
        button("ShopButton", "", rect((1, 1), (-260, -36), (96, 96), pivot=(1, 1)), PANEL,
               [call("Game.showShopWindow", target="@/Game")], icon="star"),
        blink_button(),
        obj("Coins", rect((1, 1), (-400, -36), (280, 96), pivot=(1, 1)), [image(PANEL, "rounded", 48, raycast=False)], [
            obj("Coin", rect((0, 0.5), (14, 0), (64, 64), pivot=(0, 0.5)), [image(GOLD, "circle", raycast=False)],
                [obj("Rim", rect((0.5, 0.5), (0, 0), (44, 44)), [image("#D89A10", "ring", thickness=5, raycast=False)])]),
            label("Text", "0", rect(stretch=((0, 0), (1, 1)), pos=(-24, 0), size=(-110, 0), pivot=(1, 0.5)), 48, WHITE, 5),
        ]),
        obj("CountdownTextBg", rect((0.5, 0.5), (0, 230), (340, 340)), [image([0, 0, 0, 0.55], "circle", raycast=False)],
            # The digits at full size; "GO!" is wider than the circle at that size and shrinks to fit,
            # on one line, inside the square the circle holds clear of its rim.
            [label("CountdownText", "3", rect((0.5, 0.5), (0, 0), (280, 280)), 200, wrap=False, bestFit=True, minSize=100, maxSize=200)],
            active=False),
        obj("StartTextBg", rect((0.5, 0), (0, 760), (900, 130)), [image([0, 0, 0, 0.55], "rounded", 65, raycast=False)],
            [label("Text", "TAP TO START", rect(**FILL), 70)]),
    ]

    shop = shop_window()

    pause = window("PauseWindow", "PAUSED", (1100, 900), [
        button("ResumeButton", "RESUME", rect((0.5, 1), (0, -190), (760, 130)), GREEN, [call("GameManager.closePauseWindow")], 56),
        button("SettingsButton", "SETTINGS", rect((0.5, 1), (0, -350), (760, 130)), ACCENT, [call("GameManager.showSettingsWindow")], 56),
        button("RestartButton", "RESTART", rect((0.5, 1), (0, -510), (760, 130)), ACCENT, [call("GameManager.restartLevel")], 56),
        button("MainMenuButton", "MAIN MENU", rect((0.5, 1), (0, -670), (760, 130)), RED, [call("GameManager.loadMainMenu")], 56),
    ])

    # Below the strip a banner ad takes at the top of the screen (120 high), so it never hides the title.
    level_end = window("LevelEndWindow", "LEVEL COMPLETED", (1500, 900), pos=(0, -60), children=[
        # After a race: the place and the gap to the winner (RaceStandings' numbers).
        obj("ResultText", rect((0.5, 1), (0, -140), (1300, 70)), [text("", 46, GOLD)], active=False),
        # After a parking mission: the stars it earned.
        obj("Stars", rect((0.5, 1), (0, -122), (340, 88)), active=False, children=[
            obj(str(i + 1), rect((0.5, 0.5), ((i - 1) * 112, 0), (84, 84)), [image(GOLD, "star", raycast=False)]) for i in range(3)]),
        label("EarnedLabel", "EARNED", rect((0.5, 1), (0, -222), (900, 50)), 40, MUTED),
        obj("Coins", rect((0.5, 1), (0, -275), (900, 140)), [image([0, 0, 0, 0.3], "rounded", 70, raycast=False)], [
            obj("Coin", rect((0, 0.5), (30, 0), (80, 80), pivot=(0, 0.5)), [image(GREEN, "circle", raycast=False)],
                [label("Sign", "$", rect(**FILL), 52)]),
            label("Text", "", rect(stretch=((0, 0), (1, 1)), pos=(-30, 0), size=(-140, 0), pivot=(1, 0.5)), 60, "#6BE36B", 5),
            button("RewardedButton", "", rect((1, 0.5), (90, 0), (120, 120), pivot=(1, 0.5)), GOLD,
                   [call("GameManager.OnRewardedButtonClicked")], icon="play", active=False),
        ]),
        button("RewardButton", "x2  WATCH VIDEO", rect((0.5, 1), (0, -440), (900, 120)), GOLD,
               [call("GameManager.watchAdForReward")], 50, icon=None),
        # The way on, one row: again on the left, the menu in the middle, the next on the right.
        # "RestartButton" stands in for RETRY in a build without the menu.
        button("RetryButton", "RETRY", rect((0.5, 0), (-480, 60), (420, 140), pivot=(0.5, 0)), ACCENT,
               [call("GameManager.restartLevel")], 56, active=False),
        button("RestartButton", "RETRY", rect((0.5, 0), (-480, 60), (420, 140), pivot=(0.5, 0)), ACCENT,
               [call("GameManager.restartLevel")], 56),
        button("MainMenuButton", "MENU", rect((0.5, 0), (0, 60), (420, 140), pivot=(0.5, 0)), ACCENT,
               [call("GameManager.loadMainMenu")], 56),
        button("NextLevelButton", "NEXT", rect((0.5, 0), (480, 60), (420, 140), pivot=(0.5, 0)), GREEN,
               [call("GameManager.playNextParkingLevel")], 56),
        button("NextTrackButton", "NEXT TRACK", rect((0.5, 0), (480, 60), (420, 140), pivot=(0.5, 0)), GREEN,
               [call("GameManager.playNextTrack")], 52, active=False),
        button("RateButton", "RATE US", rect((0, 1), (50, -50), (300, 90), pivot=(0, 1)), "#4A5876",
               [call("GameManager.rateGame")], 40),
        # Shown by LapChart once a lap has counted: between the video offer and the way on.
        button("LapChartButton", "LAP CHART", rect((0.5, 1), (0, -585), (420, 90)), "#4A5876",
               [call("LapChart.open", target="@/LapChart")], 40, active=False),
    ])

    def dialog(name, buttons):
        return obj(name, rect(**FILL), [image([0, 0, 0, 0.6], None)], [
            obj("Image", rect((0.5, 0.5), (0, 0), (1200, 620)), [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])],
                [label("Text", "", rect(stretch=((0, 0), (1, 1)), pos=(0, 90), size=(-140, -300)), 54, WHITE, 4, wrap=True)] + buttons)
        ], active=False)

    confirm = dialog("ConfirmationDialog", [
        button("YesButton", "YES", rect((0.5, 0), (230, 60), (400, 130), pivot=(0.5, 0)), GREEN, [], 56),
        button("NoButton", "NO", rect((0.5, 0), (-230, 60), (400, 130), pivot=(0.5, 0)), RED, [], 56),
    ])
    message = dialog("MessageDialog", [
        button("CloseButton", "OK", rect((0.5, 0), (0, 60), (440, 130), pivot=(0.5, 0)), ACCENT, [], 56),
    ])

    children = top + [shop, pause, level_end, lap_chart_window(), confirm, message]
    settings = os.path.join(CONTENT, "templates", "ui", "SettingsWindow.json")
    if os.path.exists(settings):
        children.append({"template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow", "active": False})
    return obj("GameCanvas", components=[canvas(10)], children=children)


# The lap chart over the level end window (LapChart finds its parts by these names). Wider than the
# level end card, so the course gets room: 2200 x 900 fits the 2340 x 1080 reference below the banner.
CHART_SIZE = (2200, 900)
CHART_PLOT = (250, 2140)   # left and right edge of the plots, from the card's left edge
CHART_SECTORS = 6
REFERENCE_BLUE = "#5FC8FF"
PLOT_BG = "#0A0F1C"


def lap_chart_window():
    w, h = CHART_SIZE
    x0, x1 = CHART_PLOT
    pw = x1 - x0
    speed_top, speed_h = 225, 400
    drift_top, drift_h = 650, 120
    ticks_top = 780
    column = (40, 190)   # the labels left of the plots: x and width

    def at(x, y, size):
        """A rect by its top-left corner, from the card's top-left corner (y down)."""
        return rect((0, 1), (x, -y), size, pivot=(0, 1))

    def legend(name, colour, y):
        return obj(name, at(1540, y, (620, 55)), children=[
            obj("Swatch", rect((0, 0.5), (0, 0), (56, 14), pivot=(0, 0.5)), [image(colour, None, raycast=False)]),
            label("Text", "", rect(stretch=((0, 0), (1, 1)), pos=(36, 0), size=(-72, 0)), 38, WHITE, 3, wrap=False)])

    def plot(name, top, height):
        return obj(name, at(x0, top, (pw, height)), [image(PLOT_BG, None, raycast=False), {"type": "Plot"}])

    def tick(i, n, anchor_axis):
        if anchor_axis == "y":
            return label(str(i), "", rect((1, i / n), (0, 0), (180, 50), pivot=(1, 0.5)), 38, WHITE, 5, wrap=False)
        pivot_x = 0 if i == 0 else 1 if i == n else 0.5
        align = 3 if i == 0 else 5 if i == n else 4
        return label(str(i), "", rect((i / n, 0.5), (0, 0), (300, 50), pivot=(pivot_x, 0.5)), 38, WHITE, align, wrap=False)

    return window("LapChartWindow", "LAP CHART", CHART_SIZE, pos=(0, -60), children=[
        button("BackButton", "BACK", at(40, 30, (260, 100)), ACCENT, [call("LapChart.close", target="@/LapChart")], 44),
        legend("LegendLast", GOLD, 30),
        legend("LegendReference", REFERENCE_BLUE, 90),
        # Each sector's time against the reference, over its stretch of the plots.
        obj("Sectors", at(x0, 155, (pw, 50)), children=[
            label(str(i + 1), "", rect(((i + 0.5) / CHART_SECTORS, 0.5), (0, 0), (pw / CHART_SECTORS - 10, 50), pivot=(0.5, 0.5)),
                  38, WHITE, 4, wrap=False) for i in range(CHART_SECTORS)]),
        # The unit heads the speed axis, clear of its top tick.
        label("SpeedUnit", "km/h", at(column[0], 148, (column[1], 50)), 38, MUTED, 5),
        plot("SpeedPlot", speed_top, speed_h),
        obj("SpeedTicks", at(column[0], speed_top, (column[1], speed_h)), children=[tick(i, 4, "y") for i in range(5)]),
        plot("DriftPlot", drift_top, drift_h),
        label("DriftLabel", "DRIFT", at(column[0], drift_top, (column[1], drift_h)), 38, MUTED, 5),
        obj("DistanceTicks", at(x0, ticks_top, (pw, 50)), children=[tick(i, 4, "x") for i in range(5)]),
    ])


# The in-level shop's items: what each costs in coins and what it puts on the player's car while
# selected (the car look names of src/level/CarItemLook.h, in the item's own colour). The index is
# the item's store key ("ItemOwned_" + index): never renumber a shipped item.
SHOP_ITEMS = [
    # index, caption, price, look, colour
    (0, "NEON", 50, "underglow", [0.15, 0.85, 1.0, 1]),
    (1, "TRAILS", 80, "trail", [1.0, 0.3, 0.85, 1]),
    (2, "WING", 120, "wing", [0.88, 0.28, 0.24, 1]),
    (3, "BEACONS", 160, "beacons", [1.0, 0.72, 0.2, 1]),
]
SHOP_SIZE = (1320, 960)   # fits 1440 x 1080 units with 60 to spare at every side
CARD_SIZE = (280, 500)
CARD_GAP = 30


def shape(name, sprite, color, pos, size, radius=None, kids=()):
    """A shape of an item's picture at `pos` (picture units, from its centre), with shapes laid on it."""
    return {"name": name, "sprite": sprite, "color": color, "pos": pos, "size": size, "radius": radius, "kids": list(kids)}


def shapes(nodes, origin=(0, 0)):
    """The shape objects, each placed relative to the one it is laid on. A shape that pokes out of
    another is drawn on it, not beside it, so the screen check sees no siblings covering each other."""
    out = []
    for n in nodes:
        rel = (n["pos"][0] - origin[0], n["pos"][1] - origin[1])
        out.append(obj(n["name"], rect((0.5, 0.5), rel, n["size"]), [image(n["color"], n["sprite"], n["radius"], raycast=False)],
                       shapes(n["kids"], n["pos"])))
    return out


def item_icon(look, color):
    """A side view of a car (nose to the right) wearing the item, drawn from the shape sprites."""
    glow = color[:3]
    dx = 36 if look == "trail" else 0
    on_body, on_cabin = [], []
    if look == "wing":
        on_body.append(shape("Strut", "rounded", PANEL_SOLID, (-74, 30), (12, 30), 4,
                             [shape("Wing", "rounded", color, (-74, 46), (60, 16), 6)]))
    elif look == "beacons":
        on_cabin.append(shape("Bar", "rounded", PANEL_SOLID, (-6, 60), (88, 16), 6,
                              [shape("LampL", "rounded", color, (-27, 64), (34, 16), 6),
                               shape("LampR", "rounded", color, (15, 64), (34, 16), 6)]))
    wheels = [shape("Wheel" + side, "circle", PANEL_SOLID, (dx + x, -38), (52, 52), None,
                    [shape("Hub" + side, "circle", MUTED, (dx + x, -38), (20, 20))]) for side, x in (("L", -58), ("R", 60))]
    cabin = shape("Cabin", "rounded", MUTED, (dx - 6, 30), (108, 48), 20,
                  [shape("Window", "rounded", PANEL_SOLID, (dx - 6, 30), (84, 30), 12)] + on_cabin)
    body = shape("Body", "rounded", MUTED, (dx, -10), (196, 56), 24, [cabin] + wheels + on_body)
    if look == "underglow":
        top = [shape("Halo", "rounded", glow + [0.35], (0, -58), (250, 52), 26,
                     [shape("Glow", "rounded", glow + [0.9], (0, -56), (214, 22), 11), body])]
    elif look == "trail":
        # Streaks of light left behind the tail, clear of the body.
        top = [shape("Streak", "rounded", glow + [0.9], (-100, 2), (64, 12), 6),
               shape("StreakLow", "rounded", glow + [0.55], (-104, -22), (54, 10), 5), body]
    else:
        top = [body]
    return obj("Icon", rect((0.5, 1), (0, -20), (250, 180), pivot=(0.5, 1)), children=shapes(top))


def shop_card(i, index, caption, price, look, color):
    """One item button. The shop finds "Price"/"Text", "OwnedImage" and "DisabledImage" by name and
    colours the button's own image (the card's rim) green for the item in use."""
    w, h = CARD_SIZE
    x = (i - (len(SHOP_ITEMS) - 1) / 2) * (w + CARD_GAP)
    pill = rect((0.5, 0), (0, 26), (230, 84), pivot=(0.5, 0))
    kids = [
        obj("Bg", rect(stretch=((0, 0), (1, 1)), size=(-12, -12)), [image(PANEL, "rounded", 32, raycast=False)]),
        item_icon(look, color),
        label("Name", caption, rect((0.5, 1), (0, -204), (250, 64), pivot=(0.5, 1)), 46),
        # Dims the item but leaves its look in view; the reason sits between the name and the price.
        obj("DisabledImage", rect(stretch=((0, 0), (1, 1)), size=(-12, -12)), [image([0, 0, 0, 0.5], "rounded", 32, raycast=False)], [
            label("Text", "NEED MORE\nCOINS", rect((0.5, 1), (0, -266), (256, 100), pivot=(0.5, 1)), 38, GOLD),
        ], active=False),
        obj("Price", pill, [image([0, 0, 0, 0.35], "rounded", 42, raycast=False)], [
            obj("Coin", rect((0, 0.5), (18, 0), (52, 52), pivot=(0, 0.5)), [image(GOLD, "circle", raycast=False)]),
            label("Text", str(price), rect(stretch=((0, 0), (1, 1)), pos=(-24, 0), size=(-110, 0), pivot=(1, 0.5)), 46, WHITE, 5),
        ]),
        obj("OwnedImage", pill, [image([0, 0, 0, 0.35], "rounded", 42, raycast=False)], [
            obj("Rim", rect(**FILL), [image(GREEN, "rounded", 42, raycast=False, thickness=4)]),
            # The shop writes "OWNED" or, on the item in use, "IN USE".
            label("Text", "OWNED", rect(**FILL), 40, GREEN),
        ], active=False),
    ]
    comps = [image(WHITE, "rounded", 38, thickness=6),
             {"type": "Button", "onClick": []},
             {"type": "ShopItem", "index": index, "price": price, "look": look, "lookColor": color}]
    return obj("Item%d" % (index + 1), rect((0.5, 1), (x, 0), CARD_SIZE, pivot=(0.5, 1)), comps, kids)


def shop_window():
    w, h = SHOP_SIZE
    row = len(SHOP_ITEMS) * CARD_SIZE[0] + (len(SHOP_ITEMS) - 1) * CARD_GAP
    assert row <= w - 80, "the shop's items need %d units, the window has %d" % (row, w - 80)
    return window("ShopWindow", "SHOP", SHOP_SIZE, [
        obj("Coins", rect((1, 1), (-50, -38), (260, 84), pivot=(1, 1)), [image([0, 0, 0, 0.35], "rounded", 42, raycast=False)], [
            obj("Coin", rect((0, 0.5), (12, 0), (56, 56), pivot=(0, 0.5)), [image(GOLD, "circle", raycast=False)]),
            label("Text", "0", rect(stretch=((0, 0), (1, 1)), pos=(-20, 0), size=(-100, 0), pivot=(1, 0.5)), 44, WHITE, 5),
        ]),
        obj("Items", rect((0.5, 1), (0, -150), (row, CARD_SIZE[1]), pivot=(0.5, 1)),
            children=[shop_card(i, *item) for i, item in enumerate(SHOP_ITEMS)]),
        label("Hint", "Tap an item to buy it, tap one you own to use it.",
              rect((0.5, 0), (0, 190), (w - 100, 56), pivot=(0.5, 0)), 38, MUTED),
        button("ResetButton", "RESET", rect((0, 0), (50, 50), (260, 110), pivot=(0, 0)), RED,
               [call("Game.confirmResetGame", target="@/Game")], 44),
        button("CloseButton", "CLOSE", rect((0.5, 0), (0, 50), (440, 120), pivot=(0.5, 0)), ACCENT,
               [call("Game.closeShopWindow", target="@/Game")], 52),
    ])


def blink_button():
    """The hazard lights, in the top bar between the level number and the timer. The game colours
    the button's own image, a ring here, green while the lights flash and white when they stop."""
    return obj("BlinkButton", rect((0, 1), (700, -36), (96, 96), pivot=(0, 1)), [
        image(WHITE, "circle", thickness=6),
        {"type": "Button", "onClick": [call("Game.blinkLights", target="@/Game")]},
    ], [
        obj("Bg", rect(stretch=((0, 0), (1, 1)), size=(-12, -12)), [image(PANEL, "circle", raycast=False)]),
        obj("Icon", rect((0.5, 0.5), (0, 3), (54, 48)), [image(RED, "triangle", raycast=False)]),
        obj("Inner", rect((0.5, 0.5), (0, 0), (24, 22)), [image(PANEL_SOLID, "triangle", raycast=False)]),
    ])


def vehicle_canvas():
    """The driving controls. Where the pedals stand depends on the control type: the control switch
    moves them at start (tilt: accelerator bottom right, brake and hand brake bottom left; buttons:
    all three on the right, the steering buttons bottom left). The positions written here are the
    tilt layout, the default type. Each control is a translucent backing (its touch area) with an
    accent rim, a white icon and a caption."""
    gas, brake, hand = [0.18, 0.82, 0.44], [0.95, 0.32, 0.27], [1.0, 0.68, 0.18]
    # Dark enough that the white captions read at 4.5:1 even over a white sky.
    backing = [0.02, 0.03, 0.07, 0.6]

    def control(name, anchor, pos, size, accent, icon, icon_size, caption, radius, icon_y=0, turn=0, active=True):
        kids = [obj("Rim", rect(**FILL), [image(accent + [0.85], "rounded", radius, raycast=False, thickness=6)]),
                obj("Icon", rect((0.5, 0.5), (0, icon_y), icon_size), [image([1, 1, 1, 0.9], icon, raycast=False)],
                    rotation=[0, 0, turn])]
        if caption:
            kids.append(label("Caption", caption, rect((0.5, 0), (0, 12), (size[0] - 16, 50), pivot=(0.5, 0)), 40, WHITE))
        return obj(name, rect(anchor, pos, size, pivot=(0.5, 0.5)),
                   [image(backing, "rounded", radius, topTint=[1.6, 1.6, 1.6, 1]), {"type": name}], kids, active=active)

    def steer(name, x, turn):
        return obj(name, rect((0, 0), (x, 250), (250, 250), pivot=(0.5, 0.5)),
                   [image(backing, "circle", topTint=[1.6, 1.6, 1.6, 1]), {"type": name}], [
                       obj("Rim", rect(**FILL), [image([1, 1, 1, 0.55], "circle", raycast=False, thickness=5)]),
                       obj("Icon", rect((0.5, 0.5), (8 if turn == 0 else -8, 0), (110, 110)),
                           [image([1, 1, 1, 0.9], "play", raycast=False)], rotation=[0, 0, turn]),
                   ], active=False)

    canvas_path = "@/VehicleCanvas/"
    return obj("VehicleCanvas", components=[canvas(5)], children=[
        control("Accelerate", (1, 0), (-230, 330), (240, 340), gas, "pedal", (210, 210), "GAS", 44, icon_y=22),
        control("Decelerate", (0, 0), (230, 300), (230, 240), brake, "brakepedal", (160, 160), "BRAKE", 40, icon_y=30),
        control("HandBrake", (0, 0), (230, 525), (200, 150), hand, "handbrake", (124, 124), None, 40),
        steer("LeftButton", 190, 180),
        steer("RightButton", 480, 0),
        obj("SteeringWheel", rect((0, 0), (330, 330), (440, 440), pivot=(0.5, 0.5)),
            [image([1, 1, 1, 0.75], "wheel"), {"type": "SteeringWheel"}], active=False),
        # The camera button, left of the control-type switch: the chase camera's next view.
        obj("CameraButton", rect((1, 1), (-850, -36), (96, 96), pivot=(1, 1)), [
            image([0.9, 0.95, 1.0, 0.92], "camera", topTint=[1.25, 1.25, 1.2, 1]),
            {"type": "Button", "onClick": [call("Game.nextCamera", target="@/Game")]},
        ]),
        # The control-type switch sits in the top bar, left of the coins: tilt or buttons.
        obj("ControlChange", rect((1, 1), (-730, -36), (96, 96), pivot=(1, 1)), [
            image([0.9, 0.95, 1.0, 0.92], "tilt", topTint=[1.25, 1.25, 1.2, 1]),
            {"type": "Button", "onClick": [call("ControlChange.Pressed", target=canvas_path + "ControlChange")]},
            {"type": "ControlChange", "Options": ["tilt", "steerbuttons"],
             "PositionAcceleration": canvas_path + "Accelerate", "PositionDeceleration": canvas_path + "Decelerate",
             "PositionHandbrake": canvas_path + "HandBrake", "LeftButton": canvas_path + "LeftButton",
             "RightButton": canvas_path + "RightButton", "SteeringWheel": canvas_path + "SteeringWheel"},
            {"type": "TouchControlsLayout"},
        ]),
    ])


def world():
    return [
        obj("Main Camera", tag="MainCamera", position=[0, 3, -8], rotation=[10, 0, 0], components=[
            {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 600},  # near: the in-car view
            {"type": "PostProcessing", "bloomThreshold": 0.75, "bloomIntensity": 0.8, "exposure": 1.25},
            {"type": "AudioListener"},
            {"type": "HelicopterCamera"},
            {"type": "PerfectMouseLook"},
            {"type": "CameraEffectScript", "rainParticle": "@/Main Camera/Rain"},
        ], children=[
            # Rain streaks falling round the camera: born in a wide ball ahead of and above it, drawn
            # as streaks along their fall. Shown only in a level with rain.
            obj("Rain", position=[0, 7, 9], active=False, components=[
                {"type": "ParticleSystem", "rateOverTime": 1400, "maxParticles": 1800, "startLifetime": 1.0,
                 "startSpeed": 14, "startSize": 0.018, "startColor": [0.78, 0.84, 0.95, 0.5], "sizeOverLifetime": 1,
                 "fadeIn": 0.1, "gravityModifier": 0.4, "direction": [0.05, -1, -0.1], "coneAngle": 4,
                 "shapeRadius": 13, "randomness": 0.25, "angularSpeed": 0, "velocityStretch": 0.045,
                 "material": {"name": "Rain", "shader": "Particle", "_MainTex": "rain"}}]),
        ]),
        obj("Sun", rotation=[42, 130, 0], components=[
            {"type": "Light", "color": [1.0, 0.95, 0.86], "intensity": 1.15, "shadowStrength": 0.8}]),
        obj("Sky", components=[{"type": "Sky", "zenithColor": [0.2, 0.42, 0.82], "horizonColor": [0.74, 0.84, 0.95],
                                "groundColor": [0.32, 0.31, 0.29], "fogStart": 120, "fogEnd": 560}]),
        obj("Reflection Probe", position=[0, 2, 0], components=[{"type": "ReflectionProbe", "resolution": 256}]),
    ]


# What stands along the top edge of the screen, moved down while a banner ad shows there.
TOP_EDGE = ["@/GameCanvas/" + n for n in ("LevelTextBg", "LevelText", "SettingsButton", "RestartButton", "ShopButton",
                                          "BlinkButton", "Coins")] + \
           ["@/VehicleCanvas/CameraButton", "@/VehicleCanvas/ControlChange"] + \
           ["@/Canvas/Dashboard/" + n for n in ("LapsPanel", "TimerPanel", "MoneyPanel", "PositionPanel", "MissionPanel",
                                                "GoalPanel", "GhostPanel")] + \
           ["@/Canvas/Placement", "@/Canvas/WrongDirSign"]


def track_order():
    """The garage's track list (levels in its order, the experience each needs, which are parking),
    so the level end card's NEXT TRACK offers what the garage would."""
    from make_garage_scene import TRACKS  # the garage's generator imports this one: import late
    return ([t[0] for t in TRACKS], [t[3] for t in TRACKS], [t[0] for t in TRACKS if t[4] == "parking"])


def logic():
    levels, xp, parking = track_order()
    return [
        obj("GameManager", components=[{"type": "GameManager", "canvas": "@/GameCanvas",
                                        "trackLevels": levels, "trackRequiredXP": xp, "parkingLevels": parking,
                                        "androidStoreLink": "https://play.example.com/store/apps/details?id=com.countersteer.game",
                                        "appleStoreLink": "https://apps.example.com/app/countersteer",
                                        "shareLink": "https://countersteer.example.com/"}]),
        obj("Game", components=[{"type": "Game",
                                 "Cars": [{"template": c} for c in CARS],
                                 "levelTemplates": [{"template": l} for l in LEVELS],
                                 "vehicleCanvas": "@/VehicleCanvas"}]),
        obj("SoundManager", components=[
            {"type": "AudioSource", "volume": 0.9, "ignorePause": True, "spatialBlend": 0},
            {"type": "SoundManager", "clickSound": "ButtonClick", "coinSound": "Coin",
             "countDownContinueSound": "CountdownBeep", "countDownEndSound": "CountdownGo",
             "levelCompletedSound": "LevelCompleted", "crashSound": "Crash"}]),
        obj("PrimaryAds", components=[{"type": "PrimaryAds"}]),
        # The sharing hook the level end window's share button hands the store link to.
        obj("FacebookManager", components=[{"type": "FacebookManager"}]),
        obj("Timer", components=[{"type": "Timer", "text": "@/Canvas/Dashboard/TimerPanel/TimerText"}]),
        obj("RaceStandings", components=[{"type": "RaceStandings", "panel": "@/Canvas/Dashboard/PositionPanel",
                                          "placeLabel": "@/Canvas/Dashboard/PositionPanel/PlaceText",
                                          "gapLabel": "@/Canvas/Dashboard/PositionPanel/GapText"}]),
        obj("GhostRace", components=[{"type": "GhostRace", "panel": "@/Canvas/Dashboard/GhostPanel",
                                      "deltaLabel": "@/Canvas/Dashboard/GhostPanel/DeltaText"}]),
        obj("LapChart", components=[{"type": "LapChart", "window": "@/GameCanvas/LapChartWindow",
                                     "button": "@/GameCanvas/LevelEndWindow/LapChartButton"}]),
        obj("BannerClearance", components=[{"type": "BannerClearance", "targets": TOP_EDGE}]),
    ]


# The proving ground: a gameplay scene (the same logic, world and interface as "Game") whose only
# level is a facility for measuring cars. The drive-figures runner and the line-following tests find
# its parts by these names; the runner reads the circle's radius from its dashes.
PROVING_GROUND = "templates/levels/ProvingGround.json"
PAD_SIZE = 240            # m, each side of the paved drift pad (the lot the straight leaves)
STRAIGHT_END = 2700       # m, z of the straight's far end; the pad is centred on z = 0
CIRCLE_RADIUS = 40        # m, the painted constant-radius circle in the middle of the pad
CIRCLE_DASHES = 48


def proving_ground(root):
    """Writes the proving ground's level template and its scene, "ProvingGround".

    The facility is one generated track, so the cars drive on the same road surface, collider and
    route markers as on the race tracks: an open road whose line starts inside a paved lot (the drift
    pad, walled round) and runs straight for about 2.6 km. A circle of painted dashes on the pad marks
    the constant-radius test. It is a free ride: no opponent, no countdown."""
    start = -(PAD_SIZE / 2 - 20)
    half = PAD_SIZE / 2
    dashes = []
    for i in range(CIRCLE_DASHES):
        a = 2 * math.pi * i / CIRCLE_DASHES
        x, z = CIRCLE_RADIUS * math.sin(a), CIRCLE_RADIUS * math.cos(a)
        # Each dash lies along the circle: its long side (z) turned to the tangent.
        dashes.append(obj(str(i + 1), position=[round(x, 3), 0.02, round(z, 3)], rotation=[0, round(math.degrees(a) + 90, 3), 0],
                          components=[{"type": "MeshRenderer", "castShadows": False,
                                       "mesh": {"primitive": "box", "size": [0.35, 0.01, 2.4]},
                                       "materials": [{"name": "CircleLine", "shader": "Lit", "_Color": [0.95, 0.85, 0.15], "_Glossiness": 0.3}]}]))
    level = {"object": obj("ProvingGround", components=[
        {"type": "Level", "levelName": "Proving Ground", "lapCount": 1, "levelXP": 0, "freeRide": True},
        {"type": "TrackBuilder",
         "points": [[0, 0, start], [0, 0, STRAIGHT_END]],
         "closed": False,
         "width": 16,
         "runoff": 6,
         "barrierHeight": 1.2,
         "kerbs": False,
         "surface": "asphalt",
         "ground": "dry",
         "lotSize": [PAD_SIZE, PAD_SIZE],
         "lotCenter": [0, 0, 0],
         "trees": 200,
         "grandstand": False,
         "seed": 7}], children=[
        # Where the straight's measurements start: on the pad, facing down the straight.
        obj("StraightStart", position=[0, 0, start + 10]),
        obj("Circle", children=dashes),
        obj("DriftPad", position=[0, 0, 0]),
    ])}
    scene = {"scene": "ProvingGround",
             "objects": [proving_ground_logic(o) for o in logic()] + settings_manager() + with_effects(world()) +
                        [hud(), vehicle_canvas(), game_canvas()]}
    for rel, data in ((PROVING_GROUND, level), ("scenes/ProvingGround.json", scene)):
        write_json(root, "content/" + rel, data, __file__)
    assert half > CIRCLE_RADIUS + 20, "the circle needs room on the pad"


def proving_ground_logic(o):
    """The gameplay logic of "Game" with the proving ground as its only level."""
    if o.get("name") != "Game":
        return o
    o = json.loads(json.dumps(o))
    o["components"][0]["levelTemplates"] = [{"template": PROVING_GROUND}]
    return o


def settings_window():
    """The settings window, shared by the gameplay scene and the garage (templates/ui/SettingsWindow.json).
    The settings manager finds its controls by these names. Every text is at least 38 units (13 px
    on an 800x480 phone, where the whole 2340-unit reference is squeezed into 800 pixels)."""
    tile_w, tile_h, gap = 392, 270, 20
    hint_y = -100

    def hint(t):
        return label("Hint", t, rect((0.5, 0.5), (0, hint_y), (tile_w - 16, 46)), 38, MUTED, font="DejaVuSans", shadow=False)

    def tile(name, x, kids, kind="Button"):
        comps = [image("#22304D", "rounded", 36, topTint=[1.3, 1.3, 1.35, 1])]
        comps.append({"type": "Button"} if kind == "Button" else {"type": "Toggle", "graphic": "@./Checkmark", "isOn": True})
        return obj(name, rect((0.5, 0.5), (x, -80), (tile_w, tile_h)), comps, kids)

    def check(name, x, caption):
        return tile(name, x, [
            obj("Box", rect((0.5, 0.5), (0, 22), (120, 120)), [image(MUTED, "rounded", 24, thickness=6, raycast=False)]),
            obj("Checkmark", rect((0.5, 0.5), (0, 22), (84, 84)), [image("#3DDC84", "check", raycast=False)]),
            hint(caption),
        ], kind="Toggle")

    xs = [(i - 2) * (tile_w + gap) for i in range(5)]
    captions = ["STEERING", "SPEED UNIT", "SENSITIVITY", "SOUND", "VIBRATION"]
    names = ["ControlsLabel", "SpeedTypeLabel", "SensitivityLabel", "SoundLabel", "VibrationLabel"]
    heading = lambda name, t: label(name, t, rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False)
    gameplay = obj("Gameplay", rect((0.5, 0.5), (0, -130), (2040, 440)), children=[
        obj("Label", rect(stretch=((0, 1), (1, 1)), pos=(0, 0), size=(0, 56), pivot=(0.5, 1)),
            [text("GAMEPLAY", 42, MUTED, 3, shadow=False)]),
    ] + [label(n, c, rect((0.5, 0.5), (x, 105), (tile_w, 50)), 38, WHITE, shadow=False) for n, c, x in zip(names, captions, xs)] + [
        tile("ControlsButton", xs[0], [
            obj("TiltImage", rect(**FILL), children=[
                obj("Phone", rect((0.5, 0.5), (0, 40), (70, 116)), [image(WHITE, "rounded", 14, raycast=False)]),
                obj("Screen", rect((0.5, 0.5), (0, 40), (42, 74)), [image(ACCENT, "rounded", 6, raycast=False)]),
                label("Text", "TILT", rect((0.5, 0.5), (0, -46), (tile_w - 16, 50)), 40),
            ]),
            obj("ButtonImage", rect(**FILL), active=False, children=[
                obj("Left", rect((0.5, 0.5), (-52, 40), (84, 84)), [image(ACCENT, "circle", raycast=False)],
                    [obj("Arrow", rect((0.5, 0.5), (-4, 0), (44, 44)), [image(WHITE, "play", raycast=False)], rotation=[0, 0, 180])]),
                obj("Right", rect((0.5, 0.5), (52, 40), (84, 84)), [image(ACCENT, "circle", raycast=False)],
                    [obj("Arrow", rect((0.5, 0.5), (4, 0), (44, 44)), [image(WHITE, "play", raycast=False)])]),
                label("Text", "BUTTONS", rect((0.5, 0.5), (0, -46), (tile_w - 16, 50)), 40),
            ]),
            hint("TAP TO CHANGE"),
        ]),
        tile("SpeedTypeButton", xs[1], [label("Text", "MPH", rect((0.5, 0.5), (0, 22), (tile_w - 16, 110)), 72), hint("TAP TO CHANGE")]),
        tile("SensitivityButton", xs[2], [label("Text", "3", rect((0.5, 0.5), (0, 22), (tile_w - 16, 120)), 84),
                                         hint("1 SOFT - 5 SHARP")]),
        check("SoundToggle", xs[3], "TAP TO SWITCH"),
        check("VibrationToggle", xs[4], "TAP TO SWITCH"),
    ])
    quality = obj("Quality", rect((0.5, 0.5), (0, 230), (2040, 210)), children=[
        obj("Label", rect(stretch=((0, 1), (1, 1)), pos=(0, 0), size=(0, 56), pivot=(0.5, 1)),
            [text("GRAPHICS QUALITY", 42, MUTED, 3, shadow=False)]),
    ] + [
        # The settings manager colours these at run time: the current step green, the others blue.
        obj(n, rect((0.5, 0.5), ((i - 1.5) * 510, -45), (480, 120)),
            [image([0, 0.74509805, 1, 1], "rounded", 60, topTint=[1.3, 1.3, 1.35, 1]), {"type": "Button"}],
            [label("Text", t, rect(**FILL), 46, "#06121F", shadow=False),
             # Shown on the chosen step only: a frame round it and a tick before its name.
             obj("Chosen", rect(**FILL), active=False, children=[
                 obj("Frame", rect(stretch=((0, 0), (1, 1)), size=(-10, -10)),
                     [image("#06121F", "rounded", 55, raycast=False, thickness=6)]),
                 obj("Tick", rect((0, 0.5), (62, 0), (56, 56)), [image("#06121F", "check", raycast=False)])])])
        for i, (n, t) in enumerate([("LowButton", "LOW"), ("MediumButton", "MEDIUM"), ("HighButton", "HIGH"), ("UltraButton", "ULTRA")])
    ])
    panel = obj("Panel", rect((0.5, 0.5), (0, 0), (2140, 990)),
                [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])], [
                    obj("Border", rect(**FILL), [image([0.0, 0.745, 1.0, 0.35], "rounded", 48, raycast=False, thickness=3)]),
                    obj("Divider", rect((0.5, 0.5), (0, -362), (2040, 3)), [image([0.56, 0.64, 0.78, 0.25], None, raycast=False)]),
                ])
    # Pages: the first is the content above, left where it is; the others are built by their own
    # functions below, each filling PAGE_AREA. The tabs sit on the title row.
    pages = [("GENERAL", ["Quality", "Gameplay", "GhostsToggle"])] + [(title, [page["name"]]) for title, page in extra_pages()]
    tab_w, tab_gap = 250, 14
    tab_x0 = 230 - (len(pages) - 1) * (tab_w + tab_gap) / 2
    tabs = obj("Tabs", rect((0.5, 0.5), (0, 420), (0, 0)), children=[
        obj("Tab" + title.capitalize(), rect((0.5, 0.5), (tab_x0 + i * (tab_w + tab_gap), 0), (tab_w, 86)),
            [image("#4A5876", "rounded", 43, topTint=[1.25, 1.25, 1.2, 1]), {"type": "Button"}],
            [label("Text", title, rect(**FILL), 38, shadow=False),
             obj("Underline", rect((0.5, 0), (0, 10), (tab_w - 70, 8)), [image(WHITE, "rounded", 4, raycast=False)], active=False)])
        for i, (title, _) in enumerate(pages)])
    window = obj("SettingsWindow", rect(**FILL), [image([0.0, 0.0, 0.02, 0.62], None),
                                                  {"type": "SettingsPages", "pages": [
                                                      {"title": title, "tab": "@./Tabs/Tab" + title.capitalize(),
                                                       "objects": ["@./" + n for n in names]} for title, names in pages]}], [
        panel,
        label("TitleText", "SETTINGS", rect((0.5, 0.5), (-760, 420), (480, 100)), 64),
        tabs,
        obj("CloseButton", rect((0.5, 0.5), (985, 410), (110, 110)),
            [image(RED, "circle", topTint=[1.35, 1.35, 1.35, 1]), {"type": "Button"}],
            [obj("Icon", rect((0.5, 0.5), (0, 0), (52, 52)), [image(WHITE, "cross", raycast=False)])]),
        quality,
        gameplay,
    ] + [page for _, page in extra_pages()] + [
        obj("RateButton", rect((0.5, 0.5), (-270, -430), (500, 100)), [image(GOLD, "rounded", 50), {"type": "Button"}], [
            obj("Icon", rect((0.5, 0.5), (-180, 0), (56, 56)), [image(PANEL_SOLID, "star", raycast=False)]),
            label("Text", "RATE US", rect((0.5, 0.5), (30, 0), (360, 80)), 42, PANEL_SOLID, shadow=False),
        ]),
        obj("PrivacyButton", rect((0.5, 0.5), (270, -430), (500, 100)), [image("#4A5876", "rounded", 50), {"type": "Button"}],
            [label("Text", "PRIVACY POLICY", rect(**FILL), 40)]),
        # Racing the ghost of the best lap ("GhostsOn"), switched at once rather than on closing.
        obj("GhostsToggle", rect((0.5, 0.5), (-800, -430), (420, 100)),
            [image("#22304D", "rounded", 50), {"type": "Toggle", "graphic": "@./Checkmark", "isOn": True}], [
                obj("Box", rect((0, 0.5), (24, 0), (64, 64), pivot=(0, 0.5)), [image(MUTED, "rounded", 14, thickness=5, raycast=False)]),
                obj("Checkmark", rect((0, 0.5), (34, 0), (44, 44), pivot=(0, 0.5)), [image("#3DDC84", "check", raycast=False)]),
                label("Text", "GHOST CAR", rect((0, 0.5), (110, 0), (290, 70), pivot=(0, 0.5)), 40, WHITE, 3, shadow=False),
            ]),
        touch_editor(),
    ])
    return {"object": window}


# The area every settings page but the first fills: under the title row, above the bottom buttons.
PAGE_AREA = rect((0.5, 0.5), (0, -10), (2040, 690))


def page(name, children):
    return obj(name, PAGE_AREA, children=children, active=False)


# The driving actions of the CONTROLS page: the ControlSettings action name (the row's object) and its caption.
CONTROL_ACTIONS = [("Accelerate", "ACCELERATE"), ("Brake", "BRAKE"), ("Left", "STEER LEFT"), ("Right", "STEER RIGHT"),
                   ("HandBrake", "HAND BRAKE"), ("Camera", "CAMERA"), ("Pause", "PAUSE")]


def controls_page():
    """Keys, pad buttons, tilt and stick: how the car is driven. The ControlsPage component finds
    its rows by these names and fills the cells' texts from the stored settings."""
    cell_color, row_h, pitch, top = "#22304D", 66, 78, 225

    def cell(name, x, w, caption="", color=cell_color):
        return obj(name, rect((0.5, 0.5), (x, 0), (w, row_h)), [image(color, "rounded", 22), {"type": "Button"}],
                   [label("Text", caption, rect(**FILL), 38, shadow=False)])

    def caption(name, t, x, w, y=0, color=WHITE):
        return label(name, t, rect((0.5, 0.5), (x, y), (w, 50)), 38, color, 3, shadow=False)

    def row(name, y, kids):
        return obj(name, rect((0.5, 0.5), (0, y), (0, 0)), children=kids)

    # Left: one row per action, its key and its pad button (x -1020..150).
    bindings = obj("Bindings", rect((0.5, 0.5), (0, 0), (0, 0)), children=[
        caption("ActionHeading", "ACTION", -860, 320, 300, MUTED),
        label("KeyHeading", "KEY", rect((0.5, 0.5), (-470, 300), (400, 50)), 38, MUTED, shadow=False),
        label("PadHeading", "GAME PAD", rect((0.5, 0.5), (-50, 300), (400, 50)), 38, MUTED, shadow=False),
    ] + [row(n, top - i * pitch, [caption("Label", c, -860, 320), cell("Key", -470, 400), cell("Pad", -50, 400)])
         for i, (n, c) in enumerate(CONTROL_ACTIONS)])

    # Right: tilt and stick tuning (x 190..1020), then RESET.
    def stepper(name, t, y):
        return row(name, y, [caption("Label", t, 350, 320), cell("Less", 585, 90, "-"),
                             label("Value", "", rect((0.5, 0.5), (720, 0), (160, 50)), 38, shadow=False),
                             cell("More", 855, 90, "+")])
    tuning = obj("Tuning", rect((0.5, 0.5), (0, 0), (0, 0)), children=[
        caption("TiltHeading", "TILT STEERING", 440, 500, 300, MUTED),
        stepper("TiltDeadZone", "DEAD ZONE", top),
        stepper("TiltCurve", "CURVE", top - pitch),
        row("TiltCentre", top - 2 * pitch, [caption("Label", "CENTRE", 350, 320),
                                             label("Value", "", rect((0.5, 0.5), (620, 0), (160, 50)), 38, shadow=False),
                                             cell("Recentre", 865, 300, "RE-CENTRE", ACCENT)]),
        caption("StickHeading", "GAME PAD STICK", 440, 500, top - 3 * pitch, MUTED),
        stepper("PadDeadZone", "DEAD ZONE", top - 4 * pitch),
    ])
    reset = obj("ResetButton", rect((0.5, 0.5), (720, top - 6 * pitch), (420, row_h)),
                [image(RED, "rounded", 33), {"type": "Button"}], [label("Text", "RESET", rect(**FILL), 40, shadow=False)])
    message = label("Message", "TAP A KEY OR BUTTON TO CHANGE IT", rect((0.5, 0.5), (0, -318), (2000, 46)), 38, GOLD,
                    font="DejaVuSans", shadow=False)
    o = page("ControlsPage", [bindings, tuning, reset, message])
    o["components"] = [{"type": "ControlsPage"}]
    return o


# The touch controls as the layout editor and the TOUCH page draw them (src/settings/TouchLayout.h):
# name, shipped size in canvas units, accent, icon, icon size, icon turn, caption, sprite of the backing.
TOUCH_CONTROLS = [
    ("GAS", (240, 340), [0.18, 0.82, 0.44], "pedal", (210, 210), 0, "GAS", "rounded"),
    ("BRAKE", (230, 240), [0.95, 0.32, 0.27], "brakepedal", (160, 160), 0, "BRAKE", "rounded"),
    ("HANDBRAKE", (200, 150), [1.0, 0.68, 0.18], "handbrake", (124, 124), 0, None, "rounded"),
    ("LEFT", (250, 250), [1, 1, 1], "play", (110, 110), 180, None, "circle"),
    ("RIGHT", (250, 250), [1, 1, 1], "play", (110, 110), 0, None, "circle"),
    ("WHEEL", (440, 440), [1, 1, 1], "wheel", (400, 400), 0, None, "circle"),
]
# The dashboard's own elements, which no control may cover (reference units, y up, clipped to the safe area).
TOUCH_DASHBOARD = [((40, 948), (2300, 1064)), ((40, 650), (490, 1064)), ((1940, 840), (2300, 1064)), ((980, 16), (1360, 206))]
# The same areas as drawn: the side blocks stop where the top bar starts, so no two shapes lie on
# each other (the union is the same).
TOUCH_DASHBOARD_DRAWN = [((40, 948), (2300, 1064)), ((40, 650), (490, 948)), ((1940, 840), (2300, 948)), ((980, 16), (1360, 206))]
SAFE_SIDE, SAFE_END, REF_W, REF_H = 40, 16, 2340, 1080


def safe_fraction_rect(box, unit=1.0):
    """A stretched rect over `box` (reference units) that keeps to the same fractions of the safe area on any
    screen, as the controls do: anchors at the fractions, offsets of the safe margins."""
    (x0, y0), (x1, y1) = box
    fx0, fx1 = (x0 - SAFE_SIDE) / (REF_W - 2 * SAFE_SIDE), (x1 - SAFE_SIDE) / (REF_W - 2 * SAFE_SIDE)
    fy0, fy1 = (y0 - SAFE_END) / (REF_H - 2 * SAFE_END), (y1 - SAFE_END) / (REF_H - 2 * SAFE_END)
    r = lambda v: round(v, 5)
    return {"anchorMin": [r(fx0), r(fy0)], "anchorMax": [r(fx1), r(fy1)], "pivot": [0.5, 0.5],
            "anchoredPosition": [r(SAFE_SIDE * (1 - fx0 - fx1) * unit), r(SAFE_END * (1 - fy0 - fy1) * unit)],
            "sizeDelta": [r(-2 * SAFE_SIDE * (fx1 - fx0) * unit), r(-2 * SAFE_END * (fy1 - fy0) * unit)]}


def touch_preview(name, size, accent, icon, icon_size, turn, caption, sprite):
    """One control of the layout editor, drawn as on the dashboard, with its corner handle for resizing.
    The editor places it (anchors and scale) from the layout."""
    radius = 44 if sprite == "rounded" else None
    kids = [obj("Rim", rect(**FILL), [image(accent + [0.9], sprite, radius, raycast=False, thickness=6)]),
            obj("Icon", rect((0.5, 0.5), (0, 22 if caption else 0), icon_size), [image([1, 1, 1, 0.9], icon, raycast=False)],
                rotation=[0, 0, turn])]
    if caption:
        kids.append(label("Caption", caption, rect((0.5, 0), (0, 12), (size[0] - 16, 50), pivot=(0.5, 0)), 40, WHITE))
    corner = (0.85, 0.85) if sprite == "circle" else (1, 1)
    kids.append(obj("Handle", rect(corner, (0, 0), (76, 76), pivot=(0.5, 0.5)), [image(WHITE, "circle")], [
        obj("Grip", rect((0.5, 0.5), (0, 0), (40, 40)), [image(ACCENT, "arrow", raycast=False)], rotation=[0, 0, 45])]))
    return obj(name, rect((0, 0), (0, 0), size, pivot=(0.5, 0.5)),
               [image([0.02, 0.03, 0.07, 0.75], sprite, radius, topTint=[1.6, 1.6, 1.6, 1])], kids)


def touch_editor():
    """The layout editor over the whole screen (src/settings/TouchLayoutEditor.h): the dashboard's own elements
    as grey areas, the safe area's edge, the controls with their handles, a message line and three buttons
    along the top bar, where no control may go."""
    return obj("TouchEditor", rect(**FILL), [image([0.0, 0.0, 0.02, 0.93], None), {"type": "TouchLayoutEditor"}], [
        obj("SafeEdge", rect(stretch=((0, 0), (1, 1)), size=(-2 * SAFE_SIDE, -2 * SAFE_END)),
            [image([0.56, 0.64, 0.78, 0.45], "rounded", 30, raycast=False, thickness=3)]),
        obj("Dashboard", rect(**FILL), children=[
            obj("Area%d" % (i + 1), safe_fraction_rect(b), [image([0.56, 0.64, 0.78, 0.22], "rounded", 20, raycast=False)])
            for i, b in enumerate(TOUCH_DASHBOARD_DRAWN)]),
        obj("Controls", rect(**FILL), children=[touch_preview(*c) for c in TOUCH_CONTROLS]),
        # On a pill of its own: a control may stand under it.
        obj("Message", rect((0.5, 1), (0, -205), (1560, 76)), [image(PANEL_SOLID, "rounded", 38, raycast=False)],
            [label("Text", "", rect(**FILL), 42, GOLD)]),
        button("DefaultButton", "DEFAULT", rect((0.5, 1), (-520, -26), (440, 100), pivot=(0.5, 1)), "#4A5876", size=44),
        button("CancelButton", "CANCEL", rect((0.5, 1), (0, -26), (440, 100), pivot=(0.5, 1)), RED, size=44),
        button("DoneButton", "DONE", rect((0.5, 1), (520, -26), (440, 100), pivot=(0.5, 1)), GREEN, size=44),
    ], active=False)


def touch_page():
    """Where the touch controls sit on the screen: a picture of the current layout (the reference screen at a
    third of its size), EDIT LAYOUT (opens the editor) and RESET LAYOUT (src/settings/TouchLayoutPage.h)."""
    k = 3.0
    pic_w, pic_h = REF_W / k, REF_H / k
    boxes = [obj("Area%d" % (i + 1), safe_fraction_rect(b, 1 / k), [image([0.56, 0.64, 0.78, 0.3], "rounded", 8, raycast=False)])
             for i, b in enumerate(TOUCH_DASHBOARD_DRAWN)]
    for name, size, accent, _, _, _, _, sprite in TOUCH_CONTROLS:
        boxes.append(obj(name, rect((0, 0), (0, 0), (round(size[0] / k, 3), round(size[1] / k, 3)), pivot=(0.5, 0.5)),
                         [image(accent + [0.95], sprite, 14 if sprite == "rounded" else None, raycast=False)]))
    touch = page("TouchPage", [
        label("Heading", "TOUCH CONTROLS", rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False),
        obj("Picture", rect((0.5, 0.5), (-500, 10), (pic_w, pic_h)), [image("#0B1220", "rounded", 18, raycast=False)],
            [obj("Frame", rect(**FILL), [image([0.56, 0.64, 0.78, 0.6], "rounded", 18, raycast=False, thickness=3)])] + boxes),
        label("TypeText", "FOR TILT STEERING", rect((0.5, 0.5), (-500, -225), (pic_w + 40, 50)), 38, MUTED, shadow=False),
        label("Explain", "PUT THE CONTROLS UNDER YOUR THUMBS", rect((0.5, 0.5), (480, 200), (1000, 50)), 38, WHITE, shadow=False),
        button("EditButton", "EDIT LAYOUT", rect((0.5, 0.5), (480, 60), (640, 120)), ACCENT, size=46),
        button("ResetButton", "RESET LAYOUT", rect((0.5, 0.5), (480, -100), (640, 120)), "#4A5876", size=46),
        label("StatusText", "", rect((0.5, 0.5), (480, -225), (900, 50)), 38, "#6BE36B", shadow=False),
    ])
    touch["components"] = [{"type": "TouchLayoutPage", "editor": "@../TouchEditor", "pictureScale": k}]
    return touch


def display_page():
    """Frame rate, render scale and the automatic quality step-down (src/settings/DisplaySettings.h
    finds these names). Each row: its name on the left, its choices on the right, a hint under them.
    The chosen choice is coloured and underlined at run time."""
    left, choices_x = -1020, -470  # the name column's left edge, the choices' left edge

    def choice(name, caption, x, w):
        return obj(name, rect((0, 0.5), (x, 0), (w, 100), pivot=(0, 0.5)),
                   [image("#4A5876", "rounded", 50, topTint=[1.25, 1.25, 1.2, 1]), {"type": "Button"}],
                   [label("Text", caption, rect(**FILL), 44, shadow=False),
                    obj("Underline", rect((0.5, 0), (0, 10), (w - 70, 8)), [image(WHITE, "rounded", 4, raycast=False)], active=False)])

    def row(name, title, y, hint, choices, w, gap=24):
        kids = [label("Label", title, rect((0, 0.5), (left, 0), (520, 60), pivot=(0, 0.5)), 44, WHITE, 3, shadow=False),
                label("Hint", hint, rect((0, 0.5), (choices_x, -84), (1490, 46), pivot=(0, 0.5)), 38, MUTED, 3,
                      font="DejaVuSans", shadow=False)]
        kids += [choice(n, c, choices_x + i * (w + gap), w) for i, (n, c) in enumerate(choices)]
        return obj(name, rect((0.5, 0.5), (0, y), (0, 0)), children=kids)

    return page("DisplayPage", [
        label("Heading", "DISPLAY", rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False),
        row("FrameRate", "FRAME RATE", 200, "FRAMES A SECOND; SCREEN: AS FAST AS THE SCREEN SHOWS THEM",
            [("Cap30", "30"), ("Cap60", "60"), ("CapDisplay", "SCREEN")], 420),
        row("RenderScale", "RENDER SCALE", 20, "THE 3D VIEW'S SHARPNESS; TEXT AND BUTTONS STAY SHARP",
            [("Scale%d" % p, "%d %%" % p) for p in (50, 67, 75, 85, 100)], 279),
        row("AutoQuality", "AUTO QUALITY", -160, "LOWERS THE QUALITY WHEN FRAMES STAY SLOW, NEVER RAISES IT",
            [("AutoButton", "ON")], 420),
        button("ResetButton", "RESET", rect((0.5, 0.5), (810, -160), (400, 100)), RED, size=44),
    ])


def access_page():
    """Colours, dashboard size, camera motion, haptics: a row of options each (AccessPage marks the
    chosen one blue and ticks it), and RESET for all four."""
    slate = "#4A5876"
    left, right = -1000, 1000   # the rows' span, page units from the centre
    options_x = -380            # where a row's options begin

    def option(i, x, w, caption, y_h=96):
        return obj("Option%d" % i, rect((0.5, 0.5), (x + w / 2, 0), (w, y_h)),
                   [image(slate, "rounded", y_h / 2, topTint=[1.25, 1.25, 1.2, 1]), {"type": "Button"}], [
                       obj("Check", rect((0, 0.5), (26, 0), (40, 40), pivot=(0, 0.5)), [image(WHITE, "check", raycast=False)],
                           active=False),
                       label("Text", caption, rect(stretch=((0, 0), (1, 1)), pos=(24, 0), size=(-100, 0)), 40, WHITE, shadow=False,
                             wrap=False),
                   ])

    def row(name, y, caption, captions, widths=None, extra=()):
        gap = 24
        n = len(captions)
        widths = widths or [(right - options_x - gap * (n - 1)) / n] * n
        kids = [label("Caption", caption, rect((0.5, 0.5), ((left + options_x - 30) / 2, 0), (options_x - 30 - left, 60)), 42,
                      WHITE, 3, shadow=False)]
        x = options_x
        for i, (c, w) in enumerate(zip(captions, widths)):
            kids.append(option(i, x, w, c))
            x += w + gap
        return obj(name, rect((0.5, 0.5), (0, y), (2 * right, 110)), children=kids + list(extra))

    # What the palette does, in its own colours: the gap of a race ahead and behind.
    preview = [
        obj("Ahead", rect((0.5, 0.5), (730, 0), (170, 60)), [text("+1.2 s", 40, "#6BE36B", shadow=False),
                                                            {"type": "CueTint", "cue": "Ahead"}]),
        obj("Behind", rect((0.5, 0.5), (915, 0), (170, 60)), [text("-1.2 s", 40, "#FFB3A8", shadow=False),
                                                             {"type": "CueTint", "cue": "Behind"}]),
    ]
    access = page("AccessPage", [
        row("ColoursRow", 255, "COLOURS", ["STANDARD", "COLOUR-BLIND SAFE"], widths=[380, 580], extra=preview),
        row("DashboardRow", 125, "DASHBOARD SIZE", ["100%", "115%", "130%", "150%"]),
        row("MotionRow", -5, "CAMERA MOTION", ["FULL", "REDUCED"]),
        row("HapticsRow", -135, "VIBRATION STRENGTH", ["LOW", "MEDIUM", "HIGH"]),
        label("Hint", "CHANGES APPLY AT ONCE. VIBRATION ON OR OFF: GENERAL PAGE.",
              rect((0.5, 0.5), (-250, -270), (1460, 60)), 38, MUTED, 3, font="DejaVuSans", shadow=False),
        button("ResetButton", "RESET", rect((0.5, 0.5), (800, -270), (400, 100)), "#4A5876", [], 44),
    ])
    access["components"] = [{"type": "AccessPage"}]
    return access


def extra_pages():
    return [("CONTROLS", controls_page()), ("TOUCH", touch_page()), ("DISPLAY", display_page()), ("ACCESS", access_page())]


def settings_manager():
    if not os.path.exists(os.path.join(CONTENT, "templates", "ui", "SettingsWindow.json")):
        return []
    return [obj("SettingsManager", components=[{"type": "SettingsManager",
                                                "settingsWindow": "@/GameCanvas/SettingsWindow"}, {"type": "ControlSettings"}]),
            obj("DisplaySettings", components=[{"type": "DisplaySettings", "page": "@/GameCanvas/SettingsWindow/DisplayPage"}, {"type": "AutoQuality"}])]


# --- Car visual effects: the scene's particle helper and its confetti ---------------------------

CONFETTI_COLOURS = [[1.0, 0.82, 0.2, 1], [0.25, 0.85, 0.45, 1], [0.95, 0.3, 0.3, 1], [0.3, 0.6, 1.0, 1],
                    [1.0, 1.0, 1.0, 1]]


def effects():
    """ParticleManager under the camera, so its confetti rains down in view when shown."""
    confetti = {"type": "ParticleSystem", "rateOverTime": 140, "startLifetime": 3.0, "startSpeed": 2.5,
                "startSize": 0.12, "sizeOverLifetime": 1, "fadeIn": 0.05, "gravityModifier": 0.12, "drag": 0.9,
                "maxParticles": 500, "direction": [0, 1, 0], "coneAngle": 60, "shapeRadius": 4,
                "randomness": 0.4, "angularSpeed": 360, "startColors": CONFETTI_COLOURS,
                "material": {"name": "Confetti", "shader": "Particle", "_MainTex": "confetti"}}
    return obj("Particles", position=[0, 3.5, 7], components=[{"type": "ParticleManager"}],
               children=[obj("Confeties", components=[confetti])])


def with_effects(objects):
    for o in objects:
        if o.get("name") == "Main Camera":
            o.setdefault("children", []).append(effects())
    return objects


def main():
    root = output_root("Writes the gameplay scene, the settings window and the proving ground.")
    write_json(root, "content/templates/ui/SettingsWindow.json", settings_window(), __file__)
    scene = {"scene": "Game",
             "objects": logic() + settings_manager() + with_effects(world()) + [hud(), vehicle_canvas(), game_canvas()]}
    write_json(root, "content/scenes/Game.json", scene, __file__)
    proving_ground(root)


if __name__ == "__main__":
    sys.exit(main())

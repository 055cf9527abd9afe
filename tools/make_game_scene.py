#!/usr/bin/env python3
"""Writes content/scenes/Game.json, the gameplay scene, from the layout below, and the proving
ground (content/scenes/ProvingGround.json with its level template) for measuring cars.

The scene's interface is large and regular (panels, buttons with labels, windows with titles), so it
is kept here as code and written out as the JSON the game loads. Run it after changing the layout:

    tools/make_game_scene.py

Positions are canvas units of the 2340x1080 reference (a landscape phone), anchors as fractions of
the parent (0,0 bottom left), positive y up.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")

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

    dashboard = obj("Dashboard", rect(**FILL), children=[
        panel("SpeedPanel", (0.5, 0), (0, 36), (380, 170), [
            label("SpeedText", "0", rect((0.5, 0.5), (0, 18), (340, 110)), 94),
            label("SpeedTypeText", "MPH", rect((0.5, 0), (0, 16), (300, 44), pivot=(0.5, 0)), 34, MUTED),
        ]),
        panel("LapsPanel", (0, 1), (40, -36), (330, 96), [
            label("Caption", "LAP", rect((0, 0.5), (36, 0), (110, 60), pivot=(0, 0.5)), 34, MUTED, 3),
            # The car writes "completed/total" here.
            label("LapsText", "0/1", rect((1, 0.5), (-36, 0), (170, 80), pivot=(1, 0.5)), 50, WHITE, 5),
        ]),
        # The race position, live: the place, then the time to the other car at the same point of
        # the course (+ ahead, - behind). Written by RaceStandings.
        panel("PositionPanel", (0, 1), (40, -150), (450, 96), [
            label("PlaceText", "1ST", rect((0, 0.5), (36, 0), (150, 80), pivot=(0, 0.5)), 56, GOLD, 3),
            label("GapText", "+0.0 s", rect((1, 0.5), (-36, 0), (230, 80), pivot=(1, 0.5)), 46, "#6BE36B", 5),
        ]),
        # A parking mission's number and goal, in place of the level number and the laps.
        panel("MissionPanel", (0, 1), (40, -36), (330, 96), [
            label("Caption", "MISSION", rect((0, 0.5), (36, 0), (180, 60), pivot=(0, 0.5)), 34, MUTED, 3),
            label("MissionText", "1", rect((1, 0.5), (-36, 0), (100, 80), pivot=(1, 0.5)), 50, WHITE, 5),
        ]),
        panel("GoalPanel", (0, 1), (40, -150), (1060, 80), [
            label("Text", "PARK IN THE GREEN BAY - TOUCH NOTHING", rect(stretch=((0, 0), (1, 1)), size=(-60, 0)), 36, WHITE),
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
            label("Caption", "LAP %d" % i, rect((0, 0.5), (30, 0), (170, 60), pivot=(0, 0.5)), 36, MUTED, 3),
            label("Text", "00:00.00", rect((1, 0.5), (-30, 0), (230, 60), pivot=(1, 0.5)), 42, WHITE, 5),
        ]))
    return obj("Canvas", components=[canvas(0)], children=[
        dashboard,
        obj("Placement", rect(**FILL), children=rows),
        # Room for two lines: a new best lap on the last lap is followed by the placement.
        obj("FeedbackText", rect((0.5, 0.5), (0, 180), (1600, 240)), [text("", 84, GOLD), {"type": "TextAnimation"}]),
        obj("WrongDirSign", rect((0.5, 0.5), (0, 330), (640, 130)), [image([0.85, 0.12, 0.1, 0.92], "rounded", 65, raycast=False)],
            [label("Text", "WRONG WAY!", rect(**FILL), 64)], active=False),
    ])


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

    children = top + [shop, pause, level_end, confirm, message]
    settings = os.path.join(CONTENT, "templates", "ui", "SettingsWindow.json")
    if os.path.exists(settings):
        children.append({"template": "templates/ui/SettingsWindow.json", "name": "SettingsWindow", "active": False})
    return obj("GameCanvas", components=[canvas(10)], children=children)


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
                                                "GoalPanel")] + \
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


def proving_ground():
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
    for rel, data in ((PROVING_GROUND, level), (os.path.join("scenes", "ProvingGround.json"), scene)):
        out = os.path.join(CONTENT, rel)
        with open(out, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(out))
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
            [label("Text", t, rect(**FILL), 46, "#06121F", shadow=False)])
        for i, (n, t) in enumerate([("LowButton", "LOW"), ("MediumButton", "MEDIUM"), ("HighButton", "HIGH"), ("UltraButton", "ULTRA")])
    ])
    panel = obj("Panel", rect((0.5, 0.5), (0, 0), (2140, 990)),
                [image(PANEL_SOLID, "rounded", 48, topTint=[1.3, 1.3, 1.35, 1])], [
                    obj("Border", rect(**FILL), [image([0.0, 0.745, 1.0, 0.35], "rounded", 48, raycast=False, thickness=3)]),
                    obj("Divider", rect((0.5, 0.5), (0, -362), (2040, 3)), [image([0.56, 0.64, 0.78, 0.25], None, raycast=False)]),
                ])
    # Pages: the first is the content above, left where it is; the others are built by their own
    # functions below, each filling PAGE_AREA. The tabs sit on the title row.
    pages = [("GENERAL", ["Quality", "Gameplay"])] + [(title, [page["name"]]) for title, page in extra_pages()]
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
    ])
    return {"object": window}


# The area every settings page but the first fills: under the title row, above the bottom buttons.
PAGE_AREA = rect((0.5, 0.5), (0, -10), (2040, 690))


def page(name, children):
    return obj(name, PAGE_AREA, children=children, active=False)


def controls_page():
    """Keys, pad buttons, tilt and stick: how the car is driven."""
    return page("ControlsPage", [label("Heading", "CONTROLS", rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False)])


def touch_page():
    """Where the touch controls sit on the screen."""
    return page("TouchPage", [label("Heading", "TOUCH CONTROLS", rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False)])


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
    """Colours, dashboard size, camera motion, haptics."""
    return page("AccessPage", [label("Heading", "ACCESSIBILITY", rect((0.5, 1), (0, 0), (0, 56), pivot=(0.5, 1)), 42, MUTED, 3, shadow=False)])


def extra_pages():
    return [("CONTROLS", controls_page()), ("TOUCH", touch_page()), ("DISPLAY", display_page()), ("ACCESS", access_page())]


def settings_manager():
    if not os.path.exists(os.path.join(CONTENT, "templates", "ui", "SettingsWindow.json")):
        return []
    return [obj("SettingsManager", components=[{"type": "SettingsManager",
                                                "settingsWindow": "@/GameCanvas/SettingsWindow"}]),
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
    settings = os.path.join(CONTENT, "templates", "ui", "SettingsWindow.json")
    with open(settings, "w") as f:
        json.dump(settings_window(), f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(settings))
    scene = {"scene": "Game",
             "objects": logic() + settings_manager() + with_effects(world()) + [hud(), vehicle_canvas(), game_canvas()]}
    out = os.path.join(CONTENT, "scenes", "Game.json")
    with open(out, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(out))
    proving_ground()


if __name__ == "__main__":
    sys.exit(main())

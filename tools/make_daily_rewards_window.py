#!/usr/bin/env python3
"""Writes content/templates/ui/DailyRewardsWindow.json, the daily-reward calendar window, and offers
the pieces a menu scene needs around it:

    from make_daily_rewards_window import daily_rewards_logic, calendar_button, calendar_window

- calendar_window(): the window instanced from its template (hidden; the calendar shows it);
- calendar_button(...): the round button that opens the calendar, with its badge (hidden; shown
  on start when a reward is waiting);
- daily_rewards_logic(...): the object holding the calendar (with the seven rewards), the badge
  controller and the claim handler.

Run it after changing the layout:

    tools/make_daily_rewards_window.py [--out DIR]

The calendar finds its parts by name: "Days"/"Day1".."Day7" with "Title", "Icon", "Amount",
"Claimed" and "Today" each, "ClaimButton" with its "Text", "NextText" and "CloseButton". The coin
balance ("Coins"/"Text") is written by the claim handler. Sizes are canvas units of the 2340x1080
reference; the card is laid out for the 1440 units a 4:3 screen leaves.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_game_scene import (FILL, GOLD, GREEN, MUTED, PANEL, PANEL_SOLID, RED, WHITE,  # noqa: E402
                             button, call, image, label, obj, rect, text, window)
from generated import output_root, write_json  # noqa: E402

TEMPLATE = "templates/ui/DailyRewardsWindow.json"

# The cycle's rewards, day 1 to day 7: coins for the in-level shop, growing every day in a row.
REWARDS = [100, 150, 200, 300, 400, 600, 1000]
UNIT = "Coins"

CARD = (1320, 900)        # fits the 1440 units of a 4:3 screen with 60 to spare each side
TILE = (160, 330)
TILE_GAP = 16
TILE_BG = [1, 1, 1, 0.07]
COIN_RIM = "#D89A10"


def coin(name, size, r_pos=(0, 0), anchor=(0.5, 0.5), pivot=None):
    """The game's coin: a gold disc with a darker rim."""
    rim = size * 0.7
    return obj(name, rect(anchor, r_pos, (size, size), pivot=pivot), [image(GOLD, "circle", raycast=False)],
               [obj("Rim", rect((0.5, 0.5), (0, 0), (rim, rim)),
                    [image(COIN_RIM, "ring", thickness=max(4, size // 14), raycast=False)])])


def day_tile(day, x):
    """One day of the cycle. "Today" (a blue wash, a gold frame, and a tag standing on the tile's top
    edge, clear of the veil) lies under the day's texts, "Claimed" (a veil with a green check) over
    them. The last day, the biggest reward, has a bigger coin."""
    w, h = TILE
    today = obj("Today", rect(**FILL), children=[
        obj("Fill", rect(**FILL), [image([0.18, 0.49, 1.0, 0.30], "rounded", 28, raycast=False)]),
        obj("Frame", rect(**FILL), [image(GOLD, "rounded", 28, thickness=6, raycast=False)]),
        obj("Tag", rect((0.5, 1), (0, 4), (140, 50), pivot=(0.5, 0)), [image(GOLD, "rounded", 25, raycast=False)],
            [obj("Text", rect(**FILL), [text("TODAY", 34, PANEL_SOLID, shadow=False, wrap=False)])]),
    ], active=False)
    claimed = obj("Claimed", rect(**FILL), [image([0.02, 0.03, 0.06, 0.62], "rounded", 28, raycast=False)], [
        obj("Check", rect((0.5, 0.5), (0, 20), (104, 104)), [image(GREEN, "circle", raycast=False)],
            [obj("Icon", rect((0.5, 0.5), (0, 0), (60, 60)), [image(WHITE, "check", thickness=9, raycast=False)])]),
    ], active=False)
    icon = 112 if day == len(REWARDS) else 96
    return obj("Day%d" % day, rect((0.5, 0.5), (x, 0), TILE), [image(TILE_BG, "rounded", 28, raycast=False)], [
        today,
        label("Title", "DAY %d" % day, rect((0.5, 1), (0, -62), (w - 16, 50), pivot=(0.5, 0.5)), 34, WHITE, wrap=False),
        obj("Icon", rect((0.5, 0.5), (0, 20), (icon, icon)), [image(GOLD, "circle", raycast=False)],
            [obj("Rim", rect((0.5, 0.5), (0, 0), (icon * 0.7, icon * 0.7)), [image(COIN_RIM, "ring", thickness=7, raycast=False)])]),
        obj("Amount", rect((0.5, 0), (0, 92), (w - 12, 56), pivot=(0.5, 0.5)),
            [text("{:,}".format(REWARDS[day - 1]), 44, WHITE, wrap=False, bestFit=True, minSize=34, maxSize=44)]),
        # White in the plain face: grey would not read on today's blue.
        label("Unit", UNIT.upper(), rect((0.5, 0), (0, 44), (w - 12, 44), pivot=(0.5, 0.5)), 34, WHITE, wrap=False,
              shadow=False, font="DejaVuSans"),
        claimed,
    ])


def window_object():
    width = 7 * TILE[0] + 6 * TILE_GAP
    first = -width / 2 + TILE[0] / 2
    days = obj("Days", rect((0.5, 0.5), (0, 10), (width, TILE[1])),
               children=[day_tile(d, first + (d - 1) * (TILE[0] + TILE_GAP)) for d in range(1, 8)])
    claim = button("ClaimButton", "CLAIM", rect((0.5, 0), (0, 56), (700, 130), pivot=(0.5, 0)), GOLD, [], 52)
    # Dark text on the gold button: white on gold is too faint to read.
    claim["children"][-1]["components"][0].update({"color": PANEL_SOLID, "wrap": False, "bestFit": True,
                                                     "minSize": 36, "maxSize": 52})
    claim["children"][-1]["components"][0].pop("shadowColor", None)
    return window("DailyRewardsWindow", "DAILY REWARDS", CARD, [
        obj("Coins", rect((0, 1), (40, -34), (270, 84), pivot=(0, 1)), [image([0, 0, 0, 0.35], "rounded", 42, raycast=False)], [
            coin("Coin", 56, (14, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
            label("Text", "0", rect(stretch=((0, 0), (1, 1)), pos=(-22, 0), size=(-100, 0), pivot=(1, 0.5)), 44, WHITE, 5,
                  wrap=False, bestFit=True, minSize=34, maxSize=44),
        ]),
        button("CloseButton", "", rect((1, 1), (-34, -34), (90, 90), pivot=(1, 1)), [1, 1, 1, 0.14], [], icon="cross"),
        label("Subtitle", "Come back every day: the rewards grow for 7 days",
              rect((0.5, 1), (0, -160), (1100, 50), pivot=(0.5, 0.5)), 36, MUTED, wrap=False, shadow=False),
        days,
        label("Hint", "Miss a day and the rewards start again from day 1",
              rect((0.5, 0), (0, 232), (1100, 46), pivot=(0.5, 0.5)), 34, MUTED, wrap=False, shadow=False),
        claim,
        obj("NextText", rect((0.5, 0), (0, 56), (1000, 130), pivot=(0.5, 0)),
            [text("COME BACK TOMORROW", 48, WHITE, wrap=False, bestFit=True, minSize=34, maxSize=48)], active=False),
    ])


def calendar_window(name="DailyRewardsWindow"):
    """The window in a scene's canvas, from its template; hidden until the calendar opens it."""
    return {"template": TEMPLATE, "name": name, "active": False}


def calendar_button(r, calendar="@/DailyRewards", name="DailyRewardsButton"):
    """The pill that opens the calendar: a gold star and "DAILY", with its badge ("Badge", a red
    dot in the top right corner, hidden: the badge controller shows it when a reward is waiting).
    `r` is its rect; 260x90 units hold the caption clear of the dot."""
    w, h = r["sizeDelta"]
    # A plain red dot: the sign every phone game uses for "something waits here".
    badge = obj("Badge", rect((1, 1), (-19, -19), (38, 38), pivot=(0.5, 0.5)), [image(RED, "circle", raycast=False)],
                [obj("Rim", rect(**FILL), [image(WHITE, "circle", thickness=4, raycast=False)])], active=False)
    icon = obj("Gift", rect((0, 0.5), (22, 0), (h * 0.5, h * 0.5), pivot=(0, 0.5)), [image(GOLD, "star", raycast=False)])
    caption = obj("Text", rect(stretch=((0, 0), (1, 1)), pos=(-44, 0), size=(-(h * 0.5 + 22 + 44 + 14), 0), pivot=(1, 0.5)),
                  [text("DAILY", 38, WHITE, wrap=False, bestFit=True, minSize=34, maxSize=38)])
    b = button(name, "", r, PANEL, [call("DailyRewards.showWindow", target=calendar)])
    b["children"] = [icon, caption, badge]
    return b


def daily_rewards_logic(window_path, badge_path, name="DailyRewards"):
    """The calendar with its rewards, the badge controller and the claim handler on one object."""
    return obj(name, components=[
        {"type": "DailyRewards", "window": window_path,
         "rewards": [{"unit": UNIT, "reward": n, "sprite": "circle"} for n in REWARDS]},
        {"type": "DailyRewardsController", "dailyRewardsImage": badge_path},
        {"type": "IntegrationDailyRewards", "coinsText": window_path + "/Coins/Text"},
    ])


def main():
    root = output_root("Writes the daily-reward calendar window.")
    write_json(root, "content/" + TEMPLATE, {"object": window_object()}, __file__)


if __name__ == "__main__":
    sys.exit(main())

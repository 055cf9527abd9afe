// The daily-reward calendar on a clock of the test's own: the claim total and the coins, one claim a
// day, the cycle (missed day, last day, clock set back, unreadable bookkeeping), the badge, the
// window from its shipped template; then the sharing hook and the launcher.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/platform/DeviceServices.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Button.h"
#include "flow/BackNavigation.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "game/GameScene.h"
#include "game/KillPoints.h"
#include "game/flow/FlowScene.h"
#include "services/DailyRewards.h"
#include "services/FacebookManager.h"

namespace cs::test {
namespace {

using namespace std::chrono;

// A file that cannot be opened gives an empty string, not an error here.
std::string shippedFile(const std::string& relative) {
    std::ifstream in(std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A calendar whose every day is worth `amount`, or the growing rewards 100, 200, ... 700.
std::string calendarScene(bool flatHundred, bool badgeActive = false) {
    // The seven entries are joined with commas; with flatHundred false, day 3 is worth 300. The
    // window comes from a template and starts inactive, and the badge starts as the caller asks,
    // so a test can tell whether the controller changed it.
    std::string rewards;
    for (int day = 1; day <= 7; ++day) {
        if (!rewards.empty()) rewards += ",";
        rewards += R"({"unit": "Coins", "reward": )" + std::to_string(flatHundred ? 100 : 100 * day) + R"(, "sprite": "circle"})";
    }
    return R"({ "scene": "Test", "objects": [
      { "name": "DailyRewards", "components": [
          { "type": "DailyRewards", "window": "@/Canvas/DailyRewardsWindow", "rewards": [)" + rewards + R"(] },
          { "type": "DailyRewardsController", "dailyRewardsImage": "@/Canvas/Badge" },
          { "type": "IntegrationDailyRewards", "coinsText": "@/Canvas/DailyRewardsWindow/Coins/Text" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Badge", "active": )" + std::string(badgeActive ? "true" : "false") + R"(, "components": [ { "type": "Image" } ] },
          { "template": "templates/ui/DailyRewardsWindow.json", "name": "DailyRewardsWindow", "active": false } ] } ] })";
}

// A fixed start date lets the tests spell out the stored date strings. As sys_days it counts whole
// days, so adding seven of them crosses into the next year correctly.
constexpr sys_days kChristmas = 2026y / December / 25;

class DailyRewardsTest : public GameScene {
protected:
    DailyRewardsTest() {
        writeContent("templates/ui/DailyRewardsWindow.json", shippedFile("templates/ui/DailyRewardsWindow.json"));
        DailyRewards::setClock([this] { return moment ? *moment : DailyRewards::Moment{sys_seconds{date} + 12h, 0s}; });
        claims = DailyRewards::onClaimPrize.subscribe([this] { claimedDays.push_back(DailyRewards::claimedDay()); });
    }
    ~DailyRewardsTest() override {
        DailyRewards::onClaimPrize.unsubscribe(claims);
        DailyRewards::setClock({});
    }

    /// Loads the calendar scene as the garage would start it, with the store as the last run left it.
    DailyRewards& open(bool flatHundred = true, bool badgeActive = false) {
        // Has to come before load: the calendar takes its state from the stored keys, and the
        // claims of earlier calls must be among them.
        keepStored();
        load(calendarScene(flatHundred, badgeActive));
        frames(1);
        // The reference belongs to the scene just loaded, so each later call to open() needs its
        // own.
        return *DailyRewards::ins;
    }
    /// Claims on each of `count` consecutive days from today.
    void claimDaily(int count, bool flatHundred = true) {
        for (int i = 0; i < count; ++i) {
            // A failed assertion here leaves only this helper; the calling test carries on.
            ASSERT_TRUE(open(flatHundred).claimPrize()) << "day " << i + 1;
            // Today ends up one day after the last claim: two claims from the 25th fall on the
            // 25th and 26th and leave the date at the 27th.
            date += days{1};
        }
    }

    sys_days date = kChristmas;                   // noon UTC of this date, in UTC
    std::optional<DailyRewards::Moment> moment;  // set: this instant and zone instead
    std::vector<int> claimedDays;
    Event::Handle claims = 0;
};

TEST_F(DailyRewardsTest, TwoClaimsOfOneHundredAddTwoHundredToTheTotalAndToTheCoins) {
    // The starting 40 coins keep the two sums apart: the coins reach 40 + 100 + 100 = 240, while
    // the reward total reaches 200.
    Prefs::setInt(prefkeys::kCoins, 40);
    ASSERT_TRUE(open().claimPrize());
    expectSaved("the first claim");
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), 100);
    // The bookkeeping is the date of the last claim as year-month-day text plus the number of the
    // day claimed.
    EXPECT_EQ(Prefs::getString("LastRewardTime"), "2026-12-25");
    EXPECT_EQ(Prefs::getInt("LastReward"), 1);

    date += days{1};
    ASSERT_TRUE(open().claimPrize());
    expectSaved("the second claim");
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), 200);
    EXPECT_EQ(Prefs::getInt(prefkeys::kCoins), 240) << "the rewards are coins the shop can spend";
    EXPECT_EQ(claimedDays, (std::vector<int>{1, 2}));
}

// A kill at any point of a claim leaves the day claimed only with its reward paid: in the garage
// (the coins straight to the store) and in the gameplay scene (through the game manager).
TEST_F(DailyRewardsTest, AKillDuringAClaimNeverMarksTheDayClaimedWithNothingPaid) {
    std::string gameplay = flowScene();
    const std::string objects = R"("objects": [)";
    gameplay.insert(gameplay.find(objects) + objects.size(), R"({"name": "DailyRewards", "components": [
        {"type": "DailyRewards", "rewards": [{"unit": "Coins", "reward": 100}]}, {"type": "IntegrationDailyRewards"}]},)");
    for (const bool garage : {true, false}) {
        SCOPED_TRACE(garage ? "garage" : "gameplay");
        Prefs::deleteKey("LastRewardTime");
        Prefs::deleteKey("LastReward");
        Prefs::setInt(prefkeys::kCoins, 40);
        Prefs::setInt(prefkeys::kMyRewardKey, 0);
        if (garage) {
            open();
        } else {
            keepStored();
            load(gameplay);
            frames(1);
        }
        KillPoints kills;
        ASSERT_TRUE(DailyRewards::ins->claimPrize());
        kills.expectEach([](const PreferenceStore& s) -> std::string {
            const bool claimed = s.hasKey("LastRewardTime");
            const int coins = s.getInt(prefkeys::kCoins, -1), total = s.getInt(prefkeys::kMyRewardKey, -1);
            if (claimed ? (coins == 140 && total == 100) : (coins == 40 && total == 0)) return {};
            return std::string(claimed ? "claimed" : "not claimed") + " with " + std::to_string(coins) + " coins and a total of " +
                   std::to_string(total);
        });
        EXPECT_TRUE(kills.last().hasKey("LastRewardTime"));
    }
}

TEST_F(DailyRewardsTest, TheTotalAndTheCoinsStopAtTheLargestIntAndANegativeRewardTakesNothing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Prefs::setInt(prefkeys::kCoins, kMax - 10);
    Prefs::setInt(prefkeys::kMyRewardKey, kMax - 50);
    ASSERT_TRUE(open().claimPrize());
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), kMax);
    EXPECT_EQ(Prefs::getInt(prefkeys::kCoins), kMax);

    // A day authored with a negative amount gives nothing and takes nothing.
    Prefs::setInt(prefkeys::kCoins, 40);
    Prefs::setInt(prefkeys::kMyRewardKey, 0);
    date += days{1};
    keepStored();
    load(R"({ "scene": "Test", "objects": [{ "name": "DailyRewards", "components": [
        { "type": "DailyRewards", "rewards": [{"unit": "Coins", "reward": -30}] }, { "type": "IntegrationDailyRewards" } ] }] })");
    frames(1);
    ASSERT_TRUE(DailyRewards::ins->claimPrize());
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey, -1), 0);
    EXPECT_EQ(Prefs::getInt(prefkeys::kCoins, -1), 40);
    expectSaved("the claims");
}

TEST_F(DailyRewardsTest, ASecondClaimOnTheSameDayIsRefusedAndPaysNothing) {
    DailyRewards& calendar = open();
    ASSERT_TRUE(calendar.claimPrize());
    EXPECT_FALSE(calendar.claimPrize());
    EXPECT_EQ(calendar.GetAvailableRewards(), 0);
    // Loading again leaves only the stored keys to refuse the claim, not what the first component
    // remembered.
    EXPECT_FALSE(open().claimPrize()) << "nor after the garage is entered again";
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), 100);
    EXPECT_EQ(claimedDays.size(), 1u);
}

TEST_F(DailyRewardsTest, TheCycleAdvancesDailyWrapsAfterDaySevenAndRestartsAfterAMissedDay) {
    claimDaily(7, false);
    EXPECT_EQ(claimedDays, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), 2800) << "100 + 200 + ... + 700";
    // The seventh claim was made on the 31st, so today is 1 January. Opening is enough to roll the
    // cycle over; nothing has been claimed yet.
    DailyRewards& calendar = open(false);
    EXPECT_EQ(calendar.todaysDay(), 1) << "the day after the last day starts a new cycle";
    EXPECT_EQ(calendar.claimedDays(), 0);

    claimDaily(2, false);
    // Claims on 1 and 2 January left the date at the 3rd. Moving to the 4th makes the gap two
    // days, which breaks the cycle.
    date += days{1};  // a day without a claim
    // The cycle is reset while the scene loads, so the capture has to be in place before open().
    LogCapture log;
    DailyRewards& late = open(false);
    EXPECT_EQ(late.GetAvailableRewards(), 1);
    EXPECT_EQ(late.todaysDay(), 1);
    EXPECT_TRUE(log.contains("the cycle starts again at day 1"));
    EXPECT_FALSE(Prefs::hasKey("LastRewardTime")) << "the calendar forgets the old cycle";
    expectSaved("the restart");
    ASSERT_TRUE(late.claimPrize());
    EXPECT_EQ(claimedDays.back(), 1);
}

TEST_F(DailyRewardsTest, AClockSetBackGrantsNothingUntilTheDayAfterTheLastClaim) {
    claimDaily(2);  // days 1 and 2 on the 25th and 26th; today is the 27th
    // The last claim was on the 26th, so the 25th now lies before it.
    date = kChristmas;  // the clock set back a day before the last claim
    LogCapture log;
    DailyRewards& calendar = open();
    EXPECT_EQ(calendar.GetAvailableRewards(), 0);
    EXPECT_FALSE(calendar.claimPrize());
    EXPECT_TRUE(log.contains("is before the last claim", LogLevel::Warning));
    EXPECT_EQ(calendar.claimedDays(), 2) << "the claims made so far stay";
    // The gap is zero days here, so the claim is refused as a second one on the same day.
    date = kChristmas + days{1};  // the day of the last claim again
    EXPECT_FALSE(open().claimPrize());
    date = kChristmas + days{2};  // the clock is right again: the cycle goes on
    // The 27th is exactly one day after the last claim, so day 3 follows. The clock change has
    // cost no progress.
    ASSERT_TRUE(open().claimPrize());
    // Refused claims do not raise the event, otherwise the list would hold more than three
    // entries.
    EXPECT_EQ(claimedDays, (std::vector<int>{1, 2, 3}));
}

// UTC-12 to UTC+14 shows tomorrow's date in the same instant: the claim's own day has not ended
// where it was made, so nothing opens until its midnight there, and the cycle goes on from it.
TEST_F(DailyRewardsTest, ATimeZoneMovedEastOpensNoSecondClaimBeforeTheClaimsDayHasEnded) {
    const sys_seconds claimedAt = sys_days{kChristmas} + 32h;  // 08:00 UTC on the 26th: 20:00 on the 25th at UTC-12
    moment = DailyRewards::Moment{claimedAt, -12h};
    ASSERT_TRUE(open().claimPrize());
    EXPECT_EQ(Prefs::getString("LastRewardTime"), "2026-12-25");
    EXPECT_EQ(Prefs::getString("LastRewardInstant"), "2026-12-25T20:00:00-12:00");

    moment = DailyRewards::Moment{claimedAt + 1min, 14h};  // 22:01 on the 26th at UTC+14
    DailyRewards& calendar = open();
    EXPECT_EQ(calendar.GetAvailableRewards(), 0);
    EXPECT_FALSE(calendar.claimPrize());
    EXPECT_EQ(calendar.todaysDay(), 1) << "the day claimed is still today's";
    moment = DailyRewards::Moment{claimedAt + 4h - 1s, 14h};  // 01:59:59 on the 27th there, 23:59:59 on the 25th at UTC-12
    DailyRewards& later = open();
    EXPECT_FALSE(later.claimPrize());
    EXPECT_EQ(claimedDays.size(), 1u);

    later.showWindow();
    EXPECT_TRUE(active("Canvas/DailyRewardsWindow/NextText"));
    moment = DailyRewards::Moment{claimedAt + 4h, 14h};  // midnight at UTC-12: the claim's day is over
    frames(1);
    EXPECT_TRUE(active("Canvas/DailyRewardsWindow/ClaimButton")) << "the open window turns at that midnight";
    EXPECT_EQ(later.todaysDay(), 2) << "two local dates on, but the day after the claim's: the cycle goes on";
    ASSERT_TRUE(later.claimPrize());
    EXPECT_EQ(claimedDays, (std::vector<int>{1, 2}));
}

// Saves from before the claim's moment was kept read as they did; a moment of another date (claimed
// since by a build without it) or one that cannot be read leaves the date to count alone; a claim
// far ahead of the clock was made on a wrong clock and restarts the cycle instead of locking it.
TEST_F(DailyRewardsTest, StoredClaimsOldFarAheadOrOddReadSafely) {
    struct Case {
        const char* name;
        const char* date;
        const char* instant;  // nullptr: not stored
        int available, todaysDay;
        const char* log;      // nullptr: nothing at warning level
    } const cases[] = {
        {"a save with only the date", "2026-12-24", nullptr, 1, 4, nullptr},
        {"claimed today in an old save", "2026-12-25", nullptr, 0, 3, nullptr},
        {"a moment of an older claim", "2026-12-24", "2026-12-20T23:00:00+14:00", 1, 4, nullptr},
        {"a moment that cannot be read", "2026-12-24", "2026-12-24T25:00:00+00:00", 1, 4, "its date 2026-12-24 alone counts"},
        {"a zone no clock has", "2026-12-24", "2026-12-24T10:00:00+19:00", 1, 4, "cannot be read"},
        {"a day ahead: waited for", "2026-12-26", nullptr, 0, 0, "is before the last claim"},
        {"three days ahead", "2026-12-28", nullptr, 1, 1, "more than two days ahead of the device's date 2026-12-25"},
        {"the end of time", "9999-12-31", "9999-12-31T23:59:59+00:00", 1, 1, "the clock was wrong when it was made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::setString("LastRewardTime", c.date);
        Prefs::setInt("LastReward", 3);
        Prefs::deleteKey("LastRewardInstant");
        if (c.instant) Prefs::setString("LastRewardInstant", c.instant);
        LogCapture log;
        DailyRewards& calendar = open();
        EXPECT_EQ(calendar.GetAvailableRewards(), c.available);
        EXPECT_EQ(calendar.todaysDay(), c.todaysDay);
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log, LogLevel::Warning)) << c.log;
        } else {
            EXPECT_FALSE(log.contains("", LogLevel::Warning));
        }
        if (c.todaysDay == 1) {
            EXPECT_FALSE(Prefs::hasKey("LastRewardTime")) << "the cycle starts again";
            expectSaved("the restart");
        }
        if (c.available == 1) {
            ASSERT_TRUE(calendar.claimPrize());
            EXPECT_EQ(claimedDays.back(), c.todaysDay);
            EXPECT_EQ(Prefs::getString("LastRewardTime"), "2026-12-25");
        }
    }
}

TEST_F(DailyRewardsTest, UnreadableBookkeepingRestartsTheCycleWithALogLine) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each joins
        // its two writes with a comma operator.
        void (*store)();
    };
    const Case cases[] = {
        {"not a date", [] { Prefs::setString("LastRewardTime", "yesterday-ish"), Prefs::setInt("LastReward", 3); }},
        {"no such day", [] { Prefs::setString("LastRewardTime", "2026-02-30"), Prefs::setInt("LastReward", 3); }},
        {"stored as a number", [] { Prefs::setInt("LastRewardTime", 20261224), Prefs::setInt("LastReward", 3); }},
        {"day outside the cycle", [] { Prefs::setString("LastRewardTime", "2026-12-24"), Prefs::setInt("LastReward", 9); }},
    };
    // The cases fail at different stages: text that is no date, a well-formed date that is not in
    // the calendar, a number where text is expected, and a day number beyond the seven. The last
    // one has a valid date, yesterday, so only the 9 can cause the restart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are written anew each time, because the restart in the previous case removed
        // the stored date.
        c.store();
        LogCapture log;
        DailyRewards& calendar = open();
        EXPECT_EQ(calendar.GetAvailableRewards(), 1);
        EXPECT_EQ(calendar.todaysDay(), 1);
        EXPECT_TRUE(log.contains("cycle starts again at day 1", LogLevel::Warning));
        EXPECT_FALSE(Prefs::hasKey("LastRewardTime"));
        expectSaved("the restart");
    }
}

TEST_F(DailyRewardsTest, TheBadgeShowsWhileARewardWaitsAndGoesWithTheClaim) {
    // The scene starts with the badge hidden, so seeing it means that the controller switched it
    // on.
    open();
    EXPECT_TRUE(active("Canvas/Badge")) << "a reward is waiting";
    // No frame runs before the next check: the badge has to go during the claim itself.
    DailyRewards::ins->claimPrize();
    EXPECT_FALSE(active("Canvas/Badge")) << "claimed: nothing waits any more";

    open();
    EXPECT_FALSE(active("Canvas/Badge")) << "already claimed today";
    // Today's reward is already claimed, so the controller has nothing to show, and it does not
    // hide a badge that the scene switched on.
    open(true, true);
    EXPECT_TRUE(active("Canvas/Badge")) << "with nothing waiting the badge stays as the scene set it";
}

TEST_F(DailyRewardsTest, TheWindowMarksTheDaysAndClaimsFromItsButton) {
    claimDaily(2, false);
    // Set after the two claims, replacing the 300 coins they paid, so that the balance shown
    // starts from a round number.
    Prefs::setInt(prefkeys::kCoins, 1000);
    DailyRewards& calendar = open(false);
    calendar.showWindow();
    const std::string w = "Canvas/DailyRewardsWindow/";
    EXPECT_TRUE(calendar.isWindowOpen());
    EXPECT_EQ(textOf(w + "Days/Day3/Title"), "DAY 3");
    EXPECT_EQ(textOf(w + "Days/Day7/Amount"), "700");
    EXPECT_TRUE(active(w + "Days/Day2/Claimed"));
    // Day 3 is next in the cycle: marked as today but not yet as claimed.
    EXPECT_FALSE(active(w + "Days/Day3/Claimed"));
    EXPECT_TRUE(active(w + "Days/Day3/Today"));
    EXPECT_EQ(textOf(w + "ClaimButton/Text"), "CLAIM 300 COINS");
    EXPECT_EQ(textOf(w + "Coins/Text"), "1,000");

    scene().find("Canvas/DailyRewardsWindow/ClaimButton")->getComponent<Button>()->click();
    EXPECT_EQ(claimedDays.back(), 3);
    EXPECT_TRUE(active(w + "Days/Day3/Claimed"));
    EXPECT_FALSE(active(w + "ClaimButton"));
    EXPECT_TRUE(active(w + "NextText"));
    // The text counts up over time, so two seconds are let pass before 1,000 + 300 is expected in
    // it.
    step(2.0f);
    EXPECT_EQ(textOf(w + "Coins/Text"), "1,300") << "the balance has counted up to the new one";

    date += days{1};  // midnight passes with the window open
    // Nothing is reloaded here: the open window has to notice the new date by itself within one
    // frame.
    frames(1);
    EXPECT_TRUE(active(w + "ClaimButton"));
    EXPECT_TRUE(active(w + "Days/Day4/Today"));

    scene().find("Canvas/DailyRewardsWindow/CloseButton")->getComponent<Button>()->click();
    EXPECT_FALSE(calendar.isWindowOpen());
    calendar.showWindow();
    // The result tells whether something took the key press. The open calendar takes the first
    // one; once closed, it must no longer be in line for the second.
    EXPECT_TRUE(BackNavigation::dispatch());
    EXPECT_FALSE(calendar.isWindowOpen()) << "the back key closes the calendar";
    EXPECT_FALSE(BackNavigation::dispatch()) << "and leaves the next press to the screen";
}

TEST_F(DailyRewardsTest, InTheGameplaySceneTheCoinsGoThroughTheGameManagersBalance) {
    // The game manager keeps the coin balance in memory and writes it back with every change: a
    // claim written only to the store would be lost at its next save.
    Prefs::setInt(prefkeys::kCoins, 50);
    keepStored();
    std::string gameplay = flowScene();
    const std::string objects = R"("objects": [)";
    // The calendar is placed right after the opening bracket of the objects list, and its trailing
    // comma separates it from the object that used to be first.
    gameplay.insert(gameplay.find(objects) + objects.size(), R"({"name": "DailyRewards", "components": [
        {"type": "DailyRewards", "rewards": [{"unit": "Coins", "reward": 100}]}, {"type": "IntegrationDailyRewards"}]},)");
    load(gameplay);
    frames(1);
    ASSERT_NE(GameManager::ins, nullptr);
    ASSERT_TRUE(DailyRewards::ins->claimPrize());
    EXPECT_EQ(GameManager::ins->getCoins(), 150);
    // This save writes the manager's own balance over the stored one. If the claim had gone past
    // the manager, 50 would be written back here and the 100 coins lost.
    GameManager::ins->saveCoins();
    EXPECT_EQ(Prefs::getInt(prefkeys::kCoins), 150);
    expectSaved("the claim");
}

class ShippedGarage : public DailyRewardsTest {
protected:
    ShippedGarage() {
        // The base constructor has already written the window template into this folder, and
        // copying onto an existing file is an error unless overwriting is asked for.
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(ShippedGarage, ANewDayLightsTheBadgeAndTheDailyButtonOpensTheCalendarThatPaysCoins) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    ASSERT_TRUE(engine.scenes().loadSceneNow("MainMenu"));
    frames(1);
    const std::string button = "Main/Canvas/MainMenuWindow/DailyRewardsButton";
    // Nothing has been claimed in this store, so the first day's reward is waiting as soon as the
    // menu has run a frame.
    EXPECT_TRUE(active(button + "/Badge"));
    scene().find(button)->getComponent<Button>()->click();
    ASSERT_TRUE(active("Main/Canvas/DailyRewardsWindow"));
    scene().find("Main/Canvas/DailyRewardsWindow/ClaimButton")->getComponent<Button>()->click();
    EXPECT_FALSE(active(button + "/Badge"));
    // The balance started at zero, so the first day pays 100, and both keys show the same amount.
    EXPECT_EQ(Prefs::getInt(prefkeys::kCoins), 100);
    EXPECT_EQ(Prefs::getInt(prefkeys::kMyRewardKey), 100);
    step(2.0f);
    EXPECT_EQ(textOf("Main/Canvas/DailyRewardsWindow/Coins/Text"), "100");
}

// Puts a recording device in place of the platform's services for the length of a test. It is
// uninstalled in the destructor body, before the member itself is destroyed, so the global pointer
// never outlives it.
class Sharing : public GameScene {
protected:
    Sharing() { Device::install(&device); }
    ~Sharing() override { Device::install(nullptr); }
    HeadlessDeviceServices device;
};

TEST_F(Sharing, OnlyHttpsLinksAreHandedToTheBrowserAndAndroidWaitsForItsShareSheet) {
    load(R"({"scene": "Test", "objects": [{"name": "FacebookManager", "components": [{"type": "FacebookManager"}]}]})");
    ASSERT_NE(FacebookManager::ins, nullptr);
    // The three links are plain http, another scheme and no link at all; each has to be refused
    // with a warning.
    for (const char* link : {"http://countersteer.example.com/", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(link);
        LogCapture log;
        EXPECT_FALSE(FacebookManager::ins->shareLink(link));
        EXPECT_TRUE(log.contains("refused to share the link", LogLevel::Warning));
    }
    EXPECT_TRUE(device.openedUrls().empty());

    EXPECT_TRUE(FacebookManager::ins->shareLink("https://countersteer.example.com/"));
    EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://countersteer.example.com/"}));

    // The same link went through a moment ago, so only the change of platform can explain the
    // refusal. The count of one still comes from that earlier call.
    device.setPlatform(PlatformId::Android);
    LogCapture log;
    EXPECT_FALSE(FacebookManager::ins->shareLink("https://countersteer.example.com/"));
    EXPECT_TRUE(log.contains("not available on Android"));
    EXPECT_EQ(device.openedUrls().size(), 1u);
}

TEST_F(Sharing, TheLauncherStartsTheGameplayScene) {
    writeContent("build.json", R"({"scenes": ["Launcher", "Game"]})");
    writeContent("scenes/Launcher.json", shippedFile("scenes/Launcher.json"));
    // A single object is enough for the Game scene, because only the name of the active scene is
    // checked.
    writeContent("scenes/Game.json", R"({"scene": "Game", "objects": [{"name": "Stand-in"}]})");
    SceneManager& scenes = engine.scenes();
    ASSERT_TRUE(scenes.loadBuildList());
    ASSERT_TRUE(scenes.loadSceneNow("Launcher"));
    // The launcher changes scene by itself once it runs, so it is given two frames before the name
    // is read.
    frames(2);
    EXPECT_EQ(scenes.activeSceneName(), "Game");
}

}  // namespace
}  // namespace cs::test

#pragma once
// The daily-reward calendar: a cycle of growing rewards (seven in the garage), one claim per
// calendar day of the device. Claiming on consecutive days walks through the cycle; after its last
// day the next claim starts it again at day 1, and a day without a claim starts it again too.
//
// Its bookkeeping lives in the preference store under keys of its own:
//   "LastRewardTime"     string  local date of the last claim, "YYYY-MM-DD"
//   "LastReward"         int     day of the cycle (1-based) that claim took
//   "LastRewardInstant"  string  the moment of that claim as the device's clock and zone told it,
//                                "YYYY-MM-DDTHH:MM:SS+HH:MM" (local time and its offset from UTC);
//                                saves from before it have only the date, and read as they did
//   "DebugTime"          int     days added to the device's clock, to try the calendar out
//                                (--pref DebugTime=int:1 plays tomorrow)
// The claim keys are deleted when the cycle restarts.
//
// A new day: the device's local date has moved past the claim's, and the midnight that ended the
// claim's day in the zone it was made in has passed. The second is a fixed moment, whatever zone the
// device is in later, so moving the time zone east (UTC-12 to UTC+14 shows tomorrow's date at once)
// opens nothing early; a player who stays in one zone sees the calendar turn at local midnight as
// before. Moving west only delays the next claim until the local date has caught up. A day is missed
// (the cycle starts again) only when both the local date and the claim's zone say so.
//
// The device clock is not trusted further than it must be: a date before the last claim (the
// clock set back) grants nothing until the day after that claim comes round, so no rewinding can
// win a second claim. A last claim more than two days ahead of the clock cannot come from a zone
// or a clock correction: the clock was wrong when it was made (a date of 9999 would lock the
// calendar for ever), so the cycle starts again with a log line. So does a stored date that cannot
// be read.
//
// The window (templates/ui/DailyRewardsWindow.json) shows every day of the cycle with its picture
// and amount, marks the days claimed and today's, and holds the claim and close buttons; they are
// wired here, so the template needs no bound calls. Others follow the claims through the
// class-wide `onClaimPrize` event and read the day from `claimedDay()`.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"

namespace cs {

class Button;
class Image;
class Text;

class DailyRewards : public Component {
public:
    /// One day's reward: what it is called ("Coins"), how much, and its picture (a shape or an
    /// image file of the content folder).
    struct Reward {
        std::string unit;
        int reward = 0;
        std::string sprite;
        static void describe(Fields<Reward>& f);
    };
    /// A moment as the device tells it: the instant, and the offset of its time zone from UTC
    /// (local time = utc + offset).
    struct Moment {
        std::chrono::sys_seconds utc;
        std::chrono::seconds offset{0};
    };
    /// The device's clock and zone. Tests install their own.
    using Clock = std::function<Moment()>;

    static void describe(Fields<DailyRewards>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    /// Rewards that can be claimed now: 1 on a day without a claim, else 0.
    [[nodiscard]] int GetAvailableRewards();
    /// The reward of `day` (1-based). Any other day gives an empty reward and a log line.
    [[nodiscard]] Reward GetReward(int day) const;
    /// Claims today's reward: stores the claim, raises `onClaimPrize` and updates the window.
    /// Returns false, changing nothing, when today's reward has been claimed already.
    bool claimPrize();
    /// The day of the claim `onClaimPrize` is announcing.
    [[nodiscard]] static int claimedDay() { return claimedDay_; }

    /// The day today's claim takes (or took, once claimed), 1-based; 0 while the clock is behind.
    [[nodiscard]] int todaysDay();
    /// Days of the current cycle already claimed.
    [[nodiscard]] int claimedDays();

    void showWindow();
    void closeWindow();
    [[nodiscard]] bool isWindowOpen() const;

    /// Replaces the device clock; an empty clock puts it back.
    static void setClock(Clock clock);
    /// The moment the calendar counts with: the clock's plus "DebugTime" days.
    [[nodiscard]] static Moment now();
    /// The local date of now().
    [[nodiscard]] static std::chrono::sys_days today();

    static inline DailyRewards* ins = nullptr;
    /// A reward was claimed; read the day from claimedDay().
    static inline Event onClaimPrize;

    std::vector<Reward> rewards;
    Ref<SceneObject> window;

private:
    // Where the stored claims leave today.
    struct Status {
        int available = 0;
        int todaysDay = 0;      // 0: nothing today (the clock is behind the last claim)
        int claimedDays = 0;    // of the current cycle
        std::optional<std::chrono::sys_seconds> opensAt;  // nothing now, but the next claim opens then
    };
    Status evaluate();
    void restartCycle();
    void findWindowControls();
    void updateWindow();

    struct DayTile {
        Ref<Text> title, amount;
        Ref<Image> icon;
        Ref<SceneObject> claimed, today;
    };
    std::vector<DayTile> tiles_;
    Ref<Button> claimButton_, closeButton_;
    Ref<Text> claimText_, nextText_;
    std::chrono::sys_days shownDate_{};  // the day the window shows
    std::optional<std::chrono::sys_seconds> shownOpensAt_;  // when the window's "come back" ends
    bool reportedClockBehind_ = false;
    bool reportedZoneAhead_ = false;
    bool backRegistered_ = false;

    static inline int claimedDay_ = 0;
    static inline Clock clock_;
};

}  // namespace cs

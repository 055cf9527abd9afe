#include "services/DailyRewards.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "flow/BackNavigation.h"

namespace cs {

namespace {

constexpr std::string_view kLastRewardTime = "LastRewardTime";
constexpr std::string_view kLastReward = "LastReward";
constexpr std::string_view kLastRewardInstant = "LastRewardInstant";
constexpr std::string_view kDebugTime = "DebugTime";
constexpr int kMaxDebugShift = 36500;  // days; a century either way is plenty for trying things out
// How far a last claim may lie ahead of the clock and still be waited for. A zone moved west shows a
// date up to a day behind the claim's; a clock corrected after the claim is minutes out. Beyond
// this the clock was wrong when the claim was made.
constexpr std::chrono::days kMaxDateLead{2};
constexpr std::chrono::hours kMaxInstantLead{48};
// Offsets from UTC a zone can have (the widest in use are -12:00 and +14:00).
constexpr std::chrono::hours kMaxZoneOffset{18};
constexpr const char* kTag = "DailyRewards";

// The device's clock and zone: the local date is the day the player sees on the device, which is
// what "one claim a day" means to them; the instant is what no zone change moves.
DailyRewards::Moment deviceNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {std::chrono::sys_seconds{std::chrono::seconds{now}}, std::chrono::seconds{local.tm_gmtoff}};
}

std::chrono::sys_days localDate(const DailyRewards::Moment& m) {
    return std::chrono::floor<std::chrono::days>(m.utc + m.offset);
}

// Zero-padded to the ten characters parseDate insists on, so 7 March 2025 becomes 2025-03-07 and
// reads back as the same day.
std::string formatDate(std::chrono::sys_days date) {
    const std::chrono::year_month_day ymd{date};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

// "YYYY-MM-DD" and nothing else, naming a real date.
std::optional<std::chrono::sys_days> parseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // With the digits checked first, std::stoi below can neither throw nor accept a sign or a
    // blank.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // Without this test 2025-02-30 would pass and turn into 2 March in the conversion to sys_days.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd};
}

// The moment of a claim as stored: its local time and the zone's offset, "2026-12-25T20:00:00-12:00".
std::string formatInstant(const DailyRewards::Moment& m) {
    using namespace std::chrono;
    const sys_seconds local = m.utc + m.offset;
    const hh_mm_ss<seconds> time{local - floor<days>(local)};
    const long long offsetMinutes = duration_cast<minutes>(m.offset).count();
    const long long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d%c%02lld:%02lld", formatDate(floor<days>(local)).c_str(),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
    return text;
}

// formatInstant's form and nothing else: a real date, a time of day, an offset a zone can have.
std::optional<DailyRewards::Moment> parseInstant(const std::string& text) {
    using namespace std::chrono;
    if (text.size() != 25 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
        text[22] != ':')
        return std::nullopt;
    for (size_t i : {11, 12, 14, 15, 17, 18, 20, 21, 23, 24})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const std::optional<sys_days> date = parseDate(text.substr(0, 10));
    const auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int h = two(11), m = two(14), sec = two(17), oh = two(20), om = two(23);
    if (!date || h > 23 || m > 59 || sec > 59 || om > 59) return std::nullopt;
    const seconds offset = (text[19] == '-' ? -1 : 1) * (hours{oh} + minutes{om});
    if (abs(offset) > kMaxZoneOffset) return std::nullopt;
    const sys_seconds local = sys_seconds{*date} + hours{h} + minutes{m} + seconds{sec};
    return DailyRewards::Moment{local - offset, offset};
}

// An instant for a log line, in UTC: "2026-12-26 12:00 UTC".
std::string formatUtc(std::chrono::sys_seconds t) {
    using namespace std::chrono;
    const hh_mm_ss<seconds> time{t - floor<days>(t)};
    char text[48];
    std::snprintf(text, sizeof text, "%s %02d:%02d UTC", formatDate(floor<days>(t)).c_str(), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A part that is not found gives a null Ref and adds its path to `missing`, so the caller can go
// on and name all the gaps in one warning.
template <class T>
Ref<T> componentAt(SceneObject* root, const std::string& path, std::string& missing) {
    SceneObject* o = root ? root->find(path) : nullptr;
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) missing += (missing.empty() ? "" : ", ") + path;
    return Ref<T>(c);
}

}  // namespace

void DailyRewards::Reward::describe(Fields<Reward>& f) {
    f.add("unit", &Reward::unit);
    f.add("reward", &Reward::reward);
    f.add("sprite", &Reward::sprite);
}

void DailyRewards::describe(Fields<DailyRewards>& f) {
    f.add("rewards", &DailyRewards::rewards);
    f.add("window", &DailyRewards::window);
}

void DailyRewards::OnCreate() {
    ins = this;
    if (rewards.empty())
        Log::warning(kTag, object().path() + " [DailyRewards].rewards: empty; the calendar has nothing to give");
    findWindowControls();
    if (claimButton_) claimButton_->onClick.addListener(*this, [this] { claimPrize(); });
    if (closeButton_) closeButton_->onClick.addListener(*this, [this] { closeWindow(); });
}

void DailyRewards::OnStart() {
    if (window) window->setActive(false);
}

void DailyRewards::OnFrame() {
    if (!isWindowOpen()) return;
    BackNavigation::poll();
    // Left open past midnight (or until the claim's day has ended in the zone it was made in), the
    // window turns to the new day.
    if (today() != shownDate_ || (shownOpensAt_ && now().utc >= *shownOpensAt_)) updateWindow();
}

void DailyRewards::OnDestroy() {
    if (backRegistered_) BackNavigation::remove(this);
    // A newer calendar may have taken over `ins` in its own OnCreate; only the current holder
    // clears it.
    if (ins == this) ins = nullptr;
}

void DailyRewards::setClock(Clock clock) { clock_ = std::move(clock); }

DailyRewards::Moment DailyRewards::now() {
    Moment m = clock_ ? clock_() : deviceNow();
    const int shift = std::clamp(Prefs::getInt(kDebugTime, 0), -kMaxDebugShift, kMaxDebugShift);
    m.utc += std::chrono::days{shift};
    return m;
}

std::chrono::sys_days DailyRewards::today() { return localDate(now()); }

int DailyRewards::GetAvailableRewards() { return evaluate().available; }

DailyRewards::Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) {
        Log::error(kTag, "no reward for day " + std::to_string(day) + " of a " + std::to_string(rewards.size()) + "-day cycle");
        return {};
    }
    return rewards[static_cast<size_t>(day - 1)];
}

int DailyRewards::todaysDay() { return evaluate().todaysDay; }

int DailyRewards::claimedDays() { return evaluate().claimedDays; }

void DailyRewards::restartCycle() {
    Prefs::deleteKey(kLastRewardTime);
    Prefs::deleteKey(kLastReward);
    Prefs::deleteKey(kLastRewardInstant);
    Prefs::save();
}

DailyRewards::Status DailyRewards::evaluate() {
    const int cycle = static_cast<int>(rewards.size());
    const Status fresh{1, 1, 0, {}};
    if (cycle == 0) return {};
    if (!Prefs::hasKey(kLastRewardTime)) return fresh;

    // A value stored with another type reads as the default, which cannot be parsed either.
    const std::string text = Prefs::getString(kLastRewardTime, "");
    const std::optional<std::chrono::sys_days> last = parseDate(text);
    if (!last) {
        Log::warning(kTag, "the date of the last claim, " + format::quoted(text) + ", cannot be read; the cycle starts again at day 1");
        restartCycle();
        return fresh;
    }
    const int lastDay = Prefs::getInt(kLastReward, 0);
    if (lastDay < 1 || lastDay > cycle) {
        Log::warning(kTag, "the day of the last claim, " + std::to_string(lastDay) + ", is not a day of the " +
                               std::to_string(cycle) + "-day cycle; the cycle starts again at day 1");
        restartCycle();
        return fresh;
    }

    // The moment of the last claim, when this build made it. A save from before it has only the
    // date; one whose moment is of another day was claimed since by a build that did not keep it.
    std::optional<Moment> claimed;
    if (Prefs::hasKey(kLastRewardInstant)) {
        const std::string stored = Prefs::getString(kLastRewardInstant, "");
        claimed = parseInstant(stored);
        if (!claimed) {
            Log::warning(kTag, "the moment of the last claim, " + format::quoted(stored) + ", cannot be read; its date " + text +
                                   " alone counts");
            Prefs::deleteKey(kLastRewardInstant);
            Prefs::save();
        } else if (localDate(*claimed) != *last) {
            claimed.reset();
        }
    }

    const Moment m = now();
    const std::chrono::sys_days date = localDate(m);
    if (*last - date > kMaxDateLead || (claimed && claimed->utc - m.utc > kMaxInstantLead)) {
        Log::warning(kTag, "the last claim, on " + text + ", is more than two days ahead of the device's date " + formatDate(date) +
                               ": the clock was wrong when it was made; the cycle starts again at day 1");
        restartCycle();
        return fresh;
    }
    const auto gap = (date - *last).count();
    if (gap < 0) {
        // The device says it is earlier than the last claim: the clock was set back (or the player
        // crossed the date line westwards). Nothing until the day after that claim.
        if (!reportedClockBehind_) {
            Log::warning(kTag, "the device's date " + formatDate(date) + " is before the last claim on " + text +
                                   "; the next reward waits until " + formatDate(*last + std::chrono::days{1}));
            reportedClockBehind_ = true;
        }
        return {0, 0, lastDay, {}};
    }
    // The midnight that ended the claim's day where it was made; for a save with only the date, the
    // device's own midnight, as it always was.
    const std::chrono::sys_seconds dayEnds =
        std::chrono::sys_seconds{*last + std::chrono::days{1}} - (claimed ? claimed->offset : m.offset);
    if (gap == 0) return {0, lastDay, lastDay, {}};
    if (m.utc < dayEnds) {
        if (!reportedZoneAhead_) {
            Log::info(kTag, "the device's date " + formatDate(date) + " is ahead of the zone of the last claim on " + text +
                                ", where that day is not over: the next reward opens at " + formatUtc(dayEnds));
            reportedZoneAhead_ = true;
        }
        return {0, lastDay, lastDay, dayEnds};
    }
    // A new day. The cycle goes on when it is the day after the claim's, locally or where it was made.
    if (gap == 1 || m.utc < dayEnds + std::chrono::days{1}) {
        const int next = lastDay % cycle + 1;
        return {1, next, next == 1 ? 0 : lastDay, {}};
    }
    Log::info(kTag, "no claim since " + text + "; the cycle starts again at day 1");
    restartCycle();
    return fresh;
}

bool DailyRewards::claimPrize() {
    // The claim and what its listeners pay for it (the reward total, the coins) in one commit: a
    // kill between them must not mark the day claimed with nothing paid.
    auto deal = Prefs::transaction();
    const Status s = evaluate();
    if (s.available <= 0) {
        Log::info(kTag, s.todaysDay == 0 ? "no reward to claim while the device's date is before the last claim"
                                         : "today's reward has been claimed already");
        updateWindow();
        return false;
    }
    const Moment moment = now();
    const std::chrono::sys_days date = localDate(moment);
    Prefs::setString(kLastRewardTime, formatDate(date));
    Prefs::setString(kLastRewardInstant, formatInstant(moment));
    Prefs::setInt(kLastReward, s.todaysDay);
    Prefs::save();
    const Reward r = GetReward(s.todaysDay);
    Log::info(kTag, "day " + std::to_string(s.todaysDay) + " claimed on " + formatDate(date) + ": " +
                        std::to_string(r.reward) + " " + r.unit);
    claimedDay_ = s.todaysDay;
    onClaimPrize.invoke();
    deal.commit();
    updateWindow();
    return true;
}

bool DailyRewards::isWindowOpen() const { return window && window->activeInHierarchy(); }

void DailyRewards::showWindow() {
    if (!window) {
        Log::warning(kTag, object().path() + " [DailyRewards].window: not set; the calendar cannot open");
        return;
    }
    // Filled in before it is switched on, so the window does not appear with an earlier day's
    // state.
    updateWindow();
    window->setActive(true);
    // Showing a window that is already open must not add a second back handler. The handler holds
    // `this`, which is why both closeWindow and OnDestroy remove it.
    if (!backRegistered_) {
        BackNavigation::add(this, [this] {
            if (!isWindowOpen()) return false;
            closeWindow();
            return true;
        });
        backRegistered_ = true;
    }
}

void DailyRewards::closeWindow() {
    if (window) window->setActive(false);
    if (backRegistered_) BackNavigation::remove(this);
    backRegistered_ = false;
}

void DailyRewards::findWindowControls() {
    tiles_.clear();
    SceneObject* w = window.get();
    if (!w) return;
    std::string missing;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const std::string day = "Days/Day" + std::to_string(i + 1);
        DayTile t;
        t.title = componentAt<Text>(w, day + "/Title", missing);
        t.amount = componentAt<Text>(w, day + "/Amount", missing);
        t.icon = componentAt<Image>(w, day + "/Icon", missing);
        t.claimed = Ref<SceneObject>(w->find(day + "/Claimed"));
        t.today = Ref<SceneObject>(w->find(day + "/Today"));
        if (!t.claimed || !t.today) missing += (missing.empty() ? "" : ", ") + day + "/Claimed or /Today";
        // The tile is added even when parts of it are missing, so tiles_[i] always belongs to
        // rewards[i]. updateWindow indexes `rewards` by tile, so the list must not shrink after
        // this.
        tiles_.push_back(t);
    }
    claimButton_ = componentAt<Button>(w, "ClaimButton", missing);
    claimText_ = componentAt<Text>(w, "ClaimButton/Text", missing);
    nextText_ = componentAt<Text>(w, "NextText", missing);
    closeButton_ = componentAt<Button>(w, "CloseButton", missing);
    if (!missing.empty())
        Log::warning(kTag, w->path() + ": the calendar window lacks " + missing + "; those parts stay as authored");
}

void DailyRewards::updateWindow() {
    if (!window) return;
    shownDate_ = today();
    const Status s = evaluate();
    shownOpensAt_ = s.opensAt;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int day = static_cast<int>(i) + 1;
        const Reward& r = rewards[i];
        DayTile& t = tiles_[i];
        if (t.title) t.title->setText("DAY " + std::to_string(day));
        if (t.amount) t.amount->setText(format::n0(r.reward));
        if (t.icon && !r.sprite.empty()) t.icon->setSprite(r.sprite);
        if (t.claimed) t.claimed->setActive(day <= s.claimedDays);
        if (t.today) t.today->setActive(day == s.todaysDay);
    }
    if (claimButton_) claimButton_->object().setActive(s.available > 0);
    if (claimText_ && s.available > 0) {
        const Reward r = GetReward(s.todaysDay);
        claimText_->setText("CLAIM " + format::n0(r.reward) + (r.unit.empty() ? "" : " " + upper(r.unit)));
    }
    if (nextText_) {
        nextText_->object().setActive(s.available == 0);
        nextText_->setText(s.todaysDay == 0 ? "CHECK THE DATE OF YOUR DEVICE" : "COME BACK TOMORROW");
    }
}

}  // namespace cs

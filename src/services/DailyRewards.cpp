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
constexpr std::string_view kDebugTime = "DebugTime";
constexpr int kMaxDebugShift = 36500;  // days; a century either way is plenty for trying things out
constexpr const char* kTag = "DailyRewards";

// The local date: the day the player sees on the device, which is what "one claim a day" means
// to them. Held as a day count (sys_days) only for the arithmetic.
std::chrono::sys_days deviceToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year{local.tm_year + 1900} / std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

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
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days{ymd};
}

// A stored text as it may appear in a log line: short and printable.
std::string quoted(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (text.size() > 40) out += "...";
    return "\"" + out + "\"";
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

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
    // Left open past midnight, the window turns to the new day.
    if (today() != shownDate_) updateWindow();
}

void DailyRewards::OnDestroy() {
    if (backRegistered_) BackNavigation::remove(this);
    if (ins == this) ins = nullptr;
}

void DailyRewards::setClock(Clock clock) { clock_ = std::move(clock); }

std::chrono::sys_days DailyRewards::today() {
    const std::chrono::sys_days date = clock_ ? clock_() : deviceToday();
    const int shift = std::clamp(Prefs::getInt(kDebugTime, 0), -kMaxDebugShift, kMaxDebugShift);
    return date + std::chrono::days{shift};
}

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
    Prefs::save();
}

DailyRewards::Status DailyRewards::evaluate() {
    const int cycle = static_cast<int>(rewards.size());
    const Status fresh{1, 1, 0};
    if (cycle == 0) return {};
    if (!Prefs::hasKey(kLastRewardTime)) return fresh;

    // A value stored with another type reads as the default, which cannot be parsed either.
    const std::string text = Prefs::getString(kLastRewardTime, "");
    const std::optional<std::chrono::sys_days> last = parseDate(text);
    if (!last) {
        Log::warning(kTag, "the date of the last claim, " + quoted(text) + ", cannot be read; the cycle starts again at day 1");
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

    const std::chrono::sys_days now = today();
    const auto gap = (now - *last).count();
    if (gap == 0) return {0, lastDay, lastDay};
    if (gap == 1) {
        const int next = lastDay % cycle + 1;
        return {1, next, next == 1 ? 0 : lastDay};
    }
    if (gap > 1) {
        Log::info(kTag, "no claim since " + text + "; the cycle starts again at day 1");
        restartCycle();
        return fresh;
    }
    // The device says it is earlier than the last claim: the clock was set back (or the player
    // crossed the date line westwards). Nothing until the day after that claim.
    if (!reportedClockBehind_) {
        Log::warning(kTag, "the device's date " + formatDate(now) + " is before the last claim on " + text +
                               "; the next reward waits until " + formatDate(*last + std::chrono::days{1}));
        reportedClockBehind_ = true;
    }
    return {0, 0, lastDay};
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
    const std::chrono::sys_days now = today();
    Prefs::setString(kLastRewardTime, formatDate(now));
    Prefs::setInt(kLastReward, s.todaysDay);
    Prefs::save();
    const Reward r = GetReward(s.todaysDay);
    Log::info(kTag, "day " + std::to_string(s.todaysDay) + " claimed on " + formatDate(now) + ": " +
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
    updateWindow();
    window->setActive(true);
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

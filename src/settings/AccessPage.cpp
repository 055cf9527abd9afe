/*
 * Links rows of option buttons to the accessibility settings. OnCreate collects the options into
 * `rows_` and hooks up their clicks; choose writes a setting, and refresh repaints the rows from
 * the stored settings through chosenIndex. The page keeps no copy of a choice, so refresh can run
 * at any time and as often as needed. Row and option numbers are shared by all these methods and
 * must keep the same meaning in each.
 */
#include "settings/AccessPage.h"

#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "settings/AccessOptions.h"
#include "settings/Palette.h"

namespace cs {

namespace {

// The position in this list is the row number that optionCount, chosenIndex and choose switch on,
// so a reordering or a new row has to be carried through all three, and through kRowCount.
constexpr const char* kRows[] = {"ColoursRow", "DashboardRow", "MotionRow", "HapticsRow"};
constexpr int kRowCount = 4;

size_t optionCount(int row) {
    switch (row) {
        case 0: return 2;
        case 1: return AccessOptions::kDashboardScales.size();
        case 2: return 2;
        default: return AccessOptions::kHapticsSteps.size();
    }
}

}  // namespace

void AccessPage::describe(Fields<AccessPage>& f) {
    f.add("optionColor", &AccessPage::optionColor);
    f.add("chosenColor", &AccessPage::chosenColor);
}

void AccessPage::OnCreate() {
    rows_.assign(kRowCount, {});
    for (int r = 0; r < kRowCount; ++r) {
        SceneObject* row = object().find(kRows[r]);
        // With the whole row missing, each of its options still gets a warning and an empty entry.
        for (size_t i = 0; i < optionCount(r); ++i) {
            SceneObject* o = row ? row->find("Option" + std::to_string(i)) : nullptr;
            Button* b = o ? o->getComponent<Button>() : nullptr;
            if (!b) {
                Log::warning("Settings", object().path() + ": no button " + kRows[r] + "/Option" + std::to_string(i) +
                                             "; that choice cannot be made here");
                // The empty entry keeps the later options at their own index; without it, refresh
                // would mark the wrong button.
                rows_[static_cast<size_t>(r)].emplace_back();
                continue;
            }
            const int index = static_cast<int>(i);
            b->onClick.addListener(*this, [this, r, index] { choose(r, index); });
            rows_[static_cast<size_t>(r)].emplace_back(*o);
        }
    }
    // The reset button is optional, and its absence is not logged.
    if (SceneObject* o = object().find("ResetButton"))
        if (Button* b = o->getComponent<Button>()) b->onClick.addListener(*this, [this] { reset(); });
    // Changes made elsewhere (a reset, another window) show here too.
    Palette::onPaletteChanged.subscribe(this, &AccessPage::refresh);
    AccessOptions::onDashboardScaleChanged.subscribe(this, &AccessPage::refresh);
    AccessOptions::onReducedMotionChanged.subscribe(this, &AccessPage::refresh);
    AccessOptions::onHapticsStrengthChanged.subscribe(this, &AccessPage::refresh);
    subscribed_ = true;
    refresh();
}

// Does nothing while `rows_` is still empty.
void AccessPage::OnEnable() { refresh(); }

void AccessPage::OnDestroy() {
    // Without a completed OnCreate there are no subscriptions to take back.
    if (!subscribed_) return;
    Palette::onPaletteChanged.unsubscribeAll(*this);
    AccessOptions::onDashboardScaleChanged.unsubscribeAll(*this);
    AccessOptions::onReducedMotionChanged.unsubscribeAll(*this);
    AccessOptions::onHapticsStrengthChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

// Gives the option to mark. A stored size or strength need not be one of those offered, so the
// nearest one is taken.
int AccessPage::chosenIndex(int row) {
    switch (row) {
        case 0: return Palette::colourBlind() ? 1 : 0;
        case 1: {
            const int p = AccessOptions::dashboardScalePercent();
            // A size of 120 marks 115, 5 away against 10 for 130. The comparison is strict, so a
            // tie keeps the smaller size: 140 marks 130, not 150.
            int best = 0;
            for (size_t i = 0; i < AccessOptions::kDashboardScales.size(); ++i)
                if (std::abs(AccessOptions::kDashboardScales[i] - p) < std::abs(AccessOptions::kDashboardScales[static_cast<size_t>(best)] - p))
                    best = static_cast<int>(i);
            return best;
        }
        case 2: return AccessOptions::reducedMotion() ? 1 : 0;
        default: {
            const float s = AccessOptions::hapticsStrength();
            // A strength of 0.6 marks 0.75 (0.15 away) rather than 0.4 (0.2 away), and 0 marks
            // 0.4.
            int best = 0;
            for (size_t i = 0; i < AccessOptions::kHapticsSteps.size(); ++i)
                if (std::abs(AccessOptions::kHapticsSteps[i] - s) < std::abs(AccessOptions::kHapticsSteps[static_cast<size_t>(best)] - s))
                    best = static_cast<int>(i);
            return best;
        }
    }
}

void AccessPage::refresh() {
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const int chosen = chosenIndex(r);
        for (size_t i = 0; i < rows_[static_cast<size_t>(r)].size(); ++i) {
            SceneObject* o = rows_[static_cast<size_t>(r)][i].get();
            if (!o) continue;
            const bool on = static_cast<int>(i) == chosen;
            if (Image* img = o->getComponent<Image>()) img->color = on ? chosenColor : optionColor;
            // The tick is optional; an option without one still changes colour.
            if (SceneObject* check = o->find("Check")) check->setActive(on);
        }
    }
}

void AccessPage::choose(int row, int index) {
    // The sign is tested first, since a negative index would turn into a huge size_t. An unknown
    // row is measured against the haptics count here and is turned away by the switch below.
    if (index < 0 || static_cast<size_t>(index) >= optionCount(row)) return;
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
    const size_t i = static_cast<size_t>(index);
    switch (row) {
        case 0: Palette::setColourBlind(index == 1); break;
        case 1: AccessOptions::setDashboardScale(AccessOptions::kDashboardScales[i]); break;
        case 2: AccessOptions::setReducedMotion(index == 1); break;
        case 3: AccessOptions::setHapticsStrength(AccessOptions::kHapticsSteps[i]); break;
        default: return;
    }
    // The setters raise no event when the value stays the same, so the page repaints itself rather
    // than rely on one.
    refresh();
}

void AccessPage::reset() {
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
    // Several events may each call refresh during this; the call below covers the case where
    // nothing changed.
    AccessOptions::resetAll();
    refresh();
}

}  // namespace cs

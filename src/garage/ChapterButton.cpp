/*
 * Works out from the preference store whether a chapter is open and how many stars it has earned,
 * and shows both on the button's child objects. OnStart runs init, which reads the unlock state
 * first because the click listener, the sign and the star row all depend on it. A click passes
 * this button to LevelManager, which opens the mission panel for it.
 */
#include "garage/ChapterButton.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "garage/LevelManager.h"

namespace cs {

void ChapterButton::describe(Fields<ChapterButton>& f) {
    f.add("startLevel", &ChapterButton::startLevel);
    f.add("endLevel", &ChapterButton::endLevel);
    f.add("levelName", &ChapterButton::levelName);
}

void ChapterButton::OnStart() { init(); }

void ChapterButton::init() {
    open_ = Prefs::getInt(prefkeys::levelUnlocked(startLevel), 0) == 1;
    if (startLevel == 1) {
        open_ = true;
        Prefs::setInt(prefkeys::levelUnlocked(1), 1);
        Prefs::save();
    }
    Button* button = getComponent<Button>();
    // Clearing first keeps a repeated init from stacking listeners and leaves a closed chapter
    // with none.
    if (button) button->onClick.removeAllListeners();
    if (SceneObject* disabled = object().find("DisabledImage")) disabled->setActive(!open_);
    // A closed chapter's padlock takes the place of its sign rather than lying on top of it.
    if (SceneObject* sign = object().find("Sign")) sign->setActive(open_);
    if (open_ && button) button->onClick.addListener(*this, [this] { OnChapterButtonClicked(); });

    // The stars earned: shown on an open chapter only (a closed one shows how it opens instead).
    if (SceneObject* row = object().find("Stars")) row->setActive(open_);
    if (SceneObject* o = object().find("Stars/StarsText")) {
        if (Text* t = o->getComponent<Text>()) {
            int stars = 0;
            for (int level = startLevel; level <= endLevel; ++level) {
                const int s = Prefs::getInt(prefkeys::levelStars(level), 0);
                // Values outside 1..3 count as nothing, so the sum cannot pass the maximum:
                // missions 1 to 15 with three stars each give "45 / 45".
                if (s >= 1 && s <= 3) stars += s;
            }
            t->setText(std::to_string(stars) + " / " + std::to_string(3 * std::max(0, endLevel - startLevel + 1)));
        }
    }
}

void ChapterButton::OnChapterButtonClicked() {
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
    if (LevelManager::ins) LevelManager::ins->showLevelPanel(*this);
}

}  // namespace cs

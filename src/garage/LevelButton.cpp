/*
 * Shows a mission's number, lock and stars, and on a click records it as current and has
 * LevelManager load its scene. The number is held only in the label: init writes it and
 * levelNumber parses it back for each store key, so the label must be set first.
 */
#include "garage/LevelButton.h"

#include <charconv>

#include "audio/SoundManager.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "garage/LevelManager.h"

namespace cs {

void LevelButton::describe(Fields<LevelButton>&) {}

void LevelButton::OnCreate() {
    if (SceneObject* o = object().find("Text")) text = o->getComponent<Text>();
}

void LevelButton::init(std::string _levelName, std::string levelIndex) {
    levelName = std::move(_levelName);
    // Covers an init that comes before OnCreate has found the label.
    if (!text) OnCreate();
    if (text) text->setText(levelIndex);
    locked = Prefs::getInt(prefkeys::levelUnlocked(levelNumber()), 0) != 1;
    if (SceneObject* lock = object().find("LockedImage")) lock->setActive(locked);
    if (SceneObject* stars = object().find("Stars")) stars->setActive(!locked);
    if (!locked) initLevelStars();
}

void LevelButton::initLevelStars() {
    // All go dark first, so a repeated call cannot leave old stars lit.
    for (const char* path : {"Stars/1/Image", "Stars/2/Image", "Stars/3/Image"})
        if (SceneObject* o = object().find(path)) o->setActive(false);
    const int stars = Prefs::getInt(prefkeys::levelStars(levelNumber()), 0);
    if (stars < 1 || stars > 3) return;
    for (int i = 1; i <= stars; ++i)
        if (SceneObject* o = object().find("Stars/" + std::to_string(i) + "/Image")) o->setActive(true);
}

void LevelButton::OnLevelButtonClicked() {
    if (locked) return;
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
    Prefs::setInt(prefkeys::kCurrentLevelIndex, levelNumber());
    Prefs::save();
    if (LevelManager::ins) LevelManager::ins->loadLevel(levelName);
}

int LevelButton::levelNumber() const {
    if (!text) return 0;
    const std::string& s = text->getText();
    int n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole label must be a number: "12" gives 12, while "12a" or an empty label gives 0.
    return ec == std::errc() && end == s.data() + s.size() ? n : 0;
}

}  // namespace cs

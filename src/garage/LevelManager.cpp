/*
 * Drives the mission selection by switching panels of one scene on and off. OnStart finds the
 * panels and wires the buttons once; showLevelPanel then refills the same fixed row of buttons for
 * the chapter picked, so the listeners stay while the labels change. Both menu exits go through
 * loadLevel, which covers the screen and notes the frame of the request. OnFrame and OnBack share
 * that frame number: one uses it to detect a load that failed, the other to ignore the back key
 * meanwhile.
 */
#include "garage/LevelManager.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/platform/DeviceServices.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "flow/BackNavigation.h"
#include "garage/ChapterButton.h"
#include "garage/LevelButton.h"

namespace cs {

void LevelManager::describe(Fields<LevelManager>&) {}

void LevelManager::OnCreate() {
    Device::services().setKeepScreenAwake(true);
    ins = this;
    BackNavigation::add(this, [this] { return OnBack(); });
}

void LevelManager::OnDestroy() {
    BackNavigation::remove(this);
    // Cleared only while it still points here, so that another instance that has registered itself
    // in the meantime keeps its place.
    if (ins == this) ins = nullptr;
}

void LevelManager::OnStart() {
    chapterPanel = scene().findIncludingInactive("Canvas/ChapterPanel");
    levelPanel = scene().findIncludingInactive("Canvas/LevelPanel");
    loadingImage = scene().findIncludingInactive("Canvas/LoadingImage");
    // One missing panel ends the setup before any button gets a listener. OnFrame and OnBack can
    // still run, because they test each panel before using it.
    if (!chapterPanel || !levelPanel || !loadingImage) {
        Log::error("Garage", "the mission selection needs Canvas/ChapterPanel, Canvas/LevelPanel and Canvas/LoadingImage");
        return;
    }
    loadingImage->setActive(false);
    levelPanel->setActive(false);
    chapterPanel->setActive(true);
    if (SceneObject* close = levelPanel->find("CloseButton"))
        if (Button* b = close->getComponent<Button>()) b->onClick.addListener(*this, [this] { closeLevelPanel(); });
    if (SceneObject* close = chapterPanel->find("CloseButton"))
        if (Button* b = close->getComponent<Button>()) b->onClick.addListener(*this, [this] { loadMainMenu(); });
    initLevelPanel();
}

void LevelManager::OnFrame() {
    BackNavigation::poll();
    // A successful load replaces this scene at the end of the frame that asked for it: still being
    // here a frame later means it did not happen.
    if (loadRequestedFrame_ >= 0 && Time::frameCount() > loadRequestedFrame_) {
        // A request made in frame 120 is left alone during frame 120 and given up in frame 121.
        // Going back to -1 makes this run once per request and lets the back key work again.
        loadRequestedFrame_ = -1;
        if (loadingImage) loadingImage->setActive(false);
    }
}

void LevelManager::initLevelPanel() {
    SceneObject* buttons = levelPanel ? levelPanel->find("LevelButtons") : nullptr;
    if (!buttons) return;
    for (LevelButton* lb : buttons->getComponentsInChildren<LevelButton>(true)) {
        Button* b = lb->getComponent<Button>();
        if (!b) continue;
        Ref<LevelButton> target(lb);
        // Wired once per scene, not per chapter, or one click would open a mission several times.
        // The Ref is tested at click time, so a button that is gone is skipped.
        b->onClick.addListener(*lb, [target] {
            if (target) target->OnLevelButtonClicked();
        });
    }
}

// Maps a chapter's mission range onto the buttons from the first one up. With startLevel 16 and
// endLevel 25 the count is 10: LevelButton_1 to LevelButton_10 show missions 16 to 25, and 11 to
// 15 stay hidden.
void LevelManager::showLevelPanel(ChapterButton& cb) {
    SceneObject* buttons = levelPanel ? levelPanel->find("LevelButtons") : nullptr;
    if (!buttons) return;
    // Hiding all buttons first keeps a short chapter from showing the tail of a longer one opened
    // before it.
    for (int i = 1; i <= kLevelButtons; ++i)
        if (SceneObject* o = buttons->find("LevelButton_" + std::to_string(i))) o->setActive(false);
    const int count = cb.endLevel - cb.startLevel + 1;
    if (count > kLevelButtons)
        Log::error("Garage", "the chapter on \"" + cb.object().name() + "\" has " + std::to_string(count) +
                                 " missions; the panel shows the first " + std::to_string(kLevelButtons));
    // A count of zero or less skips the loop and leaves the panel without buttons. Here k counts
    // from 0, while the object names count from 1.
    for (int k = 0; k < std::min(count, kLevelButtons); ++k) {
        SceneObject* o = buttons->find("LevelButton_" + std::to_string(k + 1));
        if (!o) continue;
        o->setActive(true);
        if (LevelButton* lb = o->getComponent<LevelButton>()) lb->init(cb.levelName, std::to_string(cb.startLevel + k));
    }
    if (SceneObject* title = levelPanel->find("TitleText"))
        if (Text* t = title->getComponent<Text>())
            t->setText("MISSIONS " + std::to_string(cb.startLevel) + " \u2013 " + std::to_string(cb.endLevel));
    levelPanel->setActive(true);
}

void LevelManager::closeLevelPanel() {
    if (levelPanel) levelPanel->setActive(false);
}

void LevelManager::loadLevel(const std::string& name) {
    SceneManager* m = scene().manager();
    // Checked before the loading image appears, so an unknown name leaves the menu as it was, with
    // no request pending.
    if (!m || m->buildIndexOf(name) < 0) {
        Log::error("Garage", "cannot open \"" + name + "\": it is not in the build list");
        return;
    }
    if (loadingImage) loadingImage->setActive(true);
    loadRequestedFrame_ = Time::frameCount();
    m->loadScene(name);
}

void LevelManager::loadMainMenu() { loadLevel("MainMenu"); }

void LevelManager::loadVehicleMenu() { loadLevel("VehicleMenu"); }

bool LevelManager::OnBack() {
    // Reports the key as used without acting on it, so that a second press cannot ask for another
    // scene.
    if (loadRequestedFrame_ >= 0) return true;  // already on the way out
    if (levelPanel && levelPanel->activeSelf()) closeLevelPanel();
    else loadMainMenu();
    return true;
}

}  // namespace cs

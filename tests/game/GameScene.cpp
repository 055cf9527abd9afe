/*
 * Gives a game test a known starting state and takes it down again in a fixed order. The
 * constructor installs a new in-memory preference store, clears input and sets the poll that feeds
 * input and ads on each frame. TearDown() checks for unsaved writes while a store is still
 * installed, since the destructor then uninstalls it. Audio belongs to the whole process, so a
 * test that changes the device has to restore it for the tests after it.
 */
#include "game/GameScene.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ComponentTypes.h"
#include "core/ads/OfflineAdNetwork.h"
#include "core/audio/Audio.h"
#include "core/input/Input.h"
#include "core/scene/SceneObject.h"
#include "core/ui/UiInput.h"
#include "core/ui/Text.h"

namespace cs::test {

std::string GameScene::textOf(const std::string& path) {
    SceneObject* o = scene().findIncludingInactive(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->getText() : "<missing " + path + ">";
}

bool GameScene::active(const std::string& path) {
    SceneObject* o = scene().findIncludingInactive(path);
    return o && o->activeInHierarchy();
}

void GameScene::restoreFixtureAudio() {
    Audio::stop();
    AudioOptions silent;
    silent.output = AudioOutput::Silent;
    Audio::start(silent);
}

std::string GameScene::repoFile(const std::string& relative) {
    // __FILE__ is in tests/game, so two levels up is the top of the repository. If the compiler
    // was given a relative path, the result depends on the working directory.
    const auto root = std::filesystem::path(__FILE__).parent_path() / "../..";
    std::ifstream in(root / relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void GameScene::useCountingAudio() {
    Audio::stop();
    AudioOptions counting;
    counting.output = AudioOutput::Silent;
    counting.advanceSilentDevice = false;
    Audio::start(counting);
}

GameScene::GameScene() : store(PreferenceStore::openInMemory()) {
    // A function-local static runs its initialiser once per process, so later fixtures reuse the
    // registration and the audio device.
    static const bool registered = [] {
        registerComponentTypes();
        // Sounds go to the silent device: no sound card is needed, and none is probed.
        AudioOptions silent;
        silent.output = AudioOutput::Silent;
        Audio::start(silent);
        return true;
    }();
    (void)registered;
    Prefs::install(store.get());
    Input::reset();
    resolveScriptedClicks(engine);
    engine.pollInput = [] {
        Input::beginFrame(1.0f / 60.0f);
        ads::AdServices::primary().pump(1.0f / 60.0f);
    };
}

void GameScene::passTouchesToInterface() {
    engine.pollInput = [this] {
        Input::beginFrame(1.0f / 60.0f);
        // Fed after beginFrame(), so the interface sees this frame's input rather than the last
        // one's.
        if (Scene* s = engine.activeScene()) feedUiFromInput(*s);
        ads::AdServices::primary().pump(1.0f / 60.0f);
    };
}

void GameScene::TearDown() { expectSaved("the end of the test"); }

void GameScene::expectSaved(const std::string& after) {
    // Asks the installed store, not the member `store`, because a test may have put another one in
    // its place.
    const std::vector<std::string> keys = Prefs::store().pendingKeys();
    std::string list;
    for (const std::string& k : keys) list += (list.empty() ? "" : ", ") + k;
    EXPECT_TRUE(keys.empty()) << "after " << after << ", written but not saved: " << list;
}

GameScene::~GameScene() {
    engine.scenes().activate(nullptr);  // the scene goes before the store it reads
    Input::setClickResolver(nullptr);
    Input::reset();
    Prefs::install(nullptr);
}

}  // namespace cs::test

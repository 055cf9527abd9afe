#include "game/GameScene.h"

#include <fstream>
#include <random>

#include "ComponentTypes.h"
#include "core/ads/AdNetwork.h"
#include "core/ads/OfflineAdNetwork.h"
#include "core/audio/Audio.h"
#include "core/input/Input.h"
#include "core/scene/Time.h"

namespace cs::test {

namespace {
std::filesystem::path makeTempContent() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-game-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

GameScene::GameScene() : content(makeTempContent()), store(PreferenceStore::openInMemory()), engine(content) {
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
    Time::setTimeScale(1.0f);
    Input::reset();
    engine.pollInput = [] {
        Input::beginFrame(1.0f / 60.0f);
        ads::AdServices::primary().pump(1.0f / 60.0f);
    };
}

GameScene::~GameScene() {
    engine.scenes().activate(nullptr);  // the scene goes before the store it reads
    Input::reset();
    Prefs::install(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
}

void GameScene::writeContent(const std::string& relativePath, const std::string& text) {
    const auto path = content / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

Scene& GameScene::load(const std::string& json) {
    const bool ok = engine.scenes().loadSceneFromText(json, "Test");
    EXPECT_TRUE(ok) << "the test scene did not load";
    return scene();
}

}  // namespace cs::test

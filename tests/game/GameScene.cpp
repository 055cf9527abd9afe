#include "game/GameScene.h"

#include <fstream>
#include <random>

#include "ComponentTypes.h"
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
        return true;
    }();
    (void)registered;
    Prefs::install(store.get());
    Time::setTimeScale(1.0f);
}

GameScene::~GameScene() {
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

#include "core/scene/HeadlessScene.h"

#include <fstream>
#include <random>

#include "core/scene/Time.h"
#include "core/scene/TestComponents.h"

namespace cs::test {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

std::vector<std::string> journalWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

namespace {
std::filesystem::path makeTempContent() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-scene-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

HeadlessScene::HeadlessScene() : content(makeTempContent()), engine(content) {
    registerTestComponents();
    journal().clear();
    Time::setTimeScale(1.0f);
}

HeadlessScene::~HeadlessScene() {
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
}

void HeadlessScene::writeContent(const std::string& relativePath, const std::string& text) {
    const auto path = content / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

Scene& HeadlessScene::load(const std::string& json) {
    const bool ok = engine.scenes().loadSceneFromText(json, "Test");
    EXPECT_TRUE(ok) << "the test scene did not load";
    return scene();
}

}  // namespace cs::test

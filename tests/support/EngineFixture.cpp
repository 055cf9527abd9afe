/*
 * Gives a test its own randomly named content folder under the system's temporary directory, runs
 * an engine over it and removes the folder when the test ends.
 */
#include "support/EngineFixture.h"

#include <fstream>
#include <random>

#include "core/scene/Time.h"

namespace cs::test {

namespace {
std::filesystem::path makeTempContent() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

EngineFixture::EngineFixture() : content(makeTempContent()), engine(content) { Time::setTimeScale(1.0f); }

EngineFixture::~EngineFixture() {
    // With an error_code, remove_all reports a failure without throwing; an exception leaving this
    // destructor would terminate the test program.
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
}

void EngineFixture::writeContent(const std::string& relativePath, const std::string& text) {
    const auto path = content / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

Scene& EngineFixture::load(const std::string& json) {
    const bool ok = engine.scenes().loadSceneFromText(json, "Test");
    EXPECT_TRUE(ok) << "the test scene did not load";
    return scene();
}

}  // namespace cs::test

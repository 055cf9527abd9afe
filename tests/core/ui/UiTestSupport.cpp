/*
 * Implements the shared fixture: each test gets its own temporary content folder and engine, loads
 * a scene from a JSON snippet and steps it at 60 frames per second. Component types go into a
 * process-wide registry, so they are registered only once.
 */
#include "UiTestSupport.h"

#include <fstream>
#include <random>

#include "TestHandlers.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Time.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "core/ui/ToggleGroup.h"
#include "core/ui/UiRegistration.h"

namespace cs::test {

void registerUiTestTypes() {
    // A registered Canvas marks the whole set as done, since every fixture's constructor calls
    // this.
    if (ComponentRegistry::instance().find("Canvas")) return;
    registerUiTypes();
    registerTestHandlers();
}

namespace {
std::filesystem::path makeTempContent() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-ui-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

// The engine is built from content, so content must stay declared before it. The time scale is
// static and may carry over from an earlier test.
UiScene::UiScene() : content(makeTempContent()), engine(content) {
    registerUiTestTypes();
    Time::setTimeScale(1.0f);
}

UiScene::~UiScene() {
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    std::filesystem::remove_all(content, ec);
}

void UiScene::writeContent(const std::string& relativePath, const std::string& bytes) {
    const auto path = content / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

Scene& UiScene::load(const std::string& objectsJson) {
    const bool ok = engine.scenes().loadSceneFromText("{ \"scene\": \"Test\", \"objects\": [" + objectsJson + "] }", "Test");
    EXPECT_TRUE(ok) << "the test scene did not load";
    // EXPECT only records the failure, so the throw is what stops the test from going on without
    // its scene.
    if (!ok) throw std::runtime_error("the test scene did not load");
    return scene();
}

void UiScene::frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
}

SceneObject& UiScene::object(const std::string& path) {
    // Inactive objects are included so that tests can reach a hidden one and activate it.
    SceneObject* o = scene().findIncludingInactive(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

}  // namespace cs::test

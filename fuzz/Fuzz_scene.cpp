// Scene and template files: each input is read as a scene and as a template file, with every
// component type of the game registered and the game's own templates beside it, so the loader's
// field codecs, references and template instances all get fed. Built by the fuzz preset.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "ComponentTypes.h"
#include "core/foundation/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneLoader.h"
#include "core/scene/SceneManager.h"

namespace {
namespace fs = std::filesystem;

fs::path root;                 // a content folder of its own: the game's folders linked in, plus the input
cs::Engine* engine = nullptr;  // lives as long as the process

// The scene name a file claims, so an input taken from a shipped scene gets past that check.
std::string claimedSceneName(std::string_view text) {
    const size_t key = text.find("\"scene\"");
    if (key == std::string_view::npos) return "Fuzz";
    const size_t open = text.find('"', text.find(':', key + 7));
    const size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos || close - open > 64) return "Fuzz";
    return std::string(text.substr(open + 1, close - open - 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cs::Log::setSink([](const cs::LogLine&) {});
    cs::registerComponentTypes();
    const char* tmp = std::getenv("TMPDIR");
    root = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : (tmp ? tmp : "/tmp")) /
           ("countersteer-fuzz-scene-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    const fs::path content = COUNTERSTEER_CONTENT_DIR;
    for (const auto& entry : fs::directory_iterator(content / "templates"))
        fs::create_directory_symlink(entry.path(), root / "templates" / entry.path().filename());
    fs::create_directory_symlink(content / "scenes", root / "scenes");
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(root, ec);
    });
    engine = new cs::Engine(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const cs::SceneLoader& loader = engine->scenes().loader();
    {
        std::vector<std::string> errors;
        std::unique_ptr<cs::Scene> scene = loader.loadSceneText(text, "scenes/Fuzz.json", claimedSceneName(text), 0, errors);
        if (scene && !errors.empty()) std::abort();  // a scene that loads has no errors
    }
    {
        std::ofstream(root / "templates" / "Fuzz.json", std::ios::binary | std::ios::trunc).write(text.data(), text.size());
        cs::Scene scratch("Fuzz", 0);
        std::vector<std::string> errors;
        cs::SceneObject* t = loader.loadTemplate(scratch, "templates/Fuzz.json", errors);
        if (t && !errors.empty()) std::abort();
    }
    return 0;
}

#pragma once
// The build list of scenes and the active scene. Loads requested during a frame happen at its end,
// so no object of the old scene survives into the new one.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/scene/SceneLoader.h"

namespace cs {

class Scene;

class SceneManager {
public:
    explicit SceneManager(std::filesystem::path contentRoot);
    ~SceneManager();

    /// Reads the build list from "build.json" in the content folder. False (with a log line) when it cannot.
    bool loadBuildList();
    void setBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
    [[nodiscard]] const std::vector<std::string>& buildList() const { return buildList_; }
    /// Index in the build list, or -1.
    [[nodiscard]] int buildIndexOf(std::string_view name) const;

    /// Asks for a scene by name or build index; it loads at the end of the frame.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);

    /// Loads now: the old scene goes, the new one is created. On any error the current scene stays,
    /// with one log line per problem, and this returns false.
    bool loadSceneNow(std::string_view name);
    /// Replaces the active scene with one built from text (tests and tools); not in the build list.
    bool loadSceneFromText(std::string_view text, std::string name = "Test");
    /// Makes a prepared scene active (its creation steps run now); nullptr unloads the active scene.
    void activate(std::unique_ptr<Scene> scene);
    /// Runs a requested load; the loop calls it at the end of each frame.
    void applyPendingLoad();

    [[nodiscard]] Scene* activeScene() const { return active_.get(); }
    [[nodiscard]] std::string activeSceneName() const;
    [[nodiscard]] int activeSceneIndex() const;

    [[nodiscard]] SceneLoader& loader() { return loader_; }
    /// Called after a scene is built and before its creation steps (renderer set-up and the like).
    std::function<void(Scene&)> onSceneBuilt;
    /// While *headless is true, the scenes made active are never drawn: they say so (not presented)
    /// before their creation steps, so what is built only to be drawn can be left out. The engine
    /// points this at its own flag.
    void followHeadless(const bool* headless) { headless_ = headless; }

private:
    SceneLoader loader_;
    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> active_;
    std::optional<std::string> pending_;
    const bool* headless_ = nullptr;
};

}  // namespace cs

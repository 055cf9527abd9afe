/*
 * Turns scene names or build indices into one running scene, giving up the current one only once
 * its successor has been built without errors. A loadScene request is checked against the build
 * list and parked in pending_; applyPendingLoad later hands it to loadSceneNow, which builds
 * through the loader and passes the result to activate. Loading from text skips the build list but
 * ends in activate too. The build list has to be filled first, since an empty one refuses every
 * request by name or index.
 */
#include "SceneManager.h"

#include "core/foundation/Log.h"
#include "core/scene/Scene.h"

namespace cs {

SceneManager::SceneManager(std::filesystem::path contentRoot) : loader_(std::move(contentRoot)) {}

SceneManager::~SceneManager() = default;

bool SceneManager::loadBuildList() {
    std::string error;
    std::optional<std::vector<std::string>> scenes = loader_.readBuildList(error);
    // A failed read leaves the earlier build list in place.
    if (!scenes) {
        Log::error("Scene", error);
        return false;
    }
    buildList_ = std::move(*scenes);
    return true;
}

// The first match wins, so a name listed at 1 and 4 gives 1.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::loadScene(std::string_view name) {
    if (buildIndexOf(name) < 0) {
        Log::error("Scene", "cannot load scene \"" + std::string(name) + "\": it is not in the build list");
        return;
    }
    // There is one slot, so a second valid request before applyPendingLoad replaces the first.
    pending_ = std::string(name);
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("Scene", "cannot load scene number " + std::to_string(buildIndex) + ": the build list has " +
                                std::to_string(buildList_.size()) + " scenes");
        return;
    }
    pending_ = buildList_[static_cast<size_t>(buildIndex)];
}

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    const std::string name = std::move(*pending_);
    // Emptied before the load, so a request made while the new scene wakes stays queued for the
    // next call.
    pending_.reset();
    loadSceneNow(name);
}

bool SceneManager::loadSceneNow(std::string_view name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("Scene", "cannot load scene \"" + std::string(name) + "\": it is not in the build list");
        return false;
    }
    std::vector<std::string> errors;
    const std::string file = "scenes/" + std::string(name) + ".json";
    std::unique_ptr<Scene> scene = loader_.loadScene(file, std::string(name), index, errors);
    if (!scene) {
        for (const std::string& e : errors) Log::error("Scene", e);
        Log::error("Scene", "scene \"" + std::string(name) + "\" did not load; " +
                                (active_ ? "\"" + active_->name() + "\" keeps running" : "no scene is running"));
        return false;
    }
    activate(std::move(scene));
    return true;
}

bool SceneManager::loadSceneFromText(std::string_view text, std::string name) {
    std::vector<std::string> errors;
    // Index -1 makes activeSceneIndex answer as it does with no scene.
    std::unique_ptr<Scene> scene = loader_.loadSceneText(text, name, name, -1, errors);
    if (!scene) {
        for (const std::string& e : errors) Log::error("Scene", e);
        return false;
    }
    activate(std::move(scene));
    return true;
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    active_.reset();  // the old scene ends completely before the new one wakes
    active_ = std::move(scene);
    if (!active_) return;  // an unload
    active_->setManager(this);
    // The flag is read once per activation; with no flag set, the scene counts as presented.
    active_->setPresented(!(headless_ && *headless_));
    if (onSceneBuilt) onSceneBuilt(*active_);
    Log::info("Scene", "scene \"" + active_->name() + "\" loaded");
    active_->finishLoad();
}

std::string SceneManager::activeSceneName() const { return active_ ? active_->name() : std::string(); }
int SceneManager::activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }

}  // namespace cs

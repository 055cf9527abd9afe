#pragma once
// Test fixture for the interface: an engine over a temporary content folder, the interface types
// registered, a scene from a JSON snippet and a window size to lay it out in.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/render/Overlay2D.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/ui/UiSystem.h"

namespace cs::test {

/// Registers the interface component types (as the game's registration file does) and the test ones.
void registerUiTestTypes();

class UiScene : public ::testing::Test {
protected:
    UiScene();
    ~UiScene() override;

    /// Builds the active scene from a snippet of objects (the text inside "objects": [...]).
    Scene& load(const std::string& objectsJson);
    void writeContent(const std::string& relativePath, const std::string& bytes);
    void setScreen(float w, float h) { scene().system<Overlay2D>().screenSize = {w, h}; }
    void frames(int n);
    Scene& scene() { return *engine.activeScene(); }
    UiSystem& ui() { return scene().system<UiSystem>(); }
    SceneObject& object(const std::string& path);
    template <class T>
    T& get(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    /// A tap: down and up at one window position.
    void tap(Vec2 pos, int pointerId = 0) {
        ui().pointerDown(pointerId, pos);
        ui().pointerUp(pointerId, pos);
    }

    std::filesystem::path content;
    Engine engine;
};

}  // namespace cs::test

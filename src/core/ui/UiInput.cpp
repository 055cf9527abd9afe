/*
 * Passes touches on to the scene's UiSystem and answers input's questions about where a named
 * element is. Touches go through in three passes, endings, moves, then beginnings; other phases
 * are not forwarded.
 */
#include "core/ui/UiInput.h"

#include "core/input/Input.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/ui/UiSystem.h"

namespace cs {

void feedUiFromInput(Scene& scene) {
    UiSystem* ui = scene.findSystem<UiSystem>();
    if (!ui) return;
    // Endings first: a finger id freed this frame may begin a new touch in the same frame.
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Ended) ui->pointerUp(t.fingerId, t.position);
        else if (t.phase == TouchPhase::Canceled) ui->pointerCancel(t.fingerId);
    }
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Moved) ui->pointerMove(t.fingerId, t.position);
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Began) ui->pointerDown(t.fingerId, t.position);
}

void resolveScriptedClicks(Engine& engine) {
    // The engine is captured by reference and its active scene looked up at each call, so clicks
    // follow scene changes. On failure the reason goes into error and no position is returned.
    Input::setClickResolver([&engine](const std::string& name, std::string& error) -> std::optional<Vec2> {
        Scene* scene = engine.activeScene();
        UiSystem* ui = scene ? scene->findSystem<UiSystem>() : nullptr;
        if (!ui) {
            error = scene ? "the scene \"" + scene->name() + "\" has no interface" : "no scene is running";
            return std::nullopt;
        }
        return ui->centreOf(name, error);
    });
}

}  // namespace cs

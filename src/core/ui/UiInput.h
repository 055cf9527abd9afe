#pragma once
// Hands the frame's touches (and the mouse, which input reports as a touch) to a scene's interface.

namespace cs {

class Engine;
class Scene;

/// Feeds this frame's touches from core/input into the scene's UiSystem. Call once per frame,
/// right after Input::beginFrame.
void feedUiFromInput(Scene& scene);

/// Lets input scripts `click NAME`: names resolve against the interface of the engine's active
/// scene when the click is due. The engine must outlive the input's use of it (or call
/// Input::setClickResolver(nullptr) first).
void resolveScriptedClicks(Engine& engine);

}  // namespace cs

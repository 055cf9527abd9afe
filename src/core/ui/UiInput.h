#pragma once
// Hands the frame's touches (and the mouse, which input reports as a touch) to a scene's interface.

namespace cs {

class Scene;

/// Feeds this frame's touches from core/input into the scene's UiSystem. Call once per frame,
/// right after Input::beginFrame.
void feedUiFromInput(Scene& scene);

}  // namespace cs

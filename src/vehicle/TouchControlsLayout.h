#pragma once
// Puts the touch controls where the player's stored layout says (settings/TouchLayout.h), beside
// the control switch on the gameplay canvas: each time the switch lays the controls out, when the
// settings window closes and when the layout editor saves. Without a stored layout for the type
// the controls keep the switch's shipped layout.
//
// A placed control is resized, and its icon and caption scaled with it.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class ControlChange;
class RectTransform;
class SceneObject;

class TouchControlsLayout : public Component {
public:
    static void describe(Fields<TouchControlsLayout>& f);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Lays the controls of the switch's current type out by the stored layout, or back to the
    /// shipped anchors and sizes when none is stored.
    void apply(ControlChange& controls);

private:
    void reapply();

    struct Authored {
        SceneObject* object = nullptr;
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, size;
    };
    [[nodiscard]] Authored* authoredOf(SceneObject* o);
    std::vector<Authored> authored_;
};

}  // namespace cs

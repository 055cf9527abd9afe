#pragma once
// Draws the dashboard larger ("DashboardScale", 100 to 150 %): each element grows about its anchor
// (its position from the anchor grows with it, so a column of panels in one corner grows as one),
// as far as it stays on the screen and clear of the controls and messages around it. An element
// that would meet one of those is held at the largest size that still fits, so the layout stays
// sound at every screen shape; the log says which elements were held back.
//
// The room is measured on the 2340x1080 reference canvas: every canvas of the game expands (it is
// at least that wide and that tall on every screen), and elements anchored to different edges only
// move apart on a larger canvas, so what fits there fits on every shape.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class DashboardScale : public Component {
public:
    static void describe(Fields<DashboardScale>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    /// Sizes every element for the current setting and the current places of what it keeps clear of.
    void apply();
    /// The scale an element was given by the last apply(), 1 for one that is not in `elements`.
    [[nodiscard]] float scaleOf(const SceneObject& element) const;

    std::vector<Ref<SceneObject>> elements;   // in order of priority: the first ones grow first
    std::vector<Ref<SceneObject>> keepClear;  // what the dashboard never covers (shown or not)
    // Elements of a race and of a parking mission, never shown together: they need no room from
    // each other (the mission's panels sit where the laps and the position are).
    std::vector<Ref<SceneObject>> raceOnly;
    std::vector<Ref<SceneObject>> parkingOnly;
    float gap = 8;                            // canvas units kept between an element and the others
    float sideMargin = 40;                    // canvas units kept free at the sides (corners, notches)
    float endMargin = 16;                     // and at the top and bottom

private:
    struct Base {
        Vec2 anchoredPosition;  // the authored place, canvas units
        Vec3 local;             // the authored local offset
        Vec3 scale;
    };
    void captureBase();
    /// Whether elements i and j can be on screen together.
    [[nodiscard]] bool shownTogether(size_t i, size_t j) const;
    /// Element i's local offset at scale s: growing about its anchor moves its pivot away from it.
    [[nodiscard]] Vec2 localAt(size_t i, float s) const;

    std::vector<Base> base_;
    std::vector<float> applied_;
    std::string lastReport_;
    bool captured_ = false;
    bool atBase_ = false;  // every element stands at its authored place and size
    bool subscribed_ = false;
};

}  // namespace cs

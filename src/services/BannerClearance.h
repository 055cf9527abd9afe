#pragma once
// Keeps the top of the driving interface clear of the banner ad: while the first network's banner
// is on screen, every target moves down by the strip's height (in its own canvas's units, since
// the canvases scale differently from the overlay on screens narrower than the reference), and
// back up when the banner goes.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

class BannerClearance : public Component {
public:
    static void describe(Fields<BannerClearance>& f);

    void OnStart() override;
    void OnLateFrame() override;

    /// The canvas-unit offset applied now (0 without a banner).
    [[nodiscard]] float offsetOf(size_t target) const;

    // Authored: the interface elements along the top edge of the screen.
    std::vector<Ref<SceneObject>> targets;

private:
    struct Home {
        Vec2 position;
        float offset = 0;
    };
    std::vector<Home> homes_;
};

}  // namespace cs

#pragma once
// A trail behind a moving object: a ribbon through the positions it passed in the last `time`
// seconds. Each point keeps the start colour it was laid down with and fades to the end colour as
// it ages, so a skid mark keeps the darkness of the slide that drew it. Facing the camera (smoke
// ribbons) or lying flat across the object's up axis (tyre marks on the road).

#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

struct TrailPoint {
    Vec3 position;
    Vec3 up;          // the object's up axis when the point was laid down
    float born = 0;   // game time, s
    Color color;
};

class TrailRenderer : public Component {
public:
    static void describe(Fields<TrailRenderer>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    /// Removes every point.
    void clear() { points_.clear(); }
    [[nodiscard]] const std::vector<TrailPoint>& points() const { return points_; }
    [[nodiscard]] int pointCount() const { return static_cast<int>(points_.size()); }
    /// Adds the current position if it moved far enough, and drops expired points (OnLateFrame).
    void update(float now);

    float time = 5.0f;             // s a point lives
    float startWidth = 0.25f;      // m at the newest point
    float endWidth = 0.25f;        // m at a point about to expire
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;  // m between points
    bool emitting = true;
    bool faceCamera = false;       // false: flat across the object's up axis
    MaterialPtr material;

private:
    std::vector<TrailPoint> points_;
};

}  // namespace cs

#pragma once
// The sun: a directional light shining along its object's forward axis, optionally casting
// shadows (within the quality level's shadow distance).

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Light : public Component {
public:
    static void describe(Fields<Light>& f);
    void OnEnable() override;
    void OnDisable() override;

    /// The direction the light travels (its object's forward).
    [[nodiscard]] Vec3 direction() const;

    Color color{1.0f, 0.96f, 0.9f, 1};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.85f;  // 0: no darkening, 1: only ambient light in the shadow
};

}  // namespace cs

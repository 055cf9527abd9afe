#pragma once
// The sky of a scene: a gradient from the horizon to the zenith with a sun disc in the light's
// direction, the ambient light it casts, and distance fog in the horizon's colour.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Sky : public Component {
public:
    static void describe(Fields<Sky>& f);
    void OnEnable() override;
    void OnDisable() override;

    Color zenithColor{0.18f, 0.38f, 0.75f, 1};
    Color horizonColor{0.72f, 0.82f, 0.92f, 1};
    Color groundColor{0.35f, 0.33f, 0.3f, 1};
    float sunSize = 1.5f;          // degrees across the disc
    float ambientIntensity = 1.0f; // scales the light the sky casts on surfaces
    float fogStart = 80.0f;        // m; fog grows from here
    float fogEnd = 700.0f;         // m; beyond this only fog. 0 turns fog off
};

}  // namespace cs

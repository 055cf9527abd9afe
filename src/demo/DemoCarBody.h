#pragma once
// The "Demo" scene's car (a show piece of the engine layer, not one of the game's cars): a
// sports-car body built from generated parts on creation, with one sub-mesh per material (paint,
// glass, dark trim, brake lights, head lights), so a property block can colour one part without a
// copy of its material; the brake lights' glow is set that way.

#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DemoCarBody : public Component {
public:
    static void describe(Fields<DemoCarBody>& f);
    void OnCreate() override;

    /// Sub-mesh order of the body renderer.
    enum SubMesh { Paint = 0, Glass = 1, Trim = 2, BrakeLights = 3, HeadLights = 4 };

    float length = 4.4f;   // m
    float width = 1.9f;    // m
    float height = 1.25f;  // m, ground to roof
    float groundClearance = 0.18f;  // m
    /// The brake lights glow with this emission colour.
    Color brakeLightColor{0.9f, 0.05f, 0.02f, 1};
};

}  // namespace cs

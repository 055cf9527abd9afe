#pragma once
// Pulses the alpha of "_Color" on the first material of the renderer on the same object (its own
// copy of it), for `length` seconds after each enable or for ever, then fades it out.

#include "core/foundation/Vec.h"
#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class TextureAnimation : public Component {
public:
    static void describe(Fields<TextureAnimation>& f);

    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;

    [[nodiscard]] const MaterialPtr& getMaterial() const { return mat; }

    bool loop = false;  // pulse for ever
    float length = 0;   // s of pulsing before the fade-out

private:
    MaterialPtr mat;
    Color color;        // the material's colour on start; its alpha is what animates
    float endTime = 0;  // game time the pulse ends, s
};

}  // namespace cs

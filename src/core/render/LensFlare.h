#pragma once
// A lens flare: a glow drawn over the picture where its object appears on screen, with a few
// faint ghosts towards the centre, hidden where the scene covers it. `brightness` scales it (0
// hides it); game code dims it with distance and angle.

#include "core/foundation/Vec.h"
#include "core/render/Texture.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class LensFlare : public Component {
public:
    static void describe(Fields<LensFlare>& f);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    float brightness = 1.0f;
    Color color{1.0f, 0.85f, 0.7f, 1};
    float size = 0.2f;     // fraction of the screen height across the glow at brightness 1
    bool ghosts = true;    // faint reflections along the line through the screen centre
    TexturePtr texture;    // the glow, a generated "flare" when none is set
};

}  // namespace cs

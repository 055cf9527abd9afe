/*
 * Lists a flare in its scene's RenderRegistry while it is enabled and exposes its settings as
 * named fields.
 */
#include "LensFlare.h"

#include "core/render/RenderRegistry.h"
#include "core/render/TextureGenerator.h"

namespace cs {

void LensFlare::describe(Fields<LensFlare>& f) {
    f.add("brightness", &LensFlare::brightness);
    f.add("color", &LensFlare::color);
    f.add("size", &LensFlare::size);
    f.add("ghosts", &LensFlare::ghosts);
    f.add("texture", &LensFlare::texture);
}

void LensFlare::OnCreate() {
    // A texture already set when this runs is kept; only an empty one is replaced.
    if (!texture) texture = textures::named("flare");
}

void LensFlare::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().flares, this); }
void LensFlare::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().flares, this); }

}  // namespace cs

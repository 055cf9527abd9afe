/*
 * Lists the sky's settings by name and keeps the component in its scene's render registry while it
 * is enabled.
 */
#include "Sky.h"

#include "core/render/RenderRegistry.h"

namespace cs {

void Sky::describe(Fields<Sky>& f) {
    f.add("zenithColor", &Sky::zenithColor);
    f.add("horizonColor", &Sky::horizonColor);
    f.add("groundColor", &Sky::groundColor);
    f.add("sunSize", &Sky::sunSize);
    f.add("ambientIntensity", &Sky::ambientIntensity);
    f.add("fogStart", &Sky::fogStart);
    f.add("fogEnd", &Sky::fogEnd);
}

void Sky::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().skies, this); }
// Without this the registry would keep a pointer to a disabled sky.
void Sky::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().skies, this); }

}  // namespace cs

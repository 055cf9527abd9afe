/*
 * Lists a light in its scene's RenderRegistry between OnEnable and OnDisable, exposes its settings
 * as named fields, and derives its direction from the transform on each call.
 */
#include "Light.h"

#include "core/render/RenderRegistry.h"
#include "core/scene/Transform.h"

namespace cs {

void Light::describe(Fields<Light>& f) {
    f.add("color", &Light::color);
    f.add("intensity", &Light::intensity);
    f.add("shadows", &Light::shadows);
    f.add("shadowStrength", &Light::shadowStrength);
}

void Light::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().lights, this); }
void Light::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().lights, this); }

Vec3 Light::direction() const { return transform().forward(); }

}  // namespace cs

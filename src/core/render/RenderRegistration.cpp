/*
 * Registers the rendering component types with the shared component registry, each under a string
 * equal to its class name, and flags particle systems and trails as presentation only.
 */
#include "core/render/RenderRegistration.h"

#include "core/render/Camera.h"
#include "core/render/LensFlare.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/PostProcessing.h"
#include "core/render/ReflectionProbe.h"
#include "core/render/Sky.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/ComponentType.h"

namespace cs {

// Nothing registers from a static initialiser, so these names are added to the registry only once
// this function has run.
void registerRenderTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<Light>("Light");
    r.add<Sky>("Sky");
    r.add<ReflectionProbe>("ReflectionProbe");
    r.add<PostProcessing>("PostProcessing");
    // Simulated for the picture only: a scene nobody sees leaves them be.
    r.add<ParticleSystem>("ParticleSystem").presentationOnly = true;
    r.add<TrailRenderer>("TrailRenderer").presentationOnly = true;
    r.add<LensFlare>("LensFlare");
}

}  // namespace cs

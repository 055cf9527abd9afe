/*
 * Adds the source and listener components to the component registry under the names "AudioSource"
 * and "AudioListener".
 */
#include "core/audio/AudioRegistration.h"

#include "core/audio/AudioListener.h"
#include "core/audio/AudioSource.h"
#include "core/scene/ComponentType.h"

namespace cs {

void registerAudioTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
}

}  // namespace cs

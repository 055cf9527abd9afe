#include "core/ads/AdsRegistration.h"

#include "core/ads/AdOverlay.h"
#include "core/scene/ComponentType.h"

namespace cs {

void registerAdsTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    // Drawn over everything else the frame shows.
    r.add<AdOverlay>("AdOverlay", 1000);
}

}  // namespace cs

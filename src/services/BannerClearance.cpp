/*
 * Moves the target UI elements down while a loaded banner sits at the top of the screen, and back
 * once it does not. OnStart records where each target belongs, and OnLateFrame places it relative
 * to that home, so repeated shifts never add up.
 */
#include "services/BannerClearance.h"

#include "core/ads/AdNetwork.h"
#include "core/ads/AdOverlay.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Canvas.h"
#include "core/ui/RectTransform.h"
#include "services/PrimaryAds.h"

namespace cs {

void BannerClearance::describe(Fields<BannerClearance>& f) { f.add("targets", &BannerClearance::targets); }

void BannerClearance::OnStart() {
    homes_.clear();
    for (const Ref<SceneObject>& t : targets) {
        const RectTransform* rt = t ? t->getComponent<RectTransform>() : nullptr;
        // A missing target still gets an entry, which keeps the indices of `homes_` and `targets`
        // in step.
        homes_.push_back({rt ? rt->anchoredPosition : Vec2{}, 0});
    }
}

float BannerClearance::offsetOf(size_t target) const { return target < homes_.size() ? homes_[target].offset : 0; }

void BannerClearance::OnLateFrame() {
    const PrimaryAds* ads = PrimaryAds::ins;
    const bool banner = ads && ads->bannerView && ads->bannerView->isLoaded() &&
                        ads->bannerView->position() == ads::BannerPosition::Top;
    for (size_t i = 0; i < targets.size() && i < homes_.size(); ++i) {
        SceneObject* t = targets[i].get();
        RectTransform* rt = t ? t->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        float offset = 0;
        if (banner) {
            const Canvas* canvas = t->getComponentInParent<Canvas>();
            const float scale = canvas ? canvas->scaleFactor() : 1.0f;
            // Converts pixels to canvas units: 100 pixels at scale 2 is 50. Without a canvas the
            // offset stays 0.
            if (canvas && scale > 0) offset = AdOverlay::bannerHeightPixels(canvas->screenSize()) / scale;
        }
        if (offset == homes_[i].offset) continue;
        homes_[i].offset = offset;
        rt->setAnchoredPosition(homes_[i].position - Vec2{0, offset});
    }
}

}  // namespace cs

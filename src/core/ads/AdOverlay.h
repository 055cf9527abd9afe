#pragma once
// What the built-in ad network shows, drawn over everything in the running scene: the interstitial
// and the rewarded video as full-screen house ads with a close button (the video with a countdown
// first), and banners as a strip at their edge. The app adds one to every scene it loads.

#include <memory>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"

namespace cs {

class Image;
class Text;

namespace ads {
class OfflineAdNetwork;
}

class AdOverlay : public Component {
public:
    /// Adds the overlay's objects to `scene`, showing what `network` has on screen.
    static void attach(Scene& scene, ads::OfflineAdNetwork& network);

    void OnCreate() override;
    void OnLateFrame() override;

    /// The banner strip's height in the overlay's canvas units, and in pixels on a screen: what a
    /// game's own interface keeps clear of at the top while a banner shows.
    static constexpr float kBannerHeight = 120;
    [[nodiscard]] static float bannerHeightPixels(Vec2 screen);

    ads::OfflineAdNetwork* network = nullptr;

private:
    void build();
    void showCreative(int creative, bool video);

    Ref<SceneObject> fullScreen, banner, closeButton, countdown;
    Ref<Text> headline, tagline, countdownText, bannerText;
    Ref<Image> artwork, progress;
};

}  // namespace cs

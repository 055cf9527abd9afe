/*
 * Draws whatever the offline ad network reports as being on screen. The widget tree is built once,
 * hidden, when the component is created; after that each late frame polls the network and copies
 * its state into the widgets, so the overlay keeps no ad state of its own. The one path back is
 * the close button, which asks the network to close the ad; the overlay hides it on a later poll,
 * once the network reports nothing showing.
 */
#include "core/ads/AdOverlay.h"

#include <cmath>
#include <string>

#include "core/ads/OfflineAdNetwork.h"
#include "core/scene/Scene.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"

namespace cs {

namespace {

// The house ads: the game's own cars and tracks.
struct Creative {
    const char* headline;
    const char* tagline;
    Color top, bottom;
    // Sprite name given to the icon in the middle of the artwork.
    const char* shape;
};
// Sized by the network's own count, since its creative numbers index this table. Raising that
// count without adding rows would compile and leave null strings, which break the std::string
// built from the headline or tagline.
constexpr Creative kCreatives[ads::OfflineAdNetwork::kCreatives] = {
    {"NEW IN THE GARAGE", "Paint it, camber it, tune it. Then make it slide.", {0.95f, 0.35f, 0.12f, 1}, {0.35f, 0.05f, 0.05f, 1}, "wheel"},
    {"MASTER THE HAIRPINS", "Technical circuits reward the brave and the patient.", {0.15f, 0.55f, 0.95f, 1}, {0.03f, 0.10f, 0.30f, 1}, "arrow"},
    {"DOUBLE YOUR EARNINGS", "Finish first, set a best lap, hold the drift.", {0.20f, 0.75f, 0.35f, 1}, {0.03f, 0.22f, 0.10f, 1}, "star"},
    {"PARK LIKE A PRO", "Chapters of tight spots and tighter clocks.", {0.95f, 0.75f, 0.15f, 1}, {0.35f, 0.20f, 0.02f, 1}, "check"},
    {"THE HILL COURSE", "Crests, dips and sweepers above the valley.", {0.55f, 0.35f, 0.95f, 1}, {0.12f, 0.05f, 0.30f, 1}, "triangle"},
    {"COUNTERSTEER", "Every corner is a chance to go sideways.", {0.90f, 0.20f, 0.45f, 1}, {0.25f, 0.03f, 0.12f, 1}, "play"},
};

// Where the two anchors coincide, `size` is the element's size; where they span the parent, it is
// added to the spanned width or height. The headline's -80 across the 1300-unit artwork gives
// 1220.
RectTransform& rect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    RectTransform& r = o.addComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

// A radius of 0 leaves the image's own default corner radius in place.
Image& image(SceneObject& o, const Color& c, const char* sprite = "", float radius = 0) {
    Image& img = o.addComponent<Image>();
    img.color = c;
    img.sprite = sprite;
    if (radius > 0) img.cornerRadius = radius;
    return img;
}

Text& text(SceneObject& o, const std::string& t, float size, const Color& c = Color::white()) {
    Text& label = o.addComponent<Text>();
    label.text = t;
    label.fontSize = size;
    label.font = "DejaVuSans-Bold";
    label.color = c;
    return label;
}

}  // namespace

// The network is set only after the component has been added, so build() must not depend on it,
// and the code that uses it checks for null. The pointer is not owned: the network has to outlive
// the overlay.
void AdOverlay::attach(Scene& scene, ads::OfflineAdNetwork& net) {
    SceneObject& root = scene.createObject("AdOverlay");
    root.addComponent<AdOverlay>().network = &net;
}

void AdOverlay::OnCreate() { build(); }

// Repeats the overlay canvas's scaling without needing an overlay to exist. A screen 720 pixels
// high scales by 720/1080, so the 120 units become 80 pixels.
float AdOverlay::bannerHeightPixels(Vec2 screen) {
    // The overlay's canvas keeps a canvas's defaults: the 2340x1080 reference, scaled by the height.
    return kBannerHeight * canvasScaleFactor(screen, Vec2{2340, 1080}, 1.0f);
}

void AdOverlay::build() {
    SceneObject& root = object();
    // Above every canvas of the game, and a full-screen backdrop that takes every tap.
    root.addComponent<Canvas>().sortingOrder = 1000;

    SceneObject& fs = scene().createObject("FullScreen", &root);
    rect(fs, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    image(fs, {0.02f, 0.02f, 0.04f, 0.96f});
    fullScreen = fs;

    SceneObject& art = scene().createObject("Artwork", &fs);
    // 1300 units: inside a 4:3 screen (1440 units at this canvas's scale) with margins to spare.
    rect(art, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {1300, 640});
    artwork = image(art, Color::white(), "rounded", 56);
    SceneObject& icon = scene().createObject("Icon", &art);
    rect(icon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {240, 240});
    image(icon, {1, 1, 1, 0.9f}, "wheel").raycastTarget = false;
    SceneObject& head = scene().createObject("Headline", &art);
    rect(head, {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {-80, 110});
    headline = text(head, "", 84);
    SceneObject& tag = scene().createObject("Tagline", &art);
    rect(tag, {0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {-80, 70});
    tagline = text(tag, "", 40, {1, 1, 1, 0.85f});

    SceneObject& houseAd = scene().createObject("HouseAd", &fs);
    rect(houseAd, {0, 1}, {0, 1}, {0, 1}, {40, -30}, {300, 60});
    text(houseAd, "HOUSE AD", 30, {1, 1, 1, 0.5f});

    SceneObject& cd = scene().createObject("Countdown", &fs);
    rect(cd, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 90}, {900, 100});
    countdown = cd;
    progress = image(cd, {1, 1, 1, 0.18f}, "rounded", 50);
    SceneObject& cdLabel = scene().createObject("Text", &cd);
    rect(cdLabel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    countdownText = text(cdLabel, "", 44);

    SceneObject& close = scene().createObject("CloseButton", &fs);
    rect(close, {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {120, 120});
    image(close, {1, 1, 1, 0.92f}, "circle");
    SceneObject& cross = scene().createObject("Cross", &close);
    rect(cross, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56});
    // The cross lies over the button's circle, so it must not take the tap meant for the button
    // beneath it.
    image(cross, {0.08f, 0.08f, 0.1f, 1}, "cross").raycastTarget = false;
    Button& button = close.addComponent<Button>();
    button.onClick.addListener(*this, [this] {
        if (network) network->closeFullScreen();
    });
    closeButton = close;

    SceneObject& strip = scene().createObject("Banner", &root);
    // Hangs from the middle of the top edge. The height is the constant bannerHeightPixels()
    // converts, so the space a game keeps clear matches the strip.
    rect(strip, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {1200, kBannerHeight});
    image(strip, {0.08f, 0.1f, 0.16f, 0.95f}, "rounded", 20);
    SceneObject& stripText = scene().createObject("Text", &strip);
    rect(stripText, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0});
    bannerText = text(stripText, "", 40);
    banner = strip;

    // Both start hidden, so nothing empty shows before the first OnLateFrame() has read the
    // network.
    fs.setActive(false);
    strip.setActive(false);
}

// Runs every frame while a full-screen ad is up, so it must stay repeatable. The modulo keeps the
// index within the table: creative 7 shows entry 1.
void AdOverlay::showCreative(int creative, bool video) {
    const Creative& c = kCreatives[static_cast<size_t>(creative) % ads::OfflineAdNetwork::kCreatives];
    if (headline) headline->setText(c.headline);
    if (tagline) tagline->setText(video ? std::string(c.tagline) + "  (video)" : c.tagline);
    if (artwork) {
        artwork->color = c.bottom;
        // The tint is the ratio of top to bottom colour, so multiplying the base colour by it
        // gives the top colour back. For the first creative red is 0.95 / 0.35, about 2.7. The
        // 0.05 floor keeps very dark channels from producing huge ratios, at the price of a dimmer
        // top: 0.15 over 0.03 becomes 3, which yields 0.09.
        artwork->topTint = Color{c.top.r / std::max(c.bottom.r, 0.05f), c.top.g / std::max(c.bottom.g, 0.05f),
                                 c.top.b / std::max(c.bottom.b, 0.05f), 1};
    }
    // The icon is looked up by the name build() gave it; renaming it in one place only would
    // silently leave the old shape showing.
    if (SceneObject* art = artwork ? &artwork->object() : nullptr)
        if (SceneObject* icon = art->find("Icon"))
            if (Image* img = icon->getComponent<Image>()) img->sprite = c.shape;
}

void AdOverlay::OnLateFrame() {
    if (!network) return;
    const auto& state = network->fullScreen();
    if (fullScreen) fullScreen->setActive(state.has_value());
    if (state) {
        const bool video = state->kind == ads::AdKind::Rewarded;
        showCreative(state->creative, video);
        // An interstitial gets its button once the network allows closing, a video from its first
        // frame.
        if (closeButton) closeButton->setActive(state->canClose || video);
        if (countdown) countdown->setActive(video);
        if (video) {
            // Rounds up so that zero appears only when the video has fully played: 4.2 s into a 5
            // s video still reads 1. The clamp covers an elapsed time past the end.
            const int left = static_cast<int>(std::ceil(std::max(0.0f, state->duration - state->elapsed)));
            if (countdownText)
                countdownText->setText(left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned!");
            if (progress) {
                progress->imageType = ImageType::Filled;
                progress->fillMethod = FillMethod::Horizontal;
                // Fills from 0 to 1 with the video, 1.25 s of 5 s giving 0.25. A zero duration
                // counts as full, which avoids dividing by zero.
                progress->fillAmount = state->duration > 0 ? std::min(1.0f, state->elapsed / state->duration) : 1.0f;
            }
        }
    }
    const auto banners = network->banners();
    // The strip gives way to a full-screen ad. Its text, taken from the first banner alone, is
    // still updated while hidden, so it is current when the strip returns.
    if (banner) banner->setActive(!banners.empty() && !state);
    if (!banners.empty() && bannerText) {
        const Creative& c = kCreatives[static_cast<size_t>(banners.front().creative) % ads::OfflineAdNetwork::kCreatives];
        bannerText->setText(std::string(c.headline) + "  -  " + c.tagline);
    }
}

}  // namespace cs

/*
 * Runs the start-up screen frame by frame. OnStart looks up the two initializers and starts them.
 * OnFrame then watches their `initialized` flags and a real-time count, and both of its ways out
 * go through handOver. `loading` is the latch they share: once it is set, neither way out is tried
 * again and handOver returns at once.
 */
#include "services/AdsInitializerScene.h"

#include <algorithm>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/foundation/Mathf.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "core/scene/Time.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "services/PrimaryAdsInitializer.h"
#include "services/SecondaryAdsInitializer.h"

namespace cs {

void AdsInitializerScene::describe(Fields<AdsInitializerScene>& f) {
    f.add("handOverTimeout", &AdsInitializerScene::handOverTimeout);
    f.add("progressBar", &AdsInitializerScene::progressBar);
    f.add("statusText", &AdsInitializerScene::statusText);
}

void AdsInitializerScene::OnStart() {
    loading = false;
    waited_ = 0;
    primary_ = getComponentInChildren<PrimaryAdsInitializer>(true);
    secondary_ = getComponentInChildren<SecondaryAdsInitializer>(true);
    if (!primary_) Log::error("Ads", "the start-up scene has no PrimaryAdsInitializer on \"" + object().name() + "\" or below it");
    if (!secondary_) Log::error("Ads", "the start-up scene has no SecondaryAdsInitializer on \"" + object().name() + "\" or below it");
    if (primary_) primary_->InitializeAds();
    if (secondary_) secondary_->InitializeAds();
    setStatus("STARTING");
}

void AdsInitializerScene::OnFrame() {
    waited_ += Time::unscaledDeltaTime();
    // With either initializer missing this way out stays shut, and the timeout below still
    // applies.
    if (!loading && primary_ && primary_->initialized && secondary_ && secondary_->initialized) {
        const int next = scene().buildIndex() + 1;
        const std::vector<std::string>* list = scene().manager() ? &scene().manager()->buildList() : nullptr;
        // An index of -1 gives next = 0 and the last scene gives next == size; both fall through
        // to the garage.
        if (list && next > 0 && next < static_cast<int>(list->size())) handOver((*list)[static_cast<size_t>(next)]);
        else handOver(kGarageScene);  // not in the build list (a test scene): the garage is what follows
    }
    // handOver can fail and leave `loading` false, so `timedOut_` is what keeps this from running
    // again on each later frame.
    if (!loading && waited_ >= handOverTimeout && !timedOut_) {
        timedOut_ = true;
        Log::warning("Ads", "the first ad network did not answer in " + format::fixed(handOverTimeout, 1) +
                                " s: opening the garage without it");
        handOver(kGarageScene);
    }
    // At 2.5 per second the bar takes 0.4 s from empty to full.
    if (progressBar) {
        // Eased, so a network that answers at once does not make the bar jump.
        shown_ = mathf::moveTowards(shown_, progress(), 2.5f * Time::unscaledDeltaTime());
        progressBar->setFillAmount(shown_);
    }
}

float AdsInitializerScene::progress() const {
    if (loading) return 1.0f;
    // The larger of two estimates wins. With a 4 s timeout, 2 s of waiting gives 0.45, and a ready
    // primary lifts that to 0.5. Both ready give 0.8 and waiting stops at 0.9, so a full bar means
    // the hand-over has begun.
    const float ready = 0.5f * (primary_ && primary_->initialized ? 1.0f : 0.0f) +
                        0.3f * (secondary_ && secondary_->initialized ? 1.0f : 0.0f);
    const float waiting = handOverTimeout > 0 ? 0.9f * std::min(1.0f, waited_ / handOverTimeout) : 0.0f;
    return std::max(ready, waiting);
}

void AdsInitializerScene::handOver(const std::string& sceneName) {
    if (loading) return;
    SceneManager* m = scene().manager();
    if (!m || m->buildIndexOf(sceneName) < 0) {
        // Said once per name; another way out (the other hand-over) may still work.
        if (std::find(missing_.begin(), missing_.end(), sceneName) == missing_.end()) {
            missing_.push_back(sceneName);
            Log::error("Ads", "the start-up scene cannot open \"" + sceneName + "\": it is not in the build list (content/build.json)");
        }
        setStatus("THE GARAGE COULD NOT BE OPENED");
        return;
    }
    // Set only once the scene is known to be in the build list, so a refused name leaves the other
    // way out open.
    loading = true;
    setStatus("OPENING THE GARAGE");
    m->loadScene(sceneName);
}

void AdsInitializerScene::setStatus(const std::string& text) {
    if (statusText) statusText->setText(text);
}

}  // namespace cs

#include "services/PrimaryAdsInitializer.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneManager.h"
#include "services/AdsInitializerScene.h"

namespace cs {

void PrimaryAdsInitializer::describe(Fields<PrimaryAdsInitializer>&) {}

void PrimaryAdsInitializer::OnStart() { InitializeAds(); }

void PrimaryAdsInitializer::InitializeAds() {
    // The network answers later, possibly after this scene has gone: the handle says whether we're still here.
    Ref<PrimaryAdsInitializer> self(this);
    ads::AdServices::primary().initialize([self](bool) {
        if (self) self->OnInitializationComplete();
    });
}

void PrimaryAdsInitializer::OnInitializationComplete() {
    Log::info("Ads", "Initialization complete.");
    initialized = true;
    Ref<PrimaryAdsInitializer> self(this);
    ads::AdServices::primary().runOnMainThread([self] {
        if (self) self->openGarage();
    });
}

void PrimaryAdsInitializer::openGarage() {
    // The network is asked to start twice in the start-up scene (by this component and by the
    // scene's own initialiser), and the scene may hand over by itself: one hand-over, not three
    // loads of the garage in a row.
    if (AdsInitializerScene* startup = scene().findObjectOfType<AdsInitializerScene>()) {
        startup->handOver(AdsInitializerScene::kGarageScene);
        return;
    }
    if (SceneManager* m = scene().manager()) m->loadScene(AdsInitializerScene::kGarageScene);
}

}  // namespace cs

/*
 * Starts the second ad network when InitializeAds is called, not on creation. The game id is
 * chosen by platform first, then the network is asked to start, and its answer arrives in one of
 * the two listener methods. Only success sets `initialized`.
 */
#include "services/SecondaryAdsInitializer.h"

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/platform/Platform.h"

namespace cs {

void SecondaryAdsInitializer::describe(Fields<SecondaryAdsInitializer>& f) {
    f.add("_androidGameId", &SecondaryAdsInitializer::_androidGameId);
    f.add("_iOSGameId", &SecondaryAdsInitializer::_iOSGameId);
    f.add("_testMode", &SecondaryAdsInitializer::_testMode);
}

void SecondaryAdsInitializer::InitializeAds() {
    _gameId = currentPlatform() == PlatformId::IPhone ? _iOSGameId : _androidGameId;
    Log::info("Ads", "Initializing the second ad network with game id \"" + _gameId + "\"" + (_testMode ? " in test mode" : ""));
    Ref<SecondaryAdsInitializer> self(this);
    ads::AdServices::secondary().initialize([self](bool ok) {
        // The answer may come after this component has gone; the handle then tests false and the
        // answer is dropped.
        if (!self) return;
        // The network gives only a yes or no, so the error name and text are supplied here.
        if (ok) self->OnInitializationComplete();
        else self->OnInitializationFailed("INTERNAL_ERROR", "the network could not start");
    });
}

void SecondaryAdsInitializer::OnInitializationComplete() {
    Log::info("Ads", "Second ad network initialization complete.");
    initialized = true;
}

void SecondaryAdsInitializer::OnInitializationFailed(const std::string& error, const std::string& message) {
    Log::warning("Ads", "Second ad network initialization failed: " + error + " - " + message);
}

}  // namespace cs

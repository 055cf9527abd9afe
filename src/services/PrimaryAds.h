#pragma once
// The first ad network's service in a scene: one rewarded video and one interstitial per scene
// (created and loaded on creation, never re-created after showing), and the banner. Everything in
// the game reaches ads through PrimaryAds::ins.

#include <memory>
#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"
#include "flow/AdHooks.h"

namespace cs {

class SceneObject;

class PrimaryAds : public Component, public GameAds {
public:
    static inline PrimaryAds* ins = nullptr;
    static void describe(Fields<PrimaryAds>& f);

    void OnCreate() override;
    void OnDestroy() override;

    /// Starts the rewarded video for a reward ("X2", "Test_Track", "Test_Car"); nothing when none is loaded.
    void UserChoseToWatchAd(std::string _rewardType, int _rewardId) override;
    [[nodiscard]] bool isRewardedAdLoaded() const override;
    void showInterstitial() override;
    void RequestBanner();
    void refreshBannerAd();
    void destroyBanner() override;

    // The network's callbacks.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdOpening();
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const ads::Reward& reward);
    void HandleOnAdClosed();

    /// Raised when the player has earned the rewarded video's reward; read `rewardType` and `lastReward`.
    Event onUserEarnedReward;
    [[nodiscard]] Event& userEarnedReward() override { return onUserEarnedReward; }
    [[nodiscard]] const ads::Reward& earnedReward() const override { return lastReward; }

    // Authored: the network's ad units (settings) and an optional loading window.
    Ref<SceneObject> loadingWindow;
    std::string rewardedUnitId = "house-rewarded";
    std::string interstitialUnitId = "house-interstitial";
    std::string bannerUnitId = "house-banner";

    std::string rewardType;
    int rewardId = -1;
    ads::Reward lastReward;
    std::unique_ptr<ads::RewardedAd> rewardedAd;
    std::unique_ptr<ads::InterstitialAd> interstitial;
    std::unique_ptr<ads::BannerView> bannerView;
    float bannerStartTime = 0;

private:
    void CreateAndLoadRewardedAd();
    void RequestInterstitial();
};

}  // namespace cs

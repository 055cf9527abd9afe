#pragma once
// What the game flow asks of the scene's ad service and of its link sharing. The services folder
// implements both (services/PrimaryAds and services/FacebookManager) and publishes each in `current`
// while it lives, so the game manager reaches them without depending on them. Every caller checks
// for null: a scene without the service shows no ad and shares nothing.

#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Event.h"

namespace cs {

class GameAds {
public:
    static inline GameAds* current = nullptr;

    /// Starts the rewarded video for a reward ("X2", "Test_Track", "Test_Car"); nothing when none is loaded.
    virtual void UserChoseToWatchAd(std::string _rewardType, int _rewardId) = 0;
    [[nodiscard]] virtual bool isRewardedAdLoaded() const = 0;
    virtual void showInterstitial() = 0;
    virtual void destroyBanner() = 0;
    /// Raised when the player has earned the rewarded video's reward, which `earnedReward` then holds.
    [[nodiscard]] virtual Event& userEarnedReward() = 0;
    [[nodiscard]] virtual const ads::Reward& earnedReward() const = 0;

protected:
    GameAds() = default;
    GameAds(const GameAds&) = default;
    GameAds& operator=(const GameAds&) = default;
    ~GameAds() = default;
};

class LinkSharing {
public:
    static inline LinkSharing* current = nullptr;

    virtual bool shareLink(const std::string& url) = 0;

protected:
    LinkSharing() = default;
    LinkSharing(const LinkSharing&) = default;
    LinkSharing& operator=(const LinkSharing&) = default;
    ~LinkSharing() = default;
};

}  // namespace cs

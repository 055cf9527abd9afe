#pragma once
// What the game needs of an advertising network: initialisation with a completion, banners,
// interstitials and rewarded videos with their callbacks, and a main-thread executor. Networks
// raise their callbacks from pump(), which the app calls once per frame on the main thread, so
// handlers may touch the scene.

#include <functional>
#include <memory>
#include <string>

namespace cs::ads {

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct Reward {
    std::string type;  // the network's own reward type
    double amount = 0;
};

struct AdError {
    std::string name;     // e.g. "NoFill", "NetworkError", "AlreadyShown"
    std::string message;
};

/// One rewarded video. Loaded once, shown at most once.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void load() = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    /// Plays it; does nothing when it is not loaded.
    virtual void show() = 0;

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void(const Reward&)> onEarnedReward;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load() = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    virtual void show() = 0;

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load() = 0;
    [[nodiscard]] virtual bool isLoaded() const = 0;
    [[nodiscard]] virtual BannerPosition position() const = 0;

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    /// Starts the network; `done` runs (from pump) when it is ready, whatever the outcome.
    virtual void initialize(std::function<void(bool ok)> done) = 0;
    [[nodiscard]] virtual bool initialized() const = 0;
    [[nodiscard]] virtual std::unique_ptr<RewardedAd> createRewarded(const std::string& unitId) = 0;
    [[nodiscard]] virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    /// A standard-size banner; it is on screen from load until the handle is destroyed.
    [[nodiscard]] virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId, BannerPosition position) = 0;
    /// Runs `action` on the main thread at the next pump.
    virtual void runOnMainThread(std::function<void()> action) = 0;
    /// Advances the network by `realSeconds` (unscaled: ads play while the game is paused) and
    /// raises due callbacks.
    virtual void pump(float realSeconds) = 0;
    /// Whether a full-screen ad covers the game now (the game ignores its own input meanwhile).
    [[nodiscard]] virtual bool showingFullScreenAd() const = 0;
};

}  // namespace cs::ads

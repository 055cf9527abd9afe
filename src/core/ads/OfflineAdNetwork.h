#pragma once
// The built-in ad network: house ads for the game's own cars and tracks, with no connection and no
// outside code. Fill, latency and failures are settings so tests and support can make it misbehave.
// What is on screen is exposed (fullScreen(), banners()) for the overlay that draws it, and the
// overlay's close button calls closeFullScreen().

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/ads/AdNetwork.h"

namespace cs::ads {

struct OfflineAdSettings {
    float fill = 1.0f;                // chance that a load finds an ad, 0..1
    float latency = 0.5f;             // s from a load to its loaded (or failed) callback
    float initLatency = 0.2f;         // s from initialize() to its completion
    bool failInitialization = false;  // the completion reports failure
    bool failLoads = false;           // loads fail with a network error instead of filling
    bool failShows = false;           // show() fails (rewarded: onFailedToShow)
    float rewardedSeconds = 5.0f;     // s of video; the reward is earned once it has played out
    float interstitialCloseDelay = 1.5f;  // s before the interstitial can be closed
    double rewardAmount = 1;
    std::string rewardType = "Reward";
    std::uint64_t seed = 1;
};

enum class AdKind { Rewarded, Interstitial, Banner };

/// A full-screen ad on screen now.
struct FullScreenState {
    AdKind kind = AdKind::Interstitial;
    float elapsed = 0;      // s on screen
    float duration = 0;     // s of video (rewarded) or close delay (interstitial)
    bool canClose = false;  // the close button is shown
    int creative = 0;       // which house ad
};

struct BannerState {
    BannerPosition position = BannerPosition::Top;
    int creative = 0;
};

class OfflineAdNetwork final : public AdNetwork {
public:
    explicit OfflineAdNetwork(OfflineAdSettings settings = {});
    ~OfflineAdNetwork() override;

    void initialize(std::function<void(bool ok)> done) override;
    [[nodiscard]] bool initialized() const override { return initialized_; }
    [[nodiscard]] std::unique_ptr<RewardedAd> createRewarded(const std::string& unitId) override;
    [[nodiscard]] std::unique_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    [[nodiscard]] std::unique_ptr<BannerView> createBanner(const std::string& unitId, BannerPosition position) override;
    void runOnMainThread(std::function<void()> action) override;
    void pump(float realSeconds) override;
    [[nodiscard]] bool showingFullScreenAd() const override { return showing_.has_value(); }

    /// The player's tap on the close button; ignored until the button shows. Closing a rewarded
    /// video early forfeits its reward.
    void closeFullScreen(bool force = false);
    [[nodiscard]] const std::optional<FullScreenState>& fullScreen() const { return showing_; }
    [[nodiscard]] std::vector<BannerState> banners() const;
    [[nodiscard]] OfflineAdSettings& settings() { return settings_; }
    /// Number of house ads the overlay can show.
    static constexpr int kCreatives = 6;

    // Used by the handles.
    struct Handle;
    void attach(Handle* h);
    void detach(Handle* h);
    void requestLoad(Handle* h);
    void requestShow(Handle* h);

private:
    struct Pending {
        double due;
        std::uint64_t handle;  // 0: not tied to a handle
        std::function<void(Handle*)> fire;
    };
    Handle* find(std::uint64_t id) const;
    void after(float seconds, Handle* h, std::function<void(Handle*)> fire);
    void finishShow(bool closedByPlayer);

    OfflineAdSettings settings_;
    std::mt19937_64 rng_;
    bool initialized_ = false;
    double clock_ = 0;
    std::uint64_t nextId_ = 1;
    std::vector<Handle*> handles_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> mainThread_;
    std::optional<FullScreenState> showing_;
    std::uint64_t showingHandle_ = 0;
    bool rewardEarned_ = false;
    int nextCreative_ = 0;
};

/// The networks the game uses. The app installs them at start-up; until then a default offline
/// network answers (one per slot), so nothing ever has to check for a missing network.
class AdServices {
public:
    static void install(AdNetwork* primary);
    [[nodiscard]] static AdNetwork& primary();
    /// The second network: initialised at start-up, its ads offered but not shown by the game's flows.
    static void installSecondary(AdNetwork* secondary);
    [[nodiscard]] static AdNetwork& secondary();
};

}  // namespace cs::ads

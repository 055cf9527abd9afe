#pragma once
// The second network's rewarded video for test drives. Loaded on creation and not reloaded after it
// has been shown; nothing in the game's flows shows it. A completed video writes the test drive's
// keys and, 0.3 s later, asks the garage to offer the drive.

#include <memory>
#include <string>

#include "core/ads/AdNetwork.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SceneObject;

/// How a shown video ended, as the network reports it.
enum class ShowCompletionState { Completed, Skipped, Unknown };

class SecondaryRewardedAds : public Component {
public:
    static inline SecondaryRewardedAds* ins = nullptr;
    static void describe(Fields<SecondaryRewardedAds>& f);

    void OnCreate() override;
    void OnDestroy() override;

    void LoadAd();
    /// Shows the video for a test drive ("Test_Car" with a vehicle index, "Test_Track" with a track id).
    void ShowAd(std::string _rewardType, int _id);
    void showTestWindow();

    // The network's load and show listeners.
    void OnAdLoaded(const std::string& placement);
    void OnAdFailedToLoad(const std::string& placement, const std::string& error, const std::string& message);
    void OnShowFailure(const std::string& placement, const std::string& error, const std::string& message);
    void OnShowStart(const std::string& placement);
    void OnShowClick(const std::string& placement);
    void OnShowComplete(const std::string& placement, ShowCompletionState state);

    // Authored.
    Ref<SceneObject> loadingWindow;
    std::string _androidAdUnitId = "Rewarded_Android";
    std::string _iOSAdUnitId = "Rewarded_iOS";
    std::string rewardType = "Test_Car";
    int id = -1;

    bool adsLoaded = false;
    std::string _adUnitId;

private:
    std::unique_ptr<ads::RewardedAd> ad_;
    bool earned_ = false;  // the video of the current show played out
};

}  // namespace cs

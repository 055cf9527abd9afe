/*
 * Runs the primary ad component against an offline ad network whose clock advances with the
 * engine's input poll, so stepping the scene also moves loading and playback. The fixture installs
 * the network before a scene is loaded and uninstalls it once the scene is deactivated. The tests
 * then check when a rewarded video may be shown and when a banner is replaced.
 */
#include "core/ads/OfflineAdNetwork.h"
#include "game/GameScene.h"
#include "services/PrimaryAds.h"

namespace cs::test {
namespace {

class Ads : public GameScene {
protected:
    Ads() : network({.latency = 0.2f, .rewardedSeconds = 1.0f}) {
        ads::AdServices::install(&network);
        // Each poll moves the network on by 1/60 s, so the 0.2 s latency takes about 12 polls.
        engine.pollInput = [this] { network.pump(1.0f / 60.0f); };
    }
    ~Ads() override {
        engine.scenes().activate(nullptr);
        ads::AdServices::install(nullptr);
    }
    PrimaryAds& make() {
        load(R"({"scene": "Test", "objects": [{"name": "PrimaryAds", "components": [{"type": "PrimaryAds"}]}]})");
        return *PrimaryAds::ins;
    }
    ads::OfflineAdNetwork network;
};

TEST_F(Ads, ARewardedVideoThatIsNotLoadedIsNotShownAndChangesNothing) {
    PrimaryAds& ads = make();
    ads.rewardType = "Test_Car";
    ads.UserChoseToWatchAd("X2", -1);  // still loading
    EXPECT_EQ(ads.rewardType, "Test_Car");
    EXPECT_FALSE(network.showingFullScreenAd());
    step(0.3f);
    ASSERT_TRUE(ads.isRewardedAdLoaded());
    int earned = 0;
    ads.onUserEarnedReward.subscribe([&] { ++earned; });
    ads.UserChoseToWatchAd("X2", -1);
    EXPECT_EQ(ads.rewardType, "X2");
    // 1.2 s outlasts the 1.0 s video, so the reward is due by the time it is closed.
    step(1.2f);
    network.closeFullScreen();
    EXPECT_EQ(earned, 1);
    step(1.0f);
    EXPECT_FALSE(ads.isRewardedAdLoaded()) << "no second video in the same scene";
    make();  // the next scene offers a new one
    step(0.3f);
    EXPECT_TRUE(PrimaryAds::ins->isRewardedAdLoaded());
}

TEST_F(Ads, BannersAreReplacedNotStackedAndRefreshWaitsFifteenSeconds) {
    PrimaryAds& ads = make();
    ads.RequestBanner();
    ads.RequestBanner();
    step(0.3f);
    EXPECT_EQ(network.banners().size(), 1u);
    step(10.0f);
    ads.refreshBannerAd();
    EXPECT_TRUE(ads.bannerView->isLoaded()) << "10 s after the request: the same banner stays";
    // 0.3 + 10 + 5 puts 15.3 s behind the last request.
    step(5.0f);
    ads.refreshBannerAd();
    EXPECT_FALSE(ads.bannerView->isLoaded()) << "15 s after: a new banner is being loaded";
    EXPECT_TRUE(network.banners().empty());
    step(0.3f);
    EXPECT_EQ(network.banners().size(), 1u);
    ads.destroyBanner();
    EXPECT_TRUE(network.banners().empty());
}

}  // namespace
}  // namespace cs::test

/*
 * Drives the simulated ad network through loading, showing, rewarding and closing, with time moved
 * only by pump, so the results do not depend on the machine's speed. Handles come from the network
 * and report through callbacks, which a journal turns into a list of events whose order can be
 * compared. Settings passed to the network's constructor choose latencies and failures. The tests
 * also cover handles and networks that are destroyed in either order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ads/OfflineAdNetwork.h"

namespace cs::ads {
namespace {

// Pumps the network in 0.1 s steps of real time.
void pumpFor(OfflineAdNetwork& n, float seconds) {
    // The small margin absorbs the rounding of repeated float additions. For 0.6 s the pumps start
    // at 0, 0.1 and so on to 0.5, six in all; a sum landing just under 0.6 adds no seventh.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) n.pump(0.1f);
}

// Writes down an ad's callbacks as words, in the order they arrive. The callbacks hold a pointer
// to the journal, so it must stay in place for as long as the ad can call them.
struct Journal {
    std::vector<std::string> events;
    void hook(RewardedAd& ad) {
        ad.onLoaded = [this] { events.push_back("loaded"); };
        ad.onFailedToLoad = [this](const AdError& e) { events.push_back("failed:" + e.name); };
        ad.onOpening = [this] { events.push_back("opening"); };
        ad.onEarnedReward = [this](const Reward&) { events.push_back("earned"); };
        ad.onClosed = [this] { events.push_back("closed"); };
        ad.onFailedToShow = [this](const AdError& e) { events.push_back("showfailed:" + e.name); };
    }
};

// With 0.5 s of latency the ad is ready after 0.6 s of pumping. The 3 s video is then watched for
// 1 s, with no reward yet, and for 2.5 s more, which takes it past its end.
TEST(OfflineAds, RewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
    OfflineAdNetwork n({.latency = 0.5f, .rewardedSeconds = 3.0f});
    auto ad = n.createRewarded("rewarded");
    Journal j;
    j.hook(*ad);
    ad->load();
    EXPECT_FALSE(ad->isLoaded()) << "loading takes the network's latency";
    pumpFor(n, 0.6f);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_TRUE(n.showingFullScreenAd());
    pumpFor(n, 1.0f);
    EXPECT_EQ(j.events, (std::vector<std::string>{"loaded", "opening"}));
    pumpFor(n, 2.5f);
    n.closeFullScreen();
    // A pump of zero seconds gives the network a turn without moving its time, so what follows is
    // not caused by time passing.
    n.pump(0);
    EXPECT_EQ(j.events, (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
    EXPECT_FALSE(n.showingFullScreenAd());
    EXPECT_FALSE(ad->isLoaded()) << "a shown ad is spent";
    ad->show();
    EXPECT_FALSE(n.showingFullScreenAd());

    // Closing early forfeits the reward.
    auto second = n.createRewarded("rewarded");
    Journal k;
    k.hook(*second);
    second->load();
    pumpFor(n, 0.6f);
    second->show();
    pumpFor(n, 1.0f);
    // Only 1 s of the 3 s has played, so the journal must go straight from opening to closed.
    n.closeFullScreen();
    EXPECT_EQ(k.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST(OfflineAds, FillAndFailureSettings) {
    struct Case {
        const char* name;
        OfflineAdSettings settings;
        const char* expected;
    };
    // Each case changes one setting and leaves the others at their defaults, so the last event can
    // be put down to that setting.
    const Case cases[] = {
        {"no fill", {.fill = 0.0f}, "failed:NoFill"},
        {"network error", {.failLoads = true}, "failed:NetworkError"},
        {"show fails", {.failShows = true}, "showfailed:ShowFailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineAdNetwork n(c.settings);
        auto ad = n.createRewarded("r");
        Journal j;
        j.hook(*ad);
        ad->load();
        pumpFor(n, 1.0f);
        // Called even when the load failed. In those cases the failed load must remain the last
        // event, so showing an ad that never loaded reports nothing more.
        ad->show();
        n.pump(0.1f);
        ASSERT_FALSE(j.events.empty());
        EXPECT_EQ(j.events.back(), c.expected);
        EXPECT_FALSE(n.showingFullScreenAd());
    }
}

TEST(OfflineAds, InterstitialCloseButtonWaitsForItsDelay) {
    OfflineAdNetwork n({.interstitialCloseDelay = 1.0f});
    auto ad = n.createInterstitial("i");
    int closed = 0;
    ad->onClosed = [&] { ++closed; };
    ad->load();
    pumpFor(n, 1.0f);
    ad->show();
    // Half of the 1 s delay has passed, so the close request below must be ignored. A further 0.6
    // s makes 1.1 s, and the same request then works.
    n.pump(0.5f);
    n.closeFullScreen();
    EXPECT_TRUE(n.showingFullScreenAd()) << "no close button yet";
    n.pump(0.6f);
    ASSERT_TRUE(n.fullScreen()->canClose);
    n.closeFullScreen();
    EXPECT_EQ(closed, 1);
}

TEST(OfflineAds, CallbacksNeverReachADestroyedHandle) {
    OfflineAdNetwork n;
    int loaded = 0;
    {
        auto ad = n.createRewarded("r");
        ad->onLoaded = [&] { ++loaded; };
        // The handle dies with its load still pending; the two seconds pumped below would be
        // enough to deliver the callback if it were still attached.
        ad->load();
    }
    pumpFor(n, 2.0f);
    EXPECT_EQ(loaded, 0);

    auto ad = n.createInterstitial("i");
    ad->load();
    pumpFor(n, 1.0f);
    ad->show();
    ad.reset();  // the scene went away with the ad on screen
    EXPECT_FALSE(n.showingFullScreenAd());

    // A handle that outlives its network is inert, not a crash.
    std::unique_ptr<RewardedAd> orphan;
    {
        // The handle is declared outside this block, so the network is destroyed first and the
        // calls below reach a handle with nothing behind it.
        OfflineAdNetwork shortLived;
        orphan = shortLived.createRewarded("r");
    }
    orphan->load();
    orphan->show();
    EXPECT_FALSE(orphan->isLoaded());
}

TEST(OfflineAds, BannersInitialisationAndTheMainThreadExecutor) {
    // The latency of 0.3 s lies between the two pumps, at 0.2 s and 0.4 s. The callback runs
    // inside the second one and queues another action from there.
    OfflineAdNetwork n({.initLatency = 0.3f});
    bool done = false;
    n.initialize([&](bool ok) {
        EXPECT_TRUE(ok);
        n.runOnMainThread([&] { done = true; });
    });
    n.pump(0.2f);
    EXPECT_FALSE(n.initialized());
    n.pump(0.2f);
    EXPECT_TRUE(n.initialized());
    EXPECT_TRUE(done) << "actions handed over during a pump run at its end";

    auto banner = n.createBanner("b", BannerPosition::Top);
    banner->load();
    pumpFor(n, 1.0f);
    ASSERT_EQ(n.banners().size(), 1u);
    EXPECT_EQ(n.banners()[0].position, BannerPosition::Top);
    // Destroying the handle is what takes the banner off the screen; no pump is needed for it.
    banner.reset();
    EXPECT_TRUE(n.banners().empty());

    OfflineAdNetwork failing({.failInitialization = true});
    // Starts as true so that false can come only from the callback, which proves that a failed
    // start is reported too.
    bool reported = true;
    failing.initialize([&](bool ok) { reported = ok; });
    failing.pump(1.0f);
    EXPECT_FALSE(reported);
    EXPECT_FALSE(failing.initialized());
}

}  // namespace
}  // namespace cs::ads

// The start-up scene as shipped: both ad networks start, the garage opens once, whatever the
// networks do; and the second network's rewarded video for test drives.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ads/OfflineAdNetwork.h"
#include "core/foundation/Log.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Image.h"
#include "flow/PrefKeys.h"
#include "game/GameScene.h"
#include "services/AdsInitializerScene.h"
#include "services/SecondaryAdsInitializer.h"
#include "services/SecondaryRewardedAds.h"

namespace cs::test {
namespace {

// Reads a file of the content directory byte for byte. A file that cannot be opened gives an empty
// string, not an error, so a wrong path shows up later, when the scene is loaded.
std::string shipped(const std::string& relative) {
    std::ifstream in(std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fixture for the start-up scene with two separate offline networks. Each test picks their
// latencies and failures through start(), then steps time and looks at which scene is active.
class Startup : public GameScene {
protected:
    // The shipped start-up scene, with a stand-in garage after it in the build list.
    void start(ads::OfflineAdSettings first, ads::OfflineAdSettings second, bool withGarage = true) {
        primary = std::make_unique<ads::OfflineAdNetwork>(first);
        secondary = std::make_unique<ads::OfflineAdNetwork>(second);
        ads::AdServices::install(primary.get());
        ads::AdServices::installSecondary(secondary.get());
        // The lambda reaches the networks through the members, so after another start() it pumps
        // the new pair without any change here.
        engine.pollInput = [this] {
            primary->pump(1.0f / 60.0f);
            secondary->pump(1.0f / 60.0f);
        };
        writeContent("scenes/Startup.json", shipped("scenes/Startup.json"));
        writeContent("scenes/MainMenu.json", R"({"scene": "MainMenu", "objects": [{"name": "Garage"}]})");
        writeContent("scenes/Game.json", R"({"scene": "Game", "objects": [{"name": "Track"}]})");
        // Without the garage, MainMenu.json is still written but left out of the build list. It is
        // the list, not the file, that decides whether the scene can be opened.
        writeContent("build.json", withGarage ? R"({"scenes": ["Startup", "MainMenu", "Game"]})" : R"({"scenes": ["Startup", "Game"]})");
        ASSERT_TRUE(engine.scenes().loadBuildList());
        // Counts how often the garage is built, which the active scene's name alone cannot tell: a
        // second load would leave the same name.
        engine.scenes().onSceneBuilt = [this](Scene& s) {
            if (s.name() == "MainMenu") ++garageLoads;
        };
        ASSERT_TRUE(engine.scenes().loadSceneNow("Startup"));
    }
    ~Startup() override {
        // The scene goes first, while both networks are still installed; the pointers are cleared
        // next, because the network objects are destroyed only after this body ends.
        engine.scenes().activate(nullptr);
        ads::AdServices::install(nullptr);
        ads::AdServices::installSecondary(nullptr);
    }
    std::string sceneName() { return engine.scenes().activeSceneName(); }

    std::unique_ptr<ads::OfflineAdNetwork> primary, secondary;
    int garageLoads = 0;
};

TEST_F(Startup, TheGarageOpensOnceWhicheverNetworkAnswersFirstOrFails) {
    struct Case {
        const char* name;
        ads::OfflineAdSettings first, second;
        // Both times are seconds since start(): at the first the start-up scene must still be
        // active, at the second the garage must be open.
        float stillHereAt, garageBy;
        const char* logLine;
    };
    // The first network's answer sets the moment. With latencies of 1.0 s and 0.1 s the second has
    // long answered at 0.9 s, yet the start-up scene is still there; by 1.3 s the garage is open.
    const Case cases[] = {
        {"both answer together", {.initLatency = 0.2f}, {.initLatency = 0.2f}, 0.1f, 0.5f, "Initialization complete."},
        {"the second first", {.initLatency = 1.0f}, {.initLatency = 0.1f}, 0.9f, 1.3f, "Second ad network initialization complete."},
        {"the first first", {.initLatency = 0.1f}, {.initLatency = 2.0f}, 0.05f, 0.4f, "Initialization complete."},
        {"the second fails", {.initLatency = 0.5f}, {.initLatency = 0.1f, .failInitialization = true}, 0.4f, 0.8f,
         "Second ad network initialization failed: INTERNAL_ERROR"},
        {"the first fails: its completion still opens the garage", {.initLatency = 0.2f, .failInitialization = true},
         {.initLatency = 0.2f}, 0.1f, 0.5f, "Initialization complete."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // All cases share one fixture object, so the count has to start again for each.
        garageLoads = 0;
        start(c.first, c.second);
        step(c.stillHereAt);
        EXPECT_EQ(sceneName(), "Startup");
        step(c.garageBy - c.stillHereAt);
        EXPECT_EQ(sceneName(), "MainMenu");
        // Long enough for a late answer to arrive as well: in the third case the second network
        // answers at 2.0 s, and this step ends at 2.4 s. It must not open the garage again.
        step(2.0f);
        EXPECT_EQ(garageLoads, 1) << "one hand-over, not one per way the scene can leave";
        EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        EXPECT_FALSE(log.contains("did not answer"));
    }
}

TEST_F(Startup, AFirstNetworkThatNeverAnswersOpensTheGarageAfterTheTimeOut) {
    LogCapture log;
    // A latency of 1e9 s never runs out within the test, so only the time-out can open the garage.
    start({.initLatency = 1e9f}, {.initLatency = 0.1f});
    auto* startup = scene().findObjectOfType<AdsInitializerScene>();
    ASSERT_NE(startup, nullptr);
    EXPECT_FLOAT_EQ(startup->handOverTimeout, 4.0f);
    // Just short of the 4.0 s limit; the 0.3 s step further down brings the total to 4.2 s, past
    // it.
    step(3.9f);
    EXPECT_EQ(sceneName(), "Startup") << "the second network alone does not hand over";
    // The image belongs to the start-up scene, so it is read only before the step that opens the
    // garage.
    const Image* bar = scene().find("Canvas/ProgressBar/Fill")->getComponent<Image>();
    EXPECT_GT(bar->fillAmount, 0.5f) << "the bar moves while the player waits";
    EXPECT_LT(bar->fillAmount, 1.0f);
    step(0.3f);
    EXPECT_EQ(sceneName(), "MainMenu");
    EXPECT_TRUE(log.contains("the first ad network did not answer in 4.0 s: opening the garage without it", LogLevel::Warning));
    step(1.0f);
    EXPECT_EQ(garageLoads, 1);
}

TEST_F(Startup, AMissingGarageIsNamedAndTheStartUpScreenSaysSo) {
    LogCapture log;
    start({.initLatency = 0.1f}, {.initLatency = 2.0f}, /*withGarage=*/false);
    // The first network answers at 0.1 s, so many frames follow the failed hand-over. A retry on
    // each of them would log the error more than once.
    step(1.0f);
    EXPECT_EQ(sceneName(), "Startup");
    EXPECT_EQ(log.count("cannot open \"MainMenu\": it is not in the build list", LogLevel::Error), 1) << "said once";
    EXPECT_EQ(textOf("Canvas/StatusText"), "THE GARAGE COULD NOT BE OPENED");
}

// Fixture for the second network's rewarded video. The network is installed before the scene
// loads, and the 0.2 s step outlasts the 0.1 s latency, so each test begins with a video ready to
// show.
class SecondRewarded : public GameScene {
protected:
    SecondRewarded() : network({.latency = 0.1f, .rewardedSeconds = 1.0f}) {
        ads::AdServices::installSecondary(&network);
        engine.pollInput = [this] { network.pump(1.0f / 60.0f); };
        load(R"({"scene": "Test", "objects": [{"name": "Ads", "components": [{"type": "SecondaryRewardedAds"}]}]})");
        step(0.2f);
    }
    ~SecondRewarded() override {
        engine.scenes().activate(nullptr);
        ads::AdServices::installSecondary(nullptr);
    }
    // Looks the component up on each call, because a test that loads another scene gets another
    // instance.
    SecondaryRewardedAds& ads() { return *SecondaryRewardedAds::ins; }
    ads::OfflineAdNetwork network;
};

TEST_F(SecondRewarded, AWatchedVideoWritesTheTestDriveAndASkippedOneNothing) {
    ASSERT_TRUE(ads().adsLoaded);
    EXPECT_EQ(ads()._adUnitId, "Rewarded_Android");
    ads().ShowAd("Test_Track", 3);
    EXPECT_FALSE(ads().adsLoaded);
    // Half of the 1.0 s video, so closing it now earns nothing.
    step(0.5f);
    network.closeFullScreen(true);  // skipped before the end
    step(0.5f);
    EXPECT_FALSE(Prefs::store().hasKey(std::string(prefkeys::kCurrentTestLevel)));
    EXPECT_FALSE(ads().isInvoking(&SecondaryRewardedAds::showTestWindow)) << "no test window for a skipped video";

    // A fresh scene offers a fresh video; this one is watched to the end.
    load(R"({"scene": "Test", "objects": [{"name": "Ads", "components": [{"type": "SecondaryRewardedAds"}]}]})");
    step(0.2f);
    ads().ShowAd("Test_Car", 4);
    step(1.2f);
    network.closeFullScreen();
    // The second argument of ShowAd ends up as the selected test vehicle. For "Test_Car" the level
    // becomes 1 and the test level -1. The fallback -9 differs from all three, so a key that was
    // never written fails the check.
    EXPECT_EQ(Prefs::getInt(prefkeys::kSelectedTestVehicle, -9), 4);
    EXPECT_EQ(Prefs::getInt(prefkeys::kCurrentLevel, -9), 1);
    EXPECT_EQ(Prefs::getInt(prefkeys::kCurrentTestLevel, -9), -1);
    expectSaved("a watched video");
    EXPECT_TRUE(ads().isInvoking(&SecondaryRewardedAds::showTestWindow)) << "the test window follows 0.3 s later";
}

TEST_F(SecondRewarded, AVideoIsNotReloadedAfterItsShowAndASecondShowIsAFailureThatIsOnlyLogged) {
    LogCapture log;
    ads().ShowAd("Test_Car", 1);
    step(1.5f);
    // This closes the only video the scene has loaded. The next ShowAd finds none ready, and the
    // warning is all that comes of it.
    network.closeFullScreen(true);
    ads().ShowAd("Test_Car", 2);  // shown once already: not reloaded
    EXPECT_TRUE(log.contains("Error showing Ad Unit Rewarded_Android: NOT_READY", LogLevel::Warning));
    EXPECT_FALSE(network.showingFullScreenAd());
}

}  // namespace
}  // namespace cs::test

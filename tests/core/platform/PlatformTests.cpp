// The platform layer: device services and their link check, the app lifecycle, the frame-rate
// cap, and the window with the offscreen video driver.

#include <gtest/gtest.h>

#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL.h>

#include "core/foundation/Log.h"
#include "core/platform/AppLifecycle.h"
#include "core/platform/DataPaths.h"
#include "core/platform/DeviceServices.h"
#include "core/platform/FramePacer.h"
#include "core/platform/Window.h"
#include "support/NeedsGraphics.h"

// Mesa's GL driver keeps allocations until it is unloaded, and the sanitizer build's leak checker
// reports them as leaks of an unknown module. Memory errors are still caught; only the leak report
// is off for this executable. (Unused outside the sanitizer build.)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    // The sanitizer runtime finds this function by its C name at start-up and reads the string as
    // it would the ASAN_OPTIONS variable, so the name and linkage must stay as they are.
    return "detect_leaks=0";
}


namespace cs {
namespace {

// Plain https with a bare host passes; a user name, a port, an empty host, a space, a quote or a
// line break is enough to refuse. The scheme must also be in lower case, although URL schemes are
// case-insensitive by standard.
TEST(Links, OnlyWellFormedHttpsLinksAreOpened) {
    struct Case { const char* url; bool allowed; };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"https://play.example.com/store/apps/details?id=com.example.game", true},
        {"https://example.com", true},
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@example.com/", false},
        {"https://example.com:8080/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\"; rm -rf /", false},
        {"https://example.com/a\nb", false},
        {"https://-example.com/", false},
        {"HTTPS://example.com/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string reason;
        EXPECT_EQ(isAllowedUrl(c.url, &reason), c.allowed) << reason;
        if (!c.allowed) {
            EXPECT_FALSE(reason.empty());
        }
    }
    // The link is 3020 characters long and otherwise has the form of an accepted one, so only its
    // length can be what refuses it. The reason argument may be left out.
    EXPECT_FALSE(isAllowedUrl("https://example.com/" + std::string(3000, 'a')));
}

TEST(Device, HeadlessBackEndRecordsWhatWasAskedAndRefusesBadLinks) {
    HeadlessDeviceServices device;
    Device::install(&device);
    LogCapture log;
    Device::services().vibrate(250);
    EXPECT_TRUE(Device::services().openUrl("https://example.com/rate"));
    EXPECT_FALSE(Device::services().openUrl("ftp://example.com/"));
    Device::services().setKeepScreenAwake(true);
    EXPECT_EQ(device.vibrations(), std::vector<int>{250});
    // Comparing the whole list also shows that the refused ftp link left no record.
    EXPECT_EQ(device.openedUrls(), std::vector<std::string>{"https://example.com/rate"});
    EXPECT_TRUE(device.keepScreenAwake());
    EXPECT_TRUE(log.contains("refused to open a link", LogLevel::Warning));
    // Set on the local object and read back through the global access point, which shows that both
    // are the same object.
    device.setPlatform(PlatformId::Android);
    EXPECT_EQ(Device::services().platform(), PlatformId::Android);
    EXPECT_STREQ(platformName(PlatformId::IPhone), "iPhone");
    // The back-end is a local variable, so it must be uninstalled before the test returns, or
    // later callers would reach a destroyed object.
    Device::install(nullptr);
    EXPECT_NE(&Device::services(), &device) << "uninstalling goes back to the built-in back-end";
}

// The object starts in the foreground, so the first call is no transition, and neither is the
// second enterBackground. Five calls to the enter methods thus give one pause and one resume.
TEST(Lifecycle, EachTransitionFiresOnce) {
    AppLifecycle app;
    int pauses = 0, resumes = 0;
    app.onPause = [&] { ++pauses; };
    app.onResume = [&] { ++resumes; };
    app.enterForeground();  // already in the foreground
    app.enterBackground();
    app.enterBackground();
    EXPECT_TRUE(app.inBackground());
    app.enterForeground();
    EXPECT_FALSE(app.inBackground());
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
}

// Times are passed in as seconds, so nothing sleeps here. waitTime only asks how long is left,
// while frameStarted sets the point the next wait is measured from.
TEST(FramePacer, CapsTheFrameRateAndDoesNotHurryAfterAStall) {
    FramePacer pacer(FrameRateCap::Fps30);
    EXPECT_DOUBLE_EQ(pacer.waitTime(0.0), 0.0) << "the first frame starts at once";
    pacer.frameStarted(0.0);
    // 10 ms into a 33.3 ms period leaves 23.3 ms to wait.
    EXPECT_NEAR(pacer.waitTime(0.010), 1.0 / 30 - 0.010, 1e-9);
    pacer.frameStarted(1.0 / 30);
    EXPECT_NEAR(pacer.waitTime(1.0 / 30 + 0.001), 1.0 / 30 - 0.001, 1e-9);
    // A frame that took half a second: the next one is due one period after it, not at once.
    pacer.frameStarted(0.6);
    // The old schedule had the next frame due at about 0.067 s. Kept as it was, it would let some
    // sixteen frames run without a wait to catch up.
    EXPECT_NEAR(pacer.waitTime(0.6), 1.0 / 30, 1e-9);
    pacer.setCap(FrameRateCap::Unlimited);
    EXPECT_DOUBLE_EQ(pacer.waitTime(0.6), 0.0);
    pacer.setCap(FrameRateCap::Fps60);
    EXPECT_NEAR(pacer.period(), 1.0 / 60, 1e-12);
}

TEST(FramePacer, ACapOnAFasterDisplayTakesEveryNthRefreshEvenly) {
    // The browser's animation frames at 60 Hz, a millisecond of jitter either way: a 30 cap takes
    // every second one, a 60 cap every one, the display's rate every one.
    struct Case {
        FrameRateCap cap;
        double hz;
        int everyNth;
    };
    for (const Case& c : {Case{FrameRateCap::Fps30, 30, 2}, Case{FrameRateCap::Fps60, 60, 1}, Case{FrameRateCap::Unlimited, 0, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.cap));
        FramePacer pacer;
        pacer.setCap(c.cap, c.hz, 0.0);
        double last = 0;
        std::vector<int> taken;
        for (int refresh = 1; refresh <= 12; ++refresh) {
            const double now = refresh / 60.0 + (refresh % 2 ? 0.001 : -0.001);
            if (pacer.dueAfter(now - last, 0.004)) {
                taken.push_back(refresh);
                last = now;
            }
        }
        ASSERT_EQ(taken.size(), static_cast<size_t>(12 / c.everyNth));
        for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<int>(i + 1) * c.everyNth);
    }
    // Natively with a swap that waits for vsync, the sleep wakes half a refresh early so it never
    // makes a frame miss its refresh; the schedule still advances by whole periods.
    FramePacer vsynced;
    vsynced.setCap(FrameRateCap::Fps30, 30, 0.5 / 60);
    vsynced.frameStarted(0.0);
    EXPECT_NEAR(vsynced.waitTime(0.0), 1.0 / 30 - 0.5 / 60, 1e-9);
    vsynced.frameStarted(1.0 / 30);
    EXPECT_NEAR(vsynced.waitTime(1.0 / 30), 1.0 / 30 - 0.5 / 60, 1e-9);
    // The display's rate where the system does not say it is 60.
    FrameRateRequest::setDisplayRefreshHz(0);
    EXPECT_EQ(FrameRateRequest::targetHz(FrameRateCap::Unlimited), 60);
    FrameRateRequest::setDisplayRefreshHz(144);
    EXPECT_EQ(FrameRateRequest::targetHz(FrameRateCap::Unlimited), 144);
    EXPECT_EQ(FrameRateRequest::targetHz(FrameRateCap::Fps30), 30);
    FrameRateRequest::setDisplayRefreshHz(0);
}

TEST(Window, OpensOffscreenWithAGlesContextAndPassesEveryEventToTheListener) {
    // SDL picks its video driver when video is initialised, so this has to come before the window
    // is opened.
    useOffscreenVideoDriver();
    WindowSettings ws;
    ws.width = 320;
    ws.height = 200;
    ws.hidden = true;
    ws.vsync = false;
    std::string error;
    std::unique_ptr<Window> w = Window::open(ws, error);
    CS_NEEDS_GRAPHICS(w, error);
    EXPECT_EQ(w->drawableWidth(), 320);
    EXPECT_EQ(w->drawableHeight(), 200);
    std::vector<Uint32> seen;
    // The listener receives an untyped pointer and must cast it back to SDL_Event itself. Only the
    // type is copied out.
    w->setEventListener([&](const void* e) { seen.push_back(static_cast<const SDL_Event*>(e)->type); });
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PushEvent(&user);
    EXPECT_TRUE(w->pumpEvents());
    // A search, not a comparison of the whole list, because opening the window can queue events of
    // its own.
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<Uint32>(SDL_USEREVENT)), seen.end());

    int pauses = 0;
    w->lifecycle().onPause = [&] { ++pauses; };
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&bg);
    SDL_Event fg{};
    fg.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&fg);
    // Both events are queued before this one pump, which handles them in order. The state is back
    // in the foreground by the end, so the counter is what proves the pause happened.
    EXPECT_TRUE(w->pumpEvents());
    EXPECT_EQ(pauses, 1) << "going to the background pauses (and the app saves)";
    EXPECT_FALSE(w->lifecycle().inBackground());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A quit request turns the return value false, and quitRequested still reports it after the
    // pump.
    EXPECT_FALSE(w->pumpEvents());
    EXPECT_TRUE(w->quitRequested());
}

}  // namespace
}  // namespace cs

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before the next
// line runs. The parent folder must exist: a failed open goes unnoticed here.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so comparing with expected text also catches a file
// that is not there.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own temporary root holding an empty older folder, and removes it afterwards
// even when an assertion ended the test early.
class SaveFolder : public ::testing::Test {
protected:
    SaveFolder() : root(fs::temp_directory_path() / ("cs_save_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // A run that was cut short can leave a folder of the same name, and its files would change
        // the outcome. Removing a path that does not exist is no error.
        fs::remove_all(root);
        fs::create_directories(root / "countersteer");
    }
    ~SaveFolder() override { fs::remove_all(root); }
    fs::path root;
};

}  // namespace

TEST_F(SaveFolder, ASaveInTheOlderDoubledFolderMovesUpWithItsJournalAndBackup) {
    writeFile(root / "countersteer" / "prefs.db", "db");
    writeFile(root / "countersteer" / "prefs.db-wal", "wal");
    writeFile(root / "countersteer" / "prefs.db.backup", "backup");
    std::string error;
    // The return value is the folder to read the save from. The files hold plain words, not
    // databases, so only the moving is tested.
    EXPECT_EQ(cs::adoptOlderSaveFolder(root, "prefs.db", error), root);
    EXPECT_EQ(error, "");
    EXPECT_EQ(readFile(root / "prefs.db"), "db");
    EXPECT_EQ(readFile(root / "prefs.db-wal"), "wal");
    EXPECT_EQ(readFile(root / "prefs.db.backup"), "backup");
    EXPECT_FALSE(fs::exists(root / "countersteer")) << "the emptied older folder goes";
    // The next start finds the save where it now is and moves nothing.
    EXPECT_EQ(cs::adoptOlderSaveFolder(root, "prefs.db", error), root);
    EXPECT_EQ(readFile(root / "prefs.db"), "db");
}

TEST_F(SaveFolder, ASaveAlreadyInPlaceWinsAndAnythingElseOfThePlayersStays) {
    writeFile(root / "prefs.db", "new");
    writeFile(root / "countersteer" / "prefs.db", "old");
    std::string error;
    EXPECT_EQ(cs::adoptOlderSaveFolder(root, "prefs.db", error), root);
    EXPECT_EQ(readFile(root / "prefs.db"), "new");
    EXPECT_EQ(readFile(root / "countersteer" / "prefs.db"), "old") << "never overwritten, never deleted";

    // With the newer save gone, the one left in the older folder becomes eligible to move. The
    // notes file keeps that folder from being empty, so it has to survive.
    fs::remove(root / "prefs.db");
    writeFile(root / "countersteer" / "notes.txt", "mine");
    EXPECT_EQ(cs::adoptOlderSaveFolder(root, "prefs.db", error), root);
    EXPECT_EQ(readFile(root / "prefs.db"), "old");
    EXPECT_EQ(readFile(root / "countersteer" / "notes.txt"), "mine");
}

TEST_F(SaveFolder, ASaveThatCannotMoveIsReadWhereItIs) {
    writeFile(root / "countersteer" / "prefs.db", "db");
    writeFile(root / "countersteer" / "prefs.db-wal", "wal");
    // A folder in the way of the journal: its move fails, and the game keeps the older folder.
    fs::create_directories(root / "prefs.db-wal" / "busy");
    std::string error;
    // A file cannot be renamed onto a folder, so the journal stays behind. The save is only usable
    // together with its journal, since SQLite may hold committed changes there alone, and so the
    // older folder is returned for both.
    EXPECT_EQ(cs::adoptOlderSaveFolder(root, "prefs.db", error), root / "countersteer");
    EXPECT_NE(error.find("prefs.db-wal"), std::string::npos) << error;
    EXPECT_EQ(readFile(root / "countersteer" / "prefs.db"), "db");
    EXPECT_EQ(readFile(root / "countersteer" / "prefs.db-wal"), "wal");
    // A copy left here would count as a save already in place at the next start and win over the
    // complete one.
    EXPECT_FALSE(fs::exists(root / "prefs.db"));
}

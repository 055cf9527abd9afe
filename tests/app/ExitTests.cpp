// The game executable run as a player or a support script runs it: what it prints and how it ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A status of -1 means the command did not end by an ordinary exit. Exit codes run from 0 to 255,
// so -1 matches no status a test expects, and a crash cannot pass for a planned error exit.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps each byte as it is, which the size checks on the WAV recording rely on. A file
// that cannot be opened gives an empty string rather than an error, so a missing output shows up
// as text that was not found.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The emulator a cross-built game runs under (empty for a native build).
#ifndef COUNTERSTEER_EMULATOR
#define COUNTERSTEER_EMULATOR ""
#endif

// Arguments are the test's own fixed words and temp paths, quoted for the shell.
// A windowed run opens an offscreen window and the system's sound device, as a player's run does.
enum class Mode { Headless, Window };

// `env` adds variables for the run ("NAME=value ...").
Outcome run(const fs::path& dir, const std::string& args, Mode mode = Mode::Headless, const std::string& env = "") {
    // Each run in the same folder writes to these two files again, and the shell's > empties them
    // first. Earlier outcomes stay valid because run() copies the text into the returned Outcome.
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // The assignments before the program name hold for this one command, and a variable in `env`
    // that repeats a name wins because it comes later. Reading from /dev/null means the game can
    // never wait for somebody to type. The command ends up as: variables, emulator, quoted game
    // path, --headless if asked for, args, redirections.
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " " COUNTERSTEER_EMULATOR " '" COUNTERSTEER_EXE "' " +
                                std::string(mode == Mode::Headless ? "--headless " : "") + args +
                                " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    Outcome r;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2. That macro means something only after WIFEXITED
    // has said yes.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// Gives each test a temp folder of its own for scripts, captured output and saved games. A test
// that runs the game twice with the same --data-dir therefore sees its own earlier save and nobody
// else's.
class GameExecutable : public ::testing::Test {
protected:
    GameExecutable() {
        // The process id keeps test programs running side by side apart, and the test name keeps
        // the tests of one process apart. GoogleTest sets the current test before it constructs
        // the fixture, so the name can be read here.
        dir_ = fs::temp_directory_path() / ("cs-exit-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, and a test that was killed never reached its destructor.
        // Clearing first keeps such leftovers from being read as this test's saved game.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs after a failed ASSERT or a skip as well, since both only return from the test body.
    ~GameExecutable() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// An input script that cannot be used ends with status 2, an unknown scene with 1. /dev/zero never
// comes to an end, so it has to be refused for what it is and not by reading it through.
TEST_F(GameExecutable, EarlyErrorExitsCloseTheAudioDevice) {
    fs::create_directories(dir_ / "script-folder");
    // The first word is the time and the second the event name, here holding a raw escape byte and
    // a byte that is not valid UTF-8. The message must spell them as the visible characters \x1b
    // and \xff. The temporary stream closes at the end of the statement, so the script is on disk
    // before the game starts.
    std::ofstream(dir_ / "binary.script") << "0 \x1b[31m\xff junk\n";
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* message;
    } const cases[] = {
        {"a folder as the input script", "--input-script '" + (dir_ / "script-folder").string() + "'", 2,
         "script-folder: is a folder, not a script file"},
        {"a device as the input script", "--input-script /dev/zero", 2, "/dev/zero: is a device, not a regular file"},
        {"a bad line in the input script", "--input-script '" + (dir_ / "binary.script").string() + "'", 2,
         "line 1: unknown event \"\\x1b[31m\\xff\""},
        {"a scene that is not in the build list", "--scene NoSuchScene", 1,
         "there is no scene \"NoSuchScene\"; the scenes are Startup, MainMenu, Game, ParkingLevelMenu, Demo, WidgetGallery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With --seconds 0 a case that is wrongly accepted ends soon and fails on its status,
        // instead of playing on.
        const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 0 " + c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The captured text is read only after the process has ended, so it includes what OpenAL
        // prints while it unloads.
        EXPECT_EQ(r.err.find("device not closed"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "no terminal escape reaches the terminal";
    }
}

TEST_F(GameExecutable, HelpTellsANewPlayerTheControlsTheScriptsAndTheScenes) {
    const Outcome r = run(dir_, "--help");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each text may stand anywhere in the help, but the scene list is one unbroken text: a scene
    // renamed, reordered or inserted among these nine fails the test, while one appended after
    // ProvingGround does not.
    for (const char* needle : {"stops after 10 s", "W or Up", "right trigger", "GAS pedal", "tap 400 300", "click BuyButton", "key down W",
                               "Key names of input scripts: A B C", "Escape", "Digit1", "LeftShift",
                               "Scenes (--scene): Startup, MainMenu, Game, ParkingLevelMenu, Demo, WidgetGallery, CarPreview, TrackPreview, ProvingGround"})
        EXPECT_NE(r.out.find(needle), std::string::npos) << needle << " in\n" << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "data")) << "help touches no saved game";
}

TEST_F(GameExecutable, AScriptedClickOnNoActiveObjectNamesItAndFailsTheRun) {
    // The click is due at 0.1 s, well inside the run of 0.5 s. The script itself is well formed,
    // so the failure comes while playing and the status is 1, not the 2 of a script that cannot be
    // read.
    std::ofstream(dir_ / "click.script") << "0.1 click NoSuchButton\n";
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --scene Game --seconds 0.5 --input-script '" +
                                    (dir_ / "click.script").string() + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("click \"NoSuchButton\": no active interface object of that name in the scene \"Game\""),
              std::string::npos) << r.err;
}

// Three runs share one data folder and their order matters: the first drives the lap and leaves a
// ghost, the second lists it, the third races it. The seed, the prefs and the script are the same
// for both laps, which is what makes an equal time a fair demand.
TEST_F(GameExecutable, TheScriptedLapDrivenTwiceRacesItsOwnGhostWhichIsListed) {
    const std::string data = "--data-dir '" + (dir_ / "data").string() + "'";
    const std::string lap = data + " --scene Game --seed 1 --pref CurrentLevel=int:1 --pref SelectedVehicle=int:0 "
                                   "--pref ControlType=int:2 --input-script '" COUNTERSTEER_LAP_SCRIPT "' --seconds 80";
    const Outcome first = run(dir_, lap);
    ASSERT_EQ(first.status, 0) << first.err;
    // The groups are the lap time, the best time and the gap to the ghost, which is either "none"
    // or a signed number with two decimals.
    const std::regex lapLine(R"(lap: n=1 time=(\d+\.\d\d) best=(\d+\.\d\d) ghost_delta=(none|[+-]\d+\.\d\d)\n)");
    std::smatch m;
#if !defined(__x86_64__)
    // The script is the x86-64 build's lap, timed key for key: physics is reproducible on one build
    // only, and another instruction set's car leaves the road before the line.
    if (!std::regex_search(first.out, m, lapLine)) GTEST_SKIP() << "the scripted lap does not reach the line on this build's physics";
#endif
    ASSERT_TRUE(std::regex_search(first.out, m, lapLine)) << first.out;
    // Copied out as a string because the second lap's search overwrites m, and this time is still
    // needed for the ghost list and the final comparison.
    const std::string time = m[1];
    EXPECT_EQ(m[2], time) << "the first lap is the best";
    EXPECT_EQ(m[3], "none") << "nothing to race on a new save";

    const Outcome list = run(dir_, data + " --list-ghosts");
    EXPECT_EQ(list.status, 0) << list.err;
    // regex_match must cover the whole output, so exactly one ghost may be listed and nothing may
    // be printed around it.
    EXPECT_TRUE(std::regex_match(list.out, std::regex("ghost: level=1 car=Kestrel lap=" + time + R"( samples=\d+ physics=\d+\n)")))
        << list.out;
    EXPECT_EQ(list.out.find("run ended"), std::string::npos) << "it lists and exits";

    // The same inputs drive the same lap: level with its ghost all the way.
    const Outcome second = run(dir_, lap);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_TRUE(std::regex_search(second.out, m, lapLine)) << second.out;
    EXPECT_EQ(m[1], time);
    // The gap is printed with its sign even when it is zero. A "none" here would mean that the
    // second run did not find the first one's ghost.
    EXPECT_EQ(m[3], "+0.00");
    EXPECT_NE(second.out.find("figure: ghost_delta_max_abs_s "), std::string::npos) << second.out;
}

TEST_F(GameExecutable, AColdStartGoesThroughTheStartUpScreenToTheGarage) {
    // No --scene is given, so the game has to find its own way from Startup to MainMenu within the
    // second.
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("scene \"Startup\" loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("scene \"MainMenu\" loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("figure: start_to_garage_ms "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("did not answer"), std::string::npos) << "the first network answered: no time-out";
}

// A run that ends by --seconds says how far the player drove, and ends its output with "run ended"
// (a browser's console has no exit status to read).
TEST_F(GameExecutable, ATimedRunOfTheGameTellsTheDistanceDrivenAndEndsItsOutput) {
    // W goes down at 4.0 s and is never released, so it is held for the last three of the seven
    // seconds.
    std::ofstream(dir_ / "drive.script") << "0.5 tap 640 360\n4.0 key down W\n";
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --scene Game --seconds 7 --input-script '" +
                                    (dir_ / "drive.script").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("figure: player_distance_m ");
    // This has to stop the test: npos + 26 would wrap round to 25, and the next line would read a
    // number from an unrelated place.
    ASSERT_NE(at, std::string::npos) << r.out;
    // The label is 26 characters long with its trailing space, so the number starts right behind
    // it. std::stod stops at the first character that is not part of the number, so a unit after
    // it does no harm.
    EXPECT_GT(std::stod(r.out.substr(at + 26)), 10.0) << "three seconds of full throttle";
    // "run ended\n" is 10 characters. The figure found above proves that the output is longer than
    // that, so the subtraction cannot wrap.
    EXPECT_EQ(r.out.substr(r.out.size() - 10), "run ended\n") << r.out;
}

TEST_F(GameExecutable, TheGaragesMissionsTrackLeadsThroughTheChaptersToAParkingMission) {
    // Each click needs the screen that the one before it opened, so the times leave room for
    // loading: 0.6, 1.2, 2.2 and 2.8 s in a run of 3.5 s. A slower transition needs later times
    // and a longer run.
    std::ofstream(dir_ / "missions.script") << "0.6 click PlayButton\n1.2 click Track6\n2.2 click ChapterButton_1\n2.8 click LevelButton_1\n";
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 3.5 --dump-prefs --input-script '" +
                                    (dir_ / "missions.script").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t at = 0;
    for (const char* scene : {"\"Startup\" loaded", "\"MainMenu\" loaded", "\"ParkingLevelMenu\" loaded", "\"Game\" loaded"}) {
        // Searching on from the previous hit is what checks the order; a scene that loaded too
        // early is not found.
        at = r.err.find(scene, at);
        ASSERT_NE(at, std::string::npos) << scene << " in order in\n" << r.err;
    }
    // The newline in each text pins the whole value: "int 1" alone would also match 10, or a value
    // marked as unsaved.
    for (const char* pref : {"pref: CurrentLevel int 6\n", "pref: CurrentLevelIndex int 1\n", "pref: LevelUnlocked_L1 int 1\n"})
        EXPECT_NE(r.out.find(pref), std::string::npos) << pref << " in\n" << r.out;
}

TEST_F(GameExecutable, DumpPrefsMarksValuesThatWereNotSaved) {
    // A folder cannot be created beneath a regular file, so the data path blocker/data is bound to
    // fail, whatever rights the user running the tests has.
    std::ofstream(dir_ / "blocker") << "a file where the data folder should be";
    const Outcome unsaved = run(dir_, "--data-dir '" + (dir_ / "blocker" / "data").string() +
                                      "' --seconds 0 --pref Coins=int:40 --dump-prefs");
    EXPECT_EQ(unsaved.status, 0) << unsaved.err;
    EXPECT_NE(unsaved.out.find("pref: Coins int 40 (unsaved)\n"), std::string::npos) << unsaved.out;
    EXPECT_NE(unsaved.err.find("saves nothing this run"), std::string::npos) << unsaved.err;

    const Outcome saved = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 0 --pref Coins=int:40 --dump-prefs");
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("pref: Coins int 40\n"), std::string::npos) << saved.out;
    EXPECT_EQ(saved.out.find("(unsaved)"), std::string::npos) << saved.out;
}

TEST_F(GameExecutable, AudioOutRecordsTheWholeRunAtAListeningRate) {
    const fs::path wav = dir_ / "run.wav";
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --scene Game --seconds 3 --audio-out '" + wav.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("figure: audio_out_seconds 3.00 s\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("figure: audio_out_clipped_samples 0 count\n"), std::string::npos) << r.out;
    const std::string bytes = slurp(wav);
    // The checks below index straight into the 44-byte header, so a shorter file has to stop the
    // test here.
    ASSERT_GE(bytes.size(), 44u);
    // WAV numbers are stored low byte first. 48000 is 0xBB80, stored as 80 BB 00 00, and comes
    // back as 128 + 187 * 256. The casts to unsigned char matter because a plain char of 0x80 or
    // more may be negative and would spoil the upper bits.
    auto u32 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 16 | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(24), 48000u) << "a headless run mixes at 8 kHz unless it is recorded";
    EXPECT_EQ(bytes[22], 2) << "stereo";
    // Four bytes are one frame, two channels of two bytes each, so the data size must be 576000.
    EXPECT_EQ(u32(40), 3u * 48000u * 4u) << "three seconds of 16-bit stereo: the whole run";
    EXPECT_EQ(u32(4), bytes.size() - 8) << "the header's sizes are filled in";
    // The cars' engines are running on the grid: the recording is not silence.
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Joins the low and high byte and lets the short restore the sign: the bytes 18 FC give
        // 0xFC18, which is -1000 and just misses counting as loud.
        const auto v = static_cast<short>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        loud += std::abs(v) > 1000 ? 1 : 0;
    }
    // Three seconds of stereo hold 288000 samples, so more than a sixth of them must be loud.
    EXPECT_GT(loud, 48000);

    struct Bad {
        std::string file;
        int status;
        const char* message;
    } const bad[] = {
        {(dir_ / "run.mp3").string(), 2, "--audio-out needs a file name ending in .wav"},
        {(dir_ / "no-such-folder" / "run.wav").string(), 2, "run.wav: cannot be written"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.file);
        const Outcome e = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 0 --audio-out '" + b.file + "'");
        EXPECT_EQ(e.status, b.status) << e.err;
        EXPECT_NE(e.err.find(b.message), std::string::npos) << e.err;
        EXPECT_EQ(e.err.find("device not closed"), std::string::npos) << e.err;
    }
}

// The libraries a run loaded, as the system's dynamic loader reports them (LD_DEBUG=files); empty
// where the loader says nothing (another C library, an emulator).
std::string loadedLibraries(const fs::path& dir, const std::string& args, Mode mode) {
    // The loader adds the process id to the name it is given, so the log's name is not known
    // beforehand. A folder of its own lets every file in it be read, and removing it afterwards
    // keeps one run's log out of the next.
    const fs::path log = dir / "ld";
    fs::create_directories(log);
    const Outcome r = run(dir, args, mode, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + (log / "run").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string all;
    for (const auto& e : fs::directory_iterator(log)) all += slurp(e.path());
    fs::remove_all(log);
    return all;
}

// Nothing is drawn headless, so neither the GL ES library nor EGL is loaded; a screenshot, drawn
// offscreen, loads them.
TEST_F(GameExecutable, AHeadlessRunLoadsNoGlLibraryAndAScreenshotDoes) {
    const std::string data = "--data-dir '" + (dir_ / "data").string() + "' ";
    // The drawn run comes first as the control: only once the log is seen to name the GL library
    // when it is loaded does its absence from the headless logs prove anything.
    const std::string drawn = loadedLibraries(dir_, data + "--scene MainMenu --screenshot '" + (dir_ / "shot.png").string() + "' --frames 2",
                                              Mode::Window);
    if (drawn.find("file=") == std::string::npos) GTEST_SKIP() << "this system's dynamic loader does not say what it loads";
    if (drawn.find("libGLESv2") == std::string::npos) GTEST_SKIP() << "no GL ES library to draw with here";
    // The last entry is spelled std::string because a braced list needs one type throughout. Its
    // options are accepted only in a headless race, and run() adds the --headless.
    for (const std::string& args : {data + "--seconds 0.5", data + "--scene Game --seconds 0.5", std::string("--ai-only --race 1 --laps 1")}) {
        SCOPED_TRACE(args);
        const std::string headless = loadedLibraries(dir_, args, Mode::Headless);
        // Guards the two checks below, which an empty log would pass.
        EXPECT_NE(headless.find("file="), std::string::npos);
        EXPECT_EQ(headless.find("libGLESv2"), std::string::npos);
        EXPECT_EQ(headless.find("libEGL"), std::string::npos);
    }
}

// Whatever the machine's sound: a card, none (ALSA's configuration errors) or a backend OpenAL
// cannot open. Only the game's own lines reach the terminal.
TEST_F(GameExecutable, AWindowedRunPrintsOnlyTheGamesOwnLines) {
    const Outcome r = run(dir_, "--data-dir '" + (dir_ / "data").string() + "' --seconds 0.2", Mode::Window);
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t start = 0;
    while (start < r.err.size()) {
        const std::size_t end = r.err.find('\n', start);
        // The last line may lack its newline; it is then taken up to the end of the text and
        // checked like the others before the loop stops.
        const std::string line = r.err.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) {
            // rfind with position 0 looks only at the start of the line, so this asks that each
            // line begins with '[', as the game's own log lines do.
            EXPECT_EQ(line.rfind('[', 0), 0u) << "a line the game did not write: " << line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

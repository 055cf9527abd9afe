#pragma once
// Command-line options of the game executable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

struct PrefAssignment {
    enum class Type { Int, Float, String } type;
    std::string key;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

/// The longest --seconds: beyond 2^18 s a float clock steps by 1/32 s, coarser than a 1/60 s frame.
constexpr double kMaxRunSeconds = 262144.0;

struct Options {
    bool headless = false;
    bool help = false;
    bool dumpPrefs = false;
    bool listGhosts = false;           // print the stored ghost laps and exit
    bool dev = false;                  // developer keys (C completes, F fails the level)
    std::string scene;                 // empty: the first scene of the build list
    std::optional<double> seconds;     // stop after this much game time
    std::string dataDir;               // empty: the platform's per-user data folder
    std::string contentDir;            // empty: the content folder the build knows
    std::optional<unsigned long long> seed;
    std::vector<PrefAssignment> prefs;
    std::string screenshot;            // non-empty: draw --frames frames offscreen and write this PNG
    int width = 1280;                  // --size of the window or the screenshot, pixels
    int height = 720;
    bool sizeGiven = false;
    int frames = 60;                   // frames run before a screenshot is taken
    int drawFrames = 0;                // --draw-frames: only the last this many of them are drawn (0: all)
    std::string inputScript;           // a timeline of touches, keys and tilt that drives the run
    std::string telemetry;             // non-empty: a CSV row of the player's car per physics step goes here
    std::string audioOut;              // non-empty: the mixed sound of the run is recorded to this WAV file
    float adsFill = 1.0f;              // built-in ad network: chance that an ad loads, 0..1
    float adsLatency = 0.5f;           // s from an ad request to its answer
    std::string adsFail;               // "", "load", "show" or "init": make that step fail; "hang": init never answers
    std::string secondAdsFail;         // the same for the second ad network
    std::optional<int> raceLevel;      // --race LEVEL: a headless race of two computer drivers
    int raceLaps = 3;                  // --laps N
    bool lapsGiven = false;            // --laps was given (it needs a --race)
    bool aiOnly = false;               // --ai-only: both cars driven by the computer
};

/// Parses argv; on a bad option returns nothing and sets `error` to a message for the player.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
/// Parses "WxH" (each 16..8192).
bool parseSize(const std::string& text, int& width, int& height, std::string& error);
/// Parses "KEY=int:V", "KEY=float:V" or "KEY=string:V".
std::optional<PrefAssignment> parsePrefAssignment(const std::string& text, std::string& error);
const char* usageText();
/// "Key names of input scripts: A B ...", wrapped to the terminal's usual width.
std::string keyNamesText(const std::vector<std::string_view>& names, std::string_view title = "Key names of input scripts:");
/// "Game, Demo, ...": the scenes a --scene may name.
std::string sceneNamesText(const std::vector<std::string>& scenes);

}  // namespace cs

/*
 * Turns the command line into an Options value and supplies the texts that --help prints.
 * parseOptions walks argv, looks each word up in the kOptions table, and either sets a flag or
 * hands the next word to that row's reader, which checks it before storing it. Once the whole line
 * is read, checkCombinations refuses sets of options that do not fit together, so the order in
 * which they were typed does not matter. The first problem ends the parse: the function that found
 * it fills `error`, and the caller gets nothing instead of a half-filled Options.
 */
#include "Options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace cs {

// A string literal, so the caller has nothing to free. The defaults and ranges in it are typed by
// hand: they have to follow the initial values in Options.h and the limits in the readers below
// (for example 1 to 99 laps, default 3). Where it says "listed below" it relies on runGame
// printing the key, pad and scene names straight after it.
const char* usageText() {
    return "usage: countersteer [options]\n"
           "  --headless            run without a window (no display needed); stops after 10 s of\n"
           "                        game time unless --seconds says otherwise\n"
           "  --scene NAME          start in this scene of the build list (listed below)\n"
           "  --seconds S           stop after S seconds of game time (a window runs until closed)\n"
           "  --data-dir DIR        keep the saved game in DIR\n"
           "  --content-dir DIR     read scenes and templates from DIR\n"
           "  --seed N              seed the random numbers\n"
           "  --pref KEY=TYPE:V     write a stored value before the first scene (TYPE: int, float, string)\n"
           "  --dump-prefs          print every stored value when the run ends\n"
           "  --list-ghosts         print one line per stored ghost lap and exit\n"
           "  --dev                 developer keys: C completes the level, F fails it,\n"
           "                        L finishes the player's lap; in a window F1 shows the\n"
           "                        developer overlay (frame times, the car, its tuning)\n"
           "  --input-script FILE   drive the run from a timeline of touches, keys and tilt\n"
           "  --telemetry FILE      write the player's car to FILE, one CSV row per physics step\n"
           "  --audio-out FILE.wav  record the game's mixed sound for the whole run (16-bit stereo,\n"
           "                        48 kHz); the sound is then mixed silently, not played\n"
           "  --ads-fill F          built-in ad network: chance 0..1 that an ad loads (default 1)\n"
           "  --ads-latency S       built-in ad network: seconds until an ad request is answered\n"
           "  --ads-fail STEP       built-in ad network: make init, load or show fail, or hang (its\n"
           "                        start never answers: the start-up screen opens the garage after 4 s)\n"
           "  --second-ads-fail STEP  the same for the second ad network (its own offline instance)\n"
           "  --race LEVEL          with --headless --ai-only: race two computer drivers on LEVEL and print\n"
           "                        one result line per car (exit 0 when both finish)\n"
           "  --laps N              laps of that race (1 to 99, default 3); only with --race\n"
           "  --ai-only             a computer driver in the player's car too; only with --race\n"
           "  --screenshot FILE     draw the scene offscreen and write the last frame as a PNG\n"
           "  --size WxH            size of the window or the screenshot in pixels (default 1280x720)\n"
           "  --frames N            frames to run before the screenshot (default 60)\n"
           "  --draw-frames N       draw only the last N of those frames; the ones before run undrawn,\n"
           "                        so a picture at the end of a long scripted run comes quickly\n"
           "  --help                this text\n"
           "\n"
           "Driving (tap or click to start the countdown):\n"
           "                 accelerate      brake / reverse  steer                  hand brake\n"
           "  keyboard       W or Up         S or Down        A / D or Left / Right  Space\n"
           "  game pad       right trigger   left trigger     left stick or d-pad    A (south)\n"
           "  touch / mouse  GAS pedal       BRAKE pedal      tilt or arrow buttons  (P) button\n"
           "  V (or the pad's Y / north button, or the camera button) cycles the camera views; Escape\n"
           "  (the back button, the pad's Start) closes the open window, pauses the race and resumes it.\n"
           "  Every key and pad button can be changed on the settings window's CONTROLS page, or stored\n"
           "  before a run: --pref KeyAccelerate=string:I (also KeyBrake, KeyLeft, KeyRight, KeyHandBrake,\n"
           "  KeyCamera, KeyPause with key names, PadAccelerate ... PadPause with pad button names, both\n"
           "  listed below); tilt: TiltDeadZone, TiltCentreX (g), TiltCurve (0 linear .. 1); PadDeadZone.\n"
           "\n"
           "Input scripts (--input-script): one event per line, '#' starts a comment, times in seconds\n"
           "from the start of the run, positions in window pixels from the top left:\n"
           "  0.0  key down W                  2.5  key up W\n"
           "  1.0  touch down 0 1170 540       (finger, x, y; also touch move, touch up)\n"
           "  3.0  tap 400 300                 (down, and up 0.05 s later)\n"
           "  3.5  click BuyButton             (a tap at the centre of the active interface object of\n"
           "                                    that name or path end; none: an error, exit status 1)\n"
           "  4.0  axis \"Horizontal\" 1         (held like a stick until set to 0; also \"Vertical\")\n"
           "  5.0  tilt 0.3 0 -0.95            (device acceleration in g)\n"
           "  6.0  release all                 (focus lost: every key up, touches cancelled)\n"
           "  7.0  pad down South              (a game pad, plugged in from the start; also pad up)\n"
           "  7.5  pad axis LeftX -0.4         (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)\n"
           "\n";
}

// Breaks lines only between names, keeping them to 96 columns. `column` is the length of the
// current line and starts at the title's length, 27 for the default title, so the first line holds
// fewer names than the following ones. A single name too long for a line is not split; it stands
// on a line of its own and runs over.
std::string keyNamesText(const std::vector<std::string_view>& names, std::string_view title) {
    std::string out(title);
    size_t column = out.size();
    for (std::string_view name : names) {
        // The 1 is the space written before the name. At column 90 a five-letter name just fits
        // (90 + 5 + 1 = 96), while a six-letter one moves to the next line.
        if (column + name.size() + 1 > 96) {
            out += "\n ";
            // The break has already written one space, and the space before the name adds another,
            // so continuation lines are indented by two.
            column = 1;
        }
        out += " ";
        out += name;
        column += name.size() + 1;
    }
    return out + "\n";
}

// The separator goes in only once there is some text, so there is no leading or trailing comma; an
// empty list gives an empty string.
std::string sceneNamesText(const std::vector<std::string>& scenes) {
    std::string out;
    for (const std::string& name : scenes) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Splits at the first x or X and requires each number to fill its side completely. "1280x720"
// splits at index 4: the first strtol must stop exactly there, the second at the end of the
// string. `width` and `height` are written only on success, so a refused size leaves the caller's
// values as they were.
bool parseSize(const std::string& text, int& width, int& height, std::string& error) {
    const size_t x = text.find_first_of("xX");
    char* end = nullptr;
    const long w = x == std::string::npos ? 0 : std::strtol(text.c_str(), &end, 10);
    // With no x in the text `end` is still null; this test turns false first, and the ones after
    // it short-circuit, so the null pointer is not read.
    const bool wOk = x != std::string::npos && end == text.c_str() + x;
    const long h = wOk ? std::strtol(text.c_str() + x + 1, &end, 10) : 0;
    // The length test catches "1280x", where strtol would stop at the end of the string without
    // having read a digit.
    const bool hOk = wOk && x + 1 < text.size() && *end == '\0';
    // A missing width, as in "x720", reads as 0 and fails the lower bound here. Numbers too big
    // for a long need no errno check, since strtol then returns the largest long, well above 8192.
    if (!hOk || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192, got \"" + text + "\"";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Cuts the text at the first '=' and at the first ':' after it, so a value may contain both
// characters: "Name=string:a:b=c" stores "a:b=c" under Name. The key must not be empty; a string
// value may be, a number may not.
std::optional<PrefAssignment> parsePrefAssignment(const std::string& text, std::string& error) {
    const size_t eq = text.find('=');
    // Searching from the '=' onwards lets a key contain a colon: "a:b=int:3" has the key "a:b".
    const size_t colon = eq == std::string::npos ? std::string::npos : text.find(':', eq);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        error = "--pref needs KEY=int:V, KEY=float:V or KEY=string:V, got \"" + text + "\"";
        return std::nullopt;
    }
    // `type` has no initial value in the struct, so each branch that reaches the final return has
    // to set it.
    PrefAssignment a;
    a.key = text.substr(0, eq);
    const std::string type = text.substr(eq + 1, colon - eq - 1);
    const std::string value = text.substr(colon + 1);
    // The strto functions set errno on a range error but do not clear it on success, so a value
    // left by an earlier call would look like an overflow here.
    errno = 0;
    char* end = nullptr;
    if (type == "int") {
        // Parsed wider than an int, so that 3000000000 arrives intact and can be reported as out
        // of range even where long has 32 bits.
        const long long v = std::strtoll(value.c_str(), &end, 10);
        // Emptiness needs its own test: with nothing to read, strtoll leaves `end` at the start,
        // which in an empty string is already the terminator.
        if (value.empty() || *end != '\0') {
            error = "--pref " + a.key + ": \"" + value + "\" is not a whole number";
            return std::nullopt;
        }
        // A whole number that does not fit the store's 32-bit ints is not "not a number": say the range.
        if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
            error = "--pref " + a.key + ": " + value + " is out of range for an int (" + std::to_string(INT_MIN) + " to " +
                    std::to_string(INT_MAX) + ")";
            return std::nullopt;
        }
        a.type = PrefAssignment::Type::Int;
        a.intValue = static_cast<int>(v);
    } else if (type == "float") {
        const float v = std::strtof(value.c_str(), &end);
        // strtof also accepts the words "inf" and "nan", which give a non-finite result without
        // ERANGE and are refused here. An overflow such as 1e39 is non-finite with ERANGE, so it
        // passes on to the clearer message below.
        if (value.empty() || *end != '\0' || (!std::isfinite(v) && errno != ERANGE)) {
            error = "--pref " + a.key + ": \"" + value + "\" is not a finite number";
            return std::nullopt;
        }
        // Out of range is not "not a number": say which end it falls off. A value in the denormal
        // range is kept, rounded, as the store keeps it.
        if (errno == ERANGE && !std::isfinite(v)) {
            error = "--pref " + a.key + ": \"" + value + "\" is too large for a 32-bit float (at most about 3.4e38)";
            return std::nullopt;
        }
        // A typed 0 raises no ERANGE and is kept; 1e-50 rounds to 0 with ERANGE and is refused, so
        // a non-zero value does not silently turn into zero.
        if (errno == ERANGE && v == 0.0f) {
            error = "--pref " + a.key + ": \"" + value +
                    "\" is too small for a 32-bit float (the smallest is about 1.4e-45); write 0 if 0 is meant";
            return std::nullopt;
        }
        a.type = PrefAssignment::Type::Float;
        a.floatValue = v;
    } else if (type == "string") {
        a.type = PrefAssignment::Type::String;
        a.stringValue = value;
    } else {
        error = "--pref " + a.key + ": the type must be int, float or string, got \"" + type + "\"";
        return std::nullopt;
    }
    return a;
}

namespace {

// One option of the command line: a flag sets a member, an option with a value reads the next
// argument through `read`, which sets `error` and returns false on a bad value.
using ValueReader = bool (*)(const std::string& arg, const char* v, Options& o, std::string& error);
// A row is one of two kinds: `flag` is set and the other two are null, or `flag` is null and both
// `needs` and `read` are set. parseOptions tests `flag` first and otherwise uses the other two
// unchecked, so a row with neither would call a null pointer.
struct OptionRule {
    const char* name;
    bool Options::*flag;   // a flag: set to true
    const char* needs;     // an option with a value: what it needs, for "--x needs ..."
    ValueReader read;
};

// Zero and the maximum itself are accepted. The isfinite test is needed for "nan", for which both
// range comparisons are false; it also catches an overflow, which strtod returns as infinity.
bool readSeconds(const std::string&, const char* v, Options& o, std::string& error) {
    char* end = nullptr;
    const double s = std::strtod(v, &end);
    if (*v == '\0' || *end != '\0' || !std::isfinite(s) || s < 0 || s > kMaxRunSeconds) {
        error = "--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxRunSeconds)) +
                " (about 72 hours, the longest the game clock counts frame by frame), got \"" + std::string(v) + "\"";
        return false;
    }
    o.seconds = s;
    return true;
}

bool readSeed(const std::string&, const char* v, Options& o, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long s = std::strtoull(v, &end, 10);
    // strtoull accepts a minus sign and wraps the result around without an error, "-1" becoming
    // the largest value of the type, so the sign is tested for separately.
    if (*v == '\0' || *v == '-' || *end != '\0' || errno == ERANGE) {
        error = "--seed needs a whole number of 0 or more, got \"" + std::string(v) + "\"";
        return false;
    }
    o.seed = s;
    return true;
}

/// A file name that must not be empty, into `into`.
bool readFileName(const std::string& arg, const char* v, std::string& into, std::string& error) {
    // Options uses an empty name to mean that the option was not given, so accepting one would
    // quietly drop the request. Whether the file can be written is not tested here.
    if (*v == '\0') {
        error = arg + " needs a file name";
        return false;
    }
    into = v;
    return true;
}

// Serves --frames and --draw-frames, told apart by `arg`. The lower bound of 1 keeps 0 free to
// mean "draw them all" in drawFrames. The two are not compared, so they may come in either order;
// takeScreenshot clamps the difference, and 600 frames with 100 drawn leaves the first 500
// undrawn.
bool readFrames(const std::string& arg, const char* v, Options& o, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    if (*v == '\0' || *end != '\0' || errno == ERANGE || n < 1 || n > 100000) {
        error = std::string(arg) + " needs a whole number from 1 to 100000, got \"" + std::string(v) + "\"";
        return false;
    }
    (arg == "--frames" ? o.frames : o.drawFrames) = static_cast<int>(n);
    return true;
}

bool readAudioOut(const std::string&, const char* v, Options& o, std::string& error) {
    const std::string file = v;
    // The length must exceed 4, so a bare ".wav" is refused. Only the two spellings match; ".Wav"
    // does not.
    const bool wav = file.size() > 4 && (file.substr(file.size() - 4) == ".wav" || file.substr(file.size() - 4) == ".WAV");
    if (!wav) {
        error = "--audio-out needs a file name ending in .wav, got \"" + file + "\"";
        return false;
    }
    o.audioOut = file;
    return true;
}

bool readAdsNumber(const std::string& arg, const char* v, Options& o, std::string& error) {
    char* end = nullptr;
    const float f = std::strtof(v, &end);
    // The upper limit of 1 holds for the chance only; the latency may be any finite number from 0
    // up.
    const bool fill = arg == "--ads-fill";
    if (*v == '\0' || *end != '\0' || !std::isfinite(f) || f < 0 || (fill && f > 1)) {
        error = arg + (fill ? " needs a number from 0 to 1" : " needs a number of seconds of 0 or more") + ", got \"" +
                std::string(v) + "\"";
        return false;
    }
    (fill ? o.adsFill : o.adsLatency) = f;
    return true;
}

bool readAdsFail(const std::string& arg, const char* v, Options& o, std::string& error) {
    const std::string step = v;
    // offlineAdSettings in main.cpp compares against these same four words and ignores others, so
    // a misspelt step has to be stopped here. A new step needs adding in both places.
    if (step != "init" && step != "load" && step != "show" && step != "hang") {
        error = arg + " needs init, load, show or hang, got \"" + step + "\"";
        return false;
    }
    (arg == "--ads-fail" ? o.adsFail : o.secondAdsFail) = step;
    return true;
}

bool readRaceOrLaps(const std::string& arg, const char* v, Options& o, std::string& error) {
    const bool race = arg == "--race";
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    // The upper limit depends on the option, 1000 for a level and 99 for laps. Passing it does not
    // mean that the level exists.
    if (*v == '\0' || *end != '\0' || errno == ERANGE || n < 1 || n > (race ? 1000 : 99)) {
        error = race ? "--race needs a level number of 1 or more, got \"" + std::string(v) + "\""
                     : "--laps needs a whole number from 1 to 99, got \"" + std::string(v) + "\"";
        return false;
    }
    if (race) {
        o.raceLevel = static_cast<int>(n);
    } else {
        o.raceLaps = static_cast<int>(n);
        // raceLaps already starts at 3, so "--laps 3" could not be told from no --laps at all;
        // checkCombinations needs this flag to see the difference.
        o.lapsGiven = true;
    }
    return true;
}

// Names are matched whole, and each appears once, so the order of the rows does not matter. A
// reader shared by two rows tells them apart by the name passed to it. A new option needs a row
// here and its line in usageText.
const OptionRule kOptions[] = {
    {"--headless", &Options::headless, nullptr, nullptr},
    {"--help", &Options::help, nullptr, nullptr},
    {"-h", &Options::help, nullptr, nullptr},
    {"--dump-prefs", &Options::dumpPrefs, nullptr, nullptr},
    {"--list-ghosts", &Options::listGhosts, nullptr, nullptr},
    {"--dev", &Options::dev, nullptr, nullptr},
    {"--ai-only", &Options::aiOnly, nullptr, nullptr},
    {"--scene", nullptr, "a scene name", [](const std::string&, const char* v, Options& o, std::string&) { o.scene = v; return true; }},
    {"--seconds", nullptr, "a number of seconds", readSeconds},
    {"--data-dir", nullptr, "a folder", [](const std::string&, const char* v, Options& o, std::string&) { o.dataDir = v; return true; }},
    {"--content-dir", nullptr, "a folder",
     [](const std::string&, const char* v, Options& o, std::string&) { o.contentDir = v; return true; }},
    {"--seed", nullptr, "a whole number", readSeed},
    {"--screenshot", nullptr, "a file name",
     [](const std::string& arg, const char* v, Options& o, std::string& error) { return readFileName(arg, v, o.screenshot, error); }},
    {"--size", nullptr, "WIDTHxHEIGHT",
     [](const std::string&, const char* v, Options& o, std::string& error) {
         if (!parseSize(v, o.width, o.height, error)) return false;
         o.sizeGiven = true;
         return true;
     }},
    {"--frames", nullptr, "a number of frames", readFrames},
    {"--draw-frames", nullptr, "a number of frames", readFrames},
    {"--input-script", nullptr, "a file",
     [](const std::string&, const char* v, Options& o, std::string&) { o.inputScript = v; return true; }},
    {"--telemetry", nullptr, "a file name",
     [](const std::string& arg, const char* v, Options& o, std::string& error) { return readFileName(arg, v, o.telemetry, error); }},
    {"--audio-out", nullptr, "a file name ending in .wav", readAudioOut},
    {"--ads-fill", nullptr, "a number", readAdsNumber},
    {"--ads-latency", nullptr, "a number", readAdsNumber},
    {"--ads-fail", nullptr, "init, load, show or hang", readAdsFail},
    {"--second-ads-fail", nullptr, "init, load, show or hang", readAdsFail},
    {"--race", nullptr, "a level number", readRaceOrLaps},
    {"--laps", nullptr, "a number of laps", readRaceOrLaps},
    {"--pref", nullptr, "KEY=TYPE:VALUE",
     [](const std::string&, const char* v, Options& o, std::string& error) {
         std::optional<PrefAssignment> a = parsePrefAssignment(v, error);
         if (!a) return false;
         // Repeated --pref options add up in the order given, and applyPrefs writes them to the
         // store in that same order. For most other options a repeat replaces the earlier value.
         o.prefs.push_back(std::move(*a));
         return true;
     }},
};

/// Options that mean nothing, or cannot work, together; false with `error` set.
bool checkCombinations(const Options& o, std::string& error) {
    // An option that would change nothing is refused rather than ignored: a player's race takes its
    // laps from the level and has the player at the wheel, so these mean something only for a --race.
    if (!o.raceLevel && (o.lapsGiven || o.aiOnly)) {
        // When both were given without a race, the message names --laps only.
        error = std::string(o.lapsGiven ? "--laps sets the laps" : "--ai-only puts a computer driver in the player's car") +
                " of a headless --race LEVEL only; without --race it would change nothing";
        return false;
    }
    if (o.raceLevel && (!o.headless || !o.aiOnly)) {
        error = "--race runs only with --headless --ai-only (a race with a player at the keys starts from the garage)";
        return false;
    }
    // `seconds` is an optional, so this asks whether it was given, not whether it is non-zero:
    // "--seconds 0" is refused here too.
    if (o.raceLevel && (!o.screenshot.empty() || !o.scene.empty() || o.seconds || !o.inputScript.empty() || !o.audioOut.empty())) {
        error = "--race cannot be combined with --screenshot, --scene, --seconds, --input-script or --audio-out";
        return false;
    }
    return true;
}

}  // namespace

// --help gets no priority: it is a flag like the others, so a bad option elsewhere on the line is
// reported instead of the help text.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : kOptions)
            if (arg == s.name) rule = &s;
        // The whole word has to match, so "--seconds=5" is unknown; the value must be a word of
        // its own.
        if (!rule) {
            error = "unknown option \"" + arg + "\" (see --help)";
            return std::nullopt;
        }
        if (rule->flag) {
            o.*(rule->flag) = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = arg + " needs " + rule->needs;
            return std::nullopt;
        }
        // The next word is taken as the value whatever it looks like: "--scene --dev" asks for a
        // scene called "--dev" and leaves the developer keys off. The increment also keeps the
        // loop from reading that word as an option.
        if (!rule->read(arg, argv[++i], o, error)) return std::nullopt;
    }
    if (!checkCombinations(o, error)) return std::nullopt;
    return o;
}

}  // namespace cs

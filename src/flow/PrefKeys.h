#pragma once
// Every key of the preference store, in one place. A key built from a number has no leading zeros
// ("LevelUnlocked_L3"); per-car keys are the car's name followed by a suffix.

#include <optional>
#include <string>
#include <string_view>

#include "audio/SoundPrefKey.h"

namespace cs::prefkeys {

// Progress and hand-over between scenes.
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";              // int, default 1
inline constexpr std::string_view kCurrentTestLevel = "CurrentTestLevel";      // int, default -1
inline constexpr std::string_view kSelectedVehicle = "SelectedVehicle";        // int, default 0
inline constexpr std::string_view kSelectedTestVehicle = "SelectedTestVehicle";// int, default -1
inline constexpr std::string_view kCurrentLevelIndex = "CurrentLevelIndex";    // int, parking mission number
inline constexpr std::string_view kPlayRandomLevel = "PlayRandomLevel";        // int, default 0
inline constexpr std::string_view kLastRandomLevel = "LastRandomLevel";        // int, default 0
inline constexpr std::string_view kMoney = "Money";                            // int, default 0
inline constexpr std::string_view kCoins = "Coins";                            // int, default 0
inline constexpr std::string_view kXP = "XP";                                  // int, default 0
inline constexpr std::string_view kAdsCounter = "AdsCounter";                  // int, default 0
inline constexpr std::string_view kUserRatedGame = "UserRatedGame";            // int, default 0
inline constexpr std::string_view kCurrentItemIndex = "CurrentItemIndex";      // int, default -1
inline constexpr std::string_view kMyRewardKey = "MY_REWARD_KEY";              // int, default 0

// Settings.
inline constexpr std::string_view kQuality = "Quality";          // int, default 3
inline constexpr std::string_view kControlType = "ControlType";  // int, default 1
inline constexpr std::string_view kSpeedType = "SpeedType";      // int, default 1
inline constexpr std::string_view kSensitivity = "Sensitivity";  // int, default 3
// kSound ("Sound", int, default 1) comes from audio/SoundPrefKey.h.
inline constexpr std::string_view kVibration = "Vibration";      // int, default 0 in the settings window, 1 in the game flow
inline constexpr std::string_view kRecentColours = "RecentColours";  // string: the paint window's last colours, see garage/PaintSwatches.h
inline constexpr std::string_view kGhostsOn = "GhostsOn";        // int, default 1: race the ghost of the best lap
// string per control type, "TouchLayout1" to "TouchLayout3"; format in settings/TouchLayout.h
inline constexpr std::string_view kTouchLayoutPrefix = "TouchLayout";

// Accessibility (the settings window's ACCESS page).
inline constexpr std::string_view kColourBlindPalette = "ColourBlindPalette";  // int 0/1, default 0
inline constexpr std::string_view kDashboardScale = "DashboardScale";          // int percent 100..150, default 100
inline constexpr std::string_view kReducedMotion = "ReducedMotion";            // int 0/1, default 0
inline constexpr std::string_view kHapticsStrength = "HapticsStrength";        // float 0..1, default 0.75

// Controls (the settings window's CONTROLS page). Keys: key names of the input scripts; pads:
// pad control names ("South", "Start", "DpadLeft", "RightTrigger").
inline constexpr std::string_view kKeyAccelerate = "KeyAccelerate";  // string, default "W"
inline constexpr std::string_view kKeyBrake = "KeyBrake";            // string, default "S"
inline constexpr std::string_view kKeyLeft = "KeyLeft";              // string, default "A"
inline constexpr std::string_view kKeyRight = "KeyRight";            // string, default "D"
inline constexpr std::string_view kKeyHandBrake = "KeyHandBrake";    // string, default "Space"
inline constexpr std::string_view kKeyCamera = "KeyCamera";          // string, default "V"
inline constexpr std::string_view kKeyPause = "KeyPause";            // string, default "Escape"
inline constexpr std::string_view kPadAccelerate = "PadAccelerate";  // string, default "RightTrigger"
inline constexpr std::string_view kPadBrake = "PadBrake";            // string, default "LeftTrigger"
inline constexpr std::string_view kPadLeft = "PadLeft";              // string, default "DpadLeft"
inline constexpr std::string_view kPadRight = "PadRight";            // string, default "DpadRight"
inline constexpr std::string_view kPadHandBrake = "PadHandBrake";    // string, default "South"
inline constexpr std::string_view kPadCamera = "PadCamera";          // string, default "North"
inline constexpr std::string_view kPadPause = "PadPause";            // string, default "Start"
inline constexpr std::string_view kTiltDeadZone = "TiltDeadZone";    // float, default 0.03 (g)
inline constexpr std::string_view kTiltCentreX = "TiltCentreX";      // float, default 0 (g)
inline constexpr std::string_view kTiltCurve = "TiltCurve";          // float, default 0 (linear) .. 1
inline constexpr std::string_view kPadDeadZone = "PadDeadZone";      // float, default 0.15

// Display (the settings window's DISPLAY page).
inline constexpr std::string_view kFrameRateCap = "FrameRateCap";  // int, 30, 60 or 0 (the display's rate), default 60
inline constexpr std::string_view kRenderScale = "RenderScale";    // int, percent of each side, 50..100, default 100
inline constexpr std::string_view kAutoQuality = "AutoQuality";    // int, 1 on (default), 0 off

[[nodiscard]] inline std::string levelUnlocked(int mission) { return "LevelUnlocked_L" + std::to_string(mission); }
[[nodiscard]] inline std::string levelStars(int mission) { return "LevelStars_L" + std::to_string(mission); }
[[nodiscard]] inline std::string bestLap(std::string_view levelName) { return std::string(levelName) + "_BestLap"; }
[[nodiscard]] inline std::string itemOwned(int index) { return "ItemOwned_" + std::to_string(index); }
[[nodiscard]] inline std::string carKey(std::string_view carName, std::string_view suffix) {
    return std::string(carName) + std::string(suffix);
}

/// The level the gameplay scene builds: the test level when one is set (0 or more), else the current level.
[[nodiscard]] int levelToPlay();
/// The car the player drives: the test car when one is set (0 or more), else the selected car.
[[nodiscard]] int carToDrive();

/// What a scene hand-over tells the next scene: which level and which car. A key left empty
/// keeps its stored value (a test drive of a car leaves the chosen car alone).
struct HandOver {
    std::optional<int> level = std::nullopt;        // kCurrentLevel
    std::optional<int> testLevel = std::nullopt;    // kCurrentTestLevel; -1: none
    std::optional<int> vehicle = std::nullopt;      // kSelectedVehicle
    std::optional<int> testVehicle = std::nullopt;  // kSelectedTestVehicle; -1: none
};

/// Writes the hand-over's keys and saves them in one commit (joining a deal's transaction when
/// one is open), so a kill never leaves a new level with the car of an earlier drive.
void writeHandOver(const HandOver& handOver);

}  // namespace cs::prefkeys

#pragma once
// The accessibility settings besides the palette (settings/Palette.h): the dashboard's size,
// reduced camera motion and the strength of vibrations. Each is read from the preference store
// where it is used, so it applies at once; each setter stores and saves, then raises its event if
// the value changed. Stored values out of range are read as the nearest allowed value.

#include <array>

#include "core/scene/Event.h"

namespace cs {

class AccessOptions {
public:
    /// The dashboard sizes the settings offer, percent.
    static constexpr std::array<int, 4> kDashboardScales{100, 115, 130, 150};
    /// Vibration strengths the settings offer (low, medium, high); medium is the strength the game
    /// always had.
    static constexpr std::array<float, 3> kHapticsSteps{0.4f, 0.75f, 1.0f};
    static constexpr int kDefaultDashboardScale = 100;
    static constexpr float kDefaultHapticsStrength = 0.75f;

    /// 100..150.
    [[nodiscard]] static int dashboardScalePercent();
    [[nodiscard]] static float dashboardScale() { return static_cast<float>(dashboardScalePercent()) / 100.0f; }
    [[nodiscard]] static bool reducedMotion();
    /// 0..1: how hard a vibration shakes, when vibration is on at all (the GENERAL page's switch).
    [[nodiscard]] static float hapticsStrength();

    static void setDashboardScale(int percent);
    static void setReducedMotion(bool on);
    static void setHapticsStrength(float strength);
    /// Every accessibility setting back to its default, the palette included.
    static void resetAll();

    static inline Event onDashboardScaleChanged;
    static inline Event onReducedMotionChanged;
    static inline Event onHapticsStrengthChanged;
};

}  // namespace cs

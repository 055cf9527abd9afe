#pragma once
// Graphics quality levels 0 to 5, from the cheapest to the best looking, and the shadow distance.
// The renderer reads them at the start of every frame, so a change shows from the next frame on.
//
//   level  name       shadows        anti-aliasing  render scale  shadow distance  anisotropy
//   0      Very Low   off            none           0.7           -                off
//   1      Low        512, hard      none           0.85          40 m             off
//   2      Medium     1024, hard     none           1.0           60 m             off
//   3      High       1024, soft     2× MSAA        1.0           80 m             off
//   4      Very High  2048, soft     4× MSAA        1.0           120 m            4×
//   5      Ultra      2048, softer   4× MSAA        1.0           150 m            8×

#include <cstdint>
#include <string>
#include <vector>

namespace cs {

struct QualityLevel {
    std::string name;
    int shadowResolution = 0;   // pixels per side of the shadow map; 0: no shadows
    int shadowFilterTaps = 1;   // 1 hard (hardware 2×2), 4 or 9 softer
    int antiAliasing = 0;       // MSAA samples: 0, 2 or 4
    float renderScale = 1.0f;   // the 3D scene is drawn at this fraction of the window's pixels
    float shadowDistance = 0;   // m, the default shadow distance of the level
    int anisotropy = 1;         // texture filtering of surfaces seen at grazing angles (1: off)
};

class QualitySettings {
public:
    [[nodiscard]] static int levelCount();
    [[nodiscard]] static std::vector<std::string> names();
    [[nodiscard]] static int getQualityLevel();
    /// Switches to `level` (clamped to 0..5), including its shadow distance. Every change, the
    /// expensive ones (shadow map size, anti-aliasing) too, takes effect on the next frame drawn;
    /// `applyExpensiveChanges` is accepted for callers that pass it and changes nothing.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    [[nodiscard]] static const QualityLevel& current();
    [[nodiscard]] static const QualityLevel& level(int index);

    /// Shadows are drawn up to this distance from the camera, m (set after the level to override it).
    [[nodiscard]] static float shadowDistance();
    static void setShadowDistance(float metres);

    /// The player's render scale, 0.5 to 1: a fraction of each side of the screen, on top of the
    /// level's own (so 1 leaves every level as it is). The interface is always drawn at full size.
    [[nodiscard]] static float renderScale();
    static void setRenderScale(float fraction);
    /// What the 3D scene is drawn at: the level's render scale times the player's.
    [[nodiscard]] static float sceneScale();

    /// Grows with every change, so the renderer knows when to rebuild its targets.
    [[nodiscard]] static std::uint64_t version();
};

}  // namespace cs

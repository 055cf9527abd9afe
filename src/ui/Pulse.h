#pragma once
// The triangle wave the alpha animators share: rises from 0 to `height` and falls back to 0 over
// 2 × height seconds, evaluated at game time `t` (s).

#include <cmath>

namespace cs {

[[nodiscard]] inline float pulse(float t, float height) {
    if (!(height > 0.0f)) return 0.0f;
    float phase = std::fmod(t, 2.0f * height);
    if (phase < 0.0f) phase += 2.0f * height;
    return height - std::fabs(phase - height);
}

}  // namespace cs

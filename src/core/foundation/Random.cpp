#include "Random.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace cs {
namespace {

std::mt19937_64& state() {
    static std::mt19937_64 engine{0x5EEDC0DEull};
    return engine;
}

// A 24-bit draw mapped onto [0, 1] so that both ends are reachable and every float step is equally likely.
float unitClosed() {
    constexpr std::uint64_t kSteps = (1u << 24) - 1;
    return static_cast<float>(state()() >> 40) / static_cast<float>(kSteps);
}

}  // namespace

static bool& seedFixed() {
    static bool fixed = false;
    return fixed;
}

void Random::seed(std::uint64_t s) { state().seed(s); }

void Random::seedFromClock() {
    if (seedFixed()) return;
    // The low 32 bits of the clock's tick count, as a fresh run of the game expects.
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    state().seed(ticks & 0xFFFFFFFFull);
}

void Random::fixSeed(std::uint64_t s) {
    seedFixed() = true;
    state().seed(s);
}

std::mt19937_64& Random::engine() { return state(); }

float Random::value() { return unitClosed(); }

float Random::range(float min, float max) {
    const float r = min + (max - min) * unitClosed();
    // Guard against rounding past the ends.
    const float lo = std::fmin(min, max), hi = std::fmax(min, max);
    return mathf::clamp(r, lo, hi);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Not std::uniform_int_distribution: each standard library maps the engine's numbers its own
    // way, and a seed must draw the same numbers in the browser build (libc++) as natively. Draws
    // past the last whole multiple of the span are drawn again, so every value is equally likely.
    const std::uint64_t limit = (std::numeric_limits<std::uint64_t>::max() / span) * span;
    std::uint64_t draw = state()();
    while (draw >= limit) draw = state()();
    return static_cast<int>(min + static_cast<std::int64_t>(draw % span));
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        const Vec3 p = insideUnitSphere();
        const float m = p.magnitude();
        if (m > 1e-3f) return p / m;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace cs

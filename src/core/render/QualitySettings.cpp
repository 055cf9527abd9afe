/*
 * Keeps one process-wide quality state beside a fixed table of levels. Choosing a level clamps the
 * index and overwrites the shadow distance with the level's default, so a custom distance has to
 * be set afterwards, while the player's render scale survives the switch. Each setter raises the
 * shared version, even when the value stays the same.
 */
#include "QualitySettings.h"

#include <algorithm>
#include <cmath>

namespace cs {

namespace {

const std::vector<QualityLevel>& levels() {
    static const std::vector<QualityLevel> l = {
        {"Very Low", 0, 1, 0, 0.7f, 0.0f, 1},      {"Low", 512, 1, 0, 0.85f, 40.0f, 1},
        {"Medium", 1024, 1, 0, 1.0f, 60.0f, 1},    {"High", 1024, 4, 2, 1.0f, 80.0f, 1},
        {"Very High", 2048, 4, 4, 1.0f, 120.0f, 4}, {"Ultra", 2048, 9, 4, 1.0f, 150.0f, 8},
    };
    return l;
}

// The initial values repeat row 3 of the table (High, 80 m), so reads before the first switch
// already agree with it.
struct State {
    int level = 3;
    float shadowDistance = 80.0f;
    float renderScale = 1.0f;
    std::uint64_t version = 1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

int QualitySettings::levelCount() { return static_cast<int>(levels().size()); }

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const QualityLevel& l : levels()) out.push_back(l.name);
    return out;
}

int QualitySettings::getQualityLevel() { return state().level; }

void QualitySettings::setQualityLevel(int level, bool) {
    State& s = state();
    // Clamping here lets current() index the table without a check of its own.
    s.level = std::clamp(level, 0, levelCount() - 1);
    s.shadowDistance = levels()[static_cast<size_t>(s.level)].shadowDistance;
    ++s.version;
}

const QualityLevel& QualitySettings::current() { return levels()[static_cast<size_t>(state().level)]; }

const QualityLevel& QualitySettings::level(int index) {
    return levels()[static_cast<size_t>(std::clamp(index, 0, levelCount() - 1))];
}

float QualitySettings::shadowDistance() { return state().shadowDistance; }

void QualitySettings::setShadowDistance(float metres) {
    State& s = state();
    s.shadowDistance = std::isfinite(metres) ? std::max(0.0f, metres) : 0.0f;
    ++s.version;
}

float QualitySettings::renderScale() { return state().renderScale; }

void QualitySettings::setRenderScale(float fraction) {
    State& s = state();
    s.renderScale = std::isfinite(fraction) ? std::clamp(fraction, 0.5f, 1.0f) : 1.0f;
    ++s.version;
}

// Low (0.85) with a player scale of 0.5 gives 0.425, below the player's own minimum.
float QualitySettings::sceneScale() { return current().renderScale * state().renderScale; }

std::uint64_t QualitySettings::version() { return state().version; }

}  // namespace cs

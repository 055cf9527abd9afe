#include "level/track/TrackLight.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/foundation/Quat.h"
#include "core/render/Light.h"
#include "core/render/Sky.h"
#include "core/scene/Scene.h"

namespace cs {

namespace {

// Noon's colours are the gameplay scene's own; its sun stands behind the grid, to the right.
constexpr TimeOfDay kTimes[] = {
    {"noon", {0.2f, 0.42f, 0.82f}, {0.74f, 0.84f, 0.95f}, {0.32f, 0.31f, 0.29f}, {1.0f, 0.95f, 0.86f}, 1.15f, 48, 140, 1.5f,
     0.8f, 1.0f, 120, 560, false},
    // Low light raking across the road from the side, pink at the horizon.
    {"sunrise", {0.32f, 0.45f, 0.72f}, {0.98f, 0.76f, 0.6f}, {0.3f, 0.27f, 0.26f}, {1.0f, 0.78f, 0.55f}, 1.05f, 16, 75, 2.0f,
     0.75f, 0.9f, 110, 620, false},
    // The sun low ahead of the grid, an orange sky deepening to violet overhead.
    {"dusk", {0.2f, 0.2f, 0.45f}, {1.0f, 0.58f, 0.34f}, {0.25f, 0.2f, 0.2f}, {1.0f, 0.6f, 0.34f}, 1.0f, 10, 20, 2.5f, 0.7f,
     0.8f, 100, 540, false},
    // A clear, warm afternoon: a deep blue sky and long shadows across the road.
    {"afternoon", {0.1f, 0.3f, 0.72f}, {0.86f, 0.83f, 0.74f}, {0.33f, 0.3f, 0.26f}, {1.0f, 0.87f, 0.68f}, 1.2f, 26, 110, 1.8f,
     0.8f, 0.95f, 130, 620, false},
    // Grey, soft, short sight: a cold day in the mountains.
    {"overcast", {0.58f, 0.63f, 0.7f}, {0.82f, 0.85f, 0.88f}, {0.36f, 0.36f, 0.37f}, {0.92f, 0.94f, 0.98f}, 0.7f, 55, 150, 0.5f,
     0.35f, 1.35f, 70, 460, false},
    // Moonlight and street lamps; the fog is the night air, so distant lights fade into it.
    {"night", {0.01f, 0.015f, 0.05f}, {0.07f, 0.09f, 0.17f}, {0.03f, 0.03f, 0.04f}, {0.6f, 0.7f, 1.0f}, 0.3f, 38, 140, 2.2f,
     0.6f, 0.7f, 80, 480, true},
};

}  // namespace

const TimeOfDay* findTimeOfDay(const std::string& name) {
    for (const TimeOfDay& t : kTimes)
        if (name == t.name) return &t;
    return nullptr;
}

std::string timeOfDayNames() {
    std::string out;
    for (const TimeOfDay& t : kTimes) out += (out.empty() ? "" : ", ") + std::string(t.name);
    return out;
}

void applyTimeOfDay(Scene& scene, const TimeOfDay& t, const Vec3& gridForward) {
    if (Sky* sky = scene.findObjectOfType<Sky>()) {
        sky->zenithColor = t.zenith;
        sky->horizonColor = t.horizon;
        sky->groundColor = t.ground;
        sky->sunSize = t.sunSize;
        sky->ambientIntensity = t.ambient;
        sky->fogStart = t.fogStart;
        sky->fogEnd = t.fogEnd;
    }
    Light* sun = nullptr;
    for (Light* l : scene.findObjectsOfType<Light>())
        if (!sun || l->intensity > sun->intensity) sun = l;
    if (!sun) return;
    sun->color = t.sunColor;
    sun->intensity = t.sunIntensity;
    sun->shadowStrength = t.shadowStrength;
    // The light travels from where the sun stands: from the bearing towards the grid, downwards.
    const float gridYaw = std::atan2(gridForward.x, gridForward.z) / kDeg2Rad;
    sun->transform().setRotation(Quat::euler(t.sunElevation, gridYaw + t.sunBearing + 180.0f, 0));
}

}  // namespace cs

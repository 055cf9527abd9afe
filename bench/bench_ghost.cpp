// The ghost of the best lap: what it costs to keep and to run. Its size per minute of lap as
// stored, and its work per rendered frame: recording the player's pose and the live delta (once
// per physics step, 50 a second, so 5/6 of a step per 60 Hz frame), and interpolating the ghost's
// pose and placing its body and wheels. Prints "figure:" lines; compare runs on the same machine.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Median.h"
#include "core/foundation/Log.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "level/Ghost.h"
#include "vehicle/PhysicsVersion.h"

namespace {

using namespace cs;
using Clock = std::chrono::steady_clock;
using bench::median;

constexpr float kPi = 3.14159265f;
constexpr float kLap = 68.0f;       // s: a lap of level 1's length (about 1.7 km) at 25 m/s
constexpr float kRadius = 30.0f;    // m, the bends of a 220 x 670 m oval
constexpr float kStraightX = 160.0f, kStraightZ = 610.0f;

// A point `s` m round a rounded rectangle, `wide` m outside its line.
Vec3 roundTheOval(float s, float wide = 0) {
    const float bend = kPi / 2 * kRadius;
    const float side[4] = {kStraightZ, kStraightX, kStraightZ, kStraightX};
    const float perimeter = 2 * (kStraightX + kStraightZ) + 4 * bend;
    s = std::fmod(s, perimeter);
    Vec3 corner{kStraightX / 2, 0.3f, -kStraightZ / 2};
    Vec3 dir{0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        const Vec3 out{dir.z, 0, -dir.x};  // to the right of the travel: outside the loop
        if (s < side[i]) return corner + dir * s + out * wide;
        s -= side[i];
        corner = corner + dir * side[i];
        const Vec3 centre = corner - out * kRadius;
        if (s < bend) {
            const float a = s / kRadius;
            const Vec3 r = out * std::cos(a) + dir * std::sin(a);
            return centre + r * (kRadius + wide);
        }
        s -= bend;
        const Vec3 next{-out.x, 0, -out.z};
        corner = centre + next * 0 + dir * kRadius;
        dir = next;
    }
    return corner;
}

Ghost lap() {
    Ghost g;
    g.level = 1;
    g.levelName = "Sunset Oval";
    g.car = "Kestrel";
    g.physicsVersion = kPhysicsVersion;
    g.lapTime = kLap;
    const float speed = 25.0f;
    const size_t n = static_cast<size_t>(kLap / Ghost::kSampleInterval) + 1;
    for (size_t i = 0; i < n; ++i) {
        const float t = std::min(static_cast<float>(i) * Ghost::kSampleInterval, kLap);
        GhostPose p;
        p.position = roundTheOval(speed * t);
        const Vec3 ahead = roundTheOval(speed * t + 1.0f) - p.position;
        p.rotation = Quat::lookRotation(ahead);
        for (GhostWheel& w : p.wheels) w = {std::sin(t) * 20.0f, speed / 0.34f * 57.3f * t, 0.02f * std::sin(3 * t)};
        g.samples.push_back(p);
    }
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    // --smoke: a few repetitions, to show the benchmark still runs (scripts/bench --smoke).
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int reps = smoke ? 2 : 15;
    Log::setMinimumLevel(LogLevel::Warning);

    const Ghost ghost = lap();
    const std::string bytes = ghost.encode();
    std::printf("figure: ghost_bytes_per_minute %.0f bytes\n", static_cast<double>(bytes.size()) * 60.0 / ghost.lapTime);
    std::printf("figure: ghost_bytes_per_sample %zu bytes\n", Ghost::kSampleBytes);

    // Recording, per physics step: the pose kept every other step, the delta found every step.
    const int steps = static_cast<int>(kLap / Time::kPhysicsStep);
    std::vector<double> record;
    double sink = 0;
    for (int rep = 0; rep < reps; ++rep) {
        GhostDelta delta(ghost);
        Ghost recording;
        recording.samples.reserve(ghost.samples.size() + 1);
        const auto t0 = Clock::now();
        for (int i = 0; i < steps; ++i) {
            const float t = static_cast<float>(i) * Time::kPhysicsStep;
            GhostPose pose = ghost.samples[static_cast<size_t>(i / 2)];
            pose.position = roundTheOval(24.5f * t, 1.5f);  // a little slower, a little wide
            if (i % 2 == 0) recording.samples.push_back(pose);
            sink += delta.sample(pose.position, t);
        }
        record.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / steps);
    }

    // Drawing, per frame: the pose between samples, the body and its four wheels placed.
    Engine engine(std::filesystem::temp_directory_path());
    auto scene = std::make_unique<Scene>("Bench", 0);
    SceneObject& root = scene->createObject("Ghost");
    std::vector<SceneObject*> wheels;
    for (int w = 0; w < 4; ++w) {
        SceneObject& wheel = scene->createObject("Wheel", &root);
        for (int k = 0; k < 3; ++k) scene->createObject("Part", &wheel);  // tyre, rim, caliper
        wheels.push_back(&wheel);
    }
    for (int k = 0; k < 8; ++k) scene->createObject("Part", &root);  // body, glass, lights, ...
    const int frames = static_cast<int>(kLap * 60);
    std::vector<double> draw;
    for (int rep = 0; rep < reps; ++rep) {
        const auto t0 = Clock::now();
        for (int f = 0; f < frames; ++f) {
            const GhostPose p = ghost.poseAt(static_cast<float>(f) / 60.0f);
            root.transform().setPositionAndRotation(p.position, p.rotation);
            for (size_t w = 0; w < 4; ++w) {
                wheels[w]->transform().setLocalPosition(Vec3{w < 2 ? 0.8f : -0.8f, p.wheels[w].height, w % 2 ? 1.3f : -1.3f});
                wheels[w]->transform().setLocalRotation(Quat::angleAxis(p.wheels[w].steer, Vec3::up()) *
                                                         Quat::angleAxis(p.wheels[w].spin, Vec3::right()));
            }
            sink += wheels[3]->child(2).transform().position().x;
        }
        draw.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / frames);
    }
    const double recordUs = median(record), drawUs = median(draw);
    std::printf("figure: ghost_record_us_per_step %.3f us\n", recordUs);
    std::printf("figure: ghost_draw_us_per_frame %.3f us\n", drawUs);
    // 50 physics steps to 60 frames a second.
    std::printf("figure: ghost_us_per_frame %.3f us\n", recordUs * 50.0 / 60.0 + drawUs);
    if (sink == 12345.678) std::printf("\n");  // keeps the work from being optimised away
    return 0;
}

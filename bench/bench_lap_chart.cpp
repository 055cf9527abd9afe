// What the lap chart costs: the recorder fed every physics step of a three-lap race, against the
// course measure the race standings already take per car in the same run (the baseline), the
// memory a recorded lap keeps, and the triangles the open chart draws per frame.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Median.h"
#include "core/foundation/Format.h"
#include "core/ui/UiGeometry.h"
#include "level/LapRecorder.h"
#include "level/LapSectors.h"
#include "level/RaceGap.h"

namespace {

using cs::RouteLoop;
using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;      // s, the physics step
constexpr float kLapSeconds = 70;   // level 1's scripted lap
constexpr int kLaps = 3;

// An oval of 64 markers, about 1.6 km round, like the shipped tracks' route.
RouteLoop oval() {
    std::vector<cs::Vec3> points;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 64;
        points.push_back({330 * std::cos(a), 0, 180 * std::sin(a)});
    }
    return RouteLoop(std::move(points));
}

cs::Vec3 onOval(float t) {
    const float a = 6.2831853f * t / kLapSeconds;
    return {330 * std::cos(a), 0, 180 * std::sin(a)};
}

template <class F>
double nsPerStep(F&& run) {
    std::vector<double> times;
    const int steps = static_cast<int>(kLaps * kLapSeconds / kStep);
    for (int r = 0; r < 9; ++r) {
        const auto t0 = Clock::now();
        run(steps);
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / steps);
    }
    return bench::median(times);
}

}  // namespace

int main() {
    const RouteLoop loop = oval();
    size_t kept = 0;
    const double baseline = nsPerStep([&](int steps) {
        cs::CourseProgress p;
        for (int i = 0; i < steps; ++i) p.sample(loop, onOval(static_cast<float>(i) * kStep), static_cast<float>(i) * kStep);
        kept += p.started();
    });
    cs::LapTrace lap;
    const double recorder = nsPerStep([&](int steps) {
        cs::LapRecorder rec;
        const int perLap = static_cast<int>(kLapSeconds / kStep);
        for (int i = 0; i < steps; ++i) {
            if (i > 0 && i % perLap == 0) rec.completeLap();
            rec.sample(loop, onOval(static_cast<float>(i) * kStep), 30, 10, kStep);
        }
        rec.completeLap();
        lap = rec.lastLap();
    });
    std::printf("figure: lap_recorder_step_ns %s ns\n", cs::format::fixed(recorder, 1).c_str());
    std::printf("figure: course_progress_step_ns %s ns\n", cs::format::fixed(baseline, 1).c_str());
    std::printf("figure: lap_recorder_over_course_progress %s x\n", cs::format::fixed(recorder / baseline, 2).c_str());
    std::printf("figure: lap_trace_samples %zu count\n", lap.samples.size());
    std::printf("figure: lap_trace_kb %s KB\n", cs::format::fixed(lap.samples.size() * sizeof(cs::LapSample) / 1024.0, 1).c_str());

    // The open chart each frame: two speed lines, the drift area and line, six sectors.
    std::vector<cs::Vec2> points;
    for (const cs::LapSample& s : lap.samples) points.push_back({s.distance / lap.courseLength * 1890, s.speed * 10});
    std::vector<cs::UiVertex> triangles;
    std::vector<double> times;
    for (int r = 0; r < 201; ++r) {
        const auto t0 = Clock::now();
        triangles.clear();
        cs::addLineTriangles(triangles, points, 5, cs::Color::white());
        cs::addLineTriangles(triangles, points, 7, cs::Color::white());
        cs::addAreaTriangles(triangles, points, 0, cs::Color::white());
        cs::addLineTriangles(triangles, points, 5, cs::Color::white());
        (void)cs::compareSectors(lap, lap, 6);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::printf("figure: lap_chart_frame_vertices %zu count\n", triangles.size());
    std::printf("figure: lap_chart_geometry_us %s us\n", cs::format::fixed(bench::median(times), 1).c_str());
    return kept > 0 ? 0 : 1;
}

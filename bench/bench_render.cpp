// CPU time per frame of the "Demo" scene (the renderer's showcase) at 1280×720, drawn offscreen,
// split into the simulation (the engine's frame without rendering), scene traversal (gathering,
// culling, sorting, building effect geometry) and GL submission, with the draw calls. Prints
// "figure:" lines.
//
// On the software rasteriser GL submission also waits for rasterising whenever the driver's queue
// is full, so the wall time per frame (with the GPU's work finished) is printed as well.

#include <chrono>
#include <cstdio>
#include <string>

#include "ComponentTypes.h"
#include "core/foundation/Format.h"
#include "HiddenRenderer.h"
#include "core/foundation/Log.h"
#include "core/platform/Window.h"
#include "core/render/QualitySettings.h"
#include "core/render/Renderer.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"

using namespace cs;

namespace {

struct Totals {
    double frame = 0, traversal = 0, submission = 0, wall = 0;
    long long drawCalls = 0, triangles = 0;
};

Totals measure(Engine& engine, Renderer& renderer, int frames, int width, int height) {
    Totals t;
    engine.render = [&](Scene& scene) { renderer.renderOffscreen(scene, width, height); };
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        renderer.finish();
        const auto t2 = std::chrono::steady_clock::now();
        const RenderStats& s = renderer.stats();
        t.frame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        t.wall += std::chrono::duration<double, std::milli>(t2 - t0).count();
        t.traversal += s.traversalMs;
        t.submission += s.submitMs;
        t.drawCalls += s.drawCalls;
        t.triangles += s.triangles;
    }
    engine.render = nullptr;
    return t;
}

void print(const char* name, double value, const char* unit, int decimals = 2) {
    std::printf("figure: %s %s %s\n", name, format::fixed(value, decimals).c_str(), unit);
}

}  // namespace

int main() {
    constexpr int kWidth = 1280, kHeight = 720, kWarmUp = 20, kFrames = 60;
    Log::setMinimumLevel(LogLevel::Warning);
    std::optional<bench::HiddenRenderer> gl = bench::openHiddenRenderer("bench_render", kWidth, kHeight);
    if (!gl) return 1;
    Renderer* renderer = gl->renderer.get();
    std::fprintf(stderr, "bench_render: %s\n", renderer->deviceDescription().c_str());
    registerComponentTypes();
    Engine engine(COUNTERSTEER_CONTENT_DIR);
    if (!engine.scenes().loadBuildList() || !engine.scenes().loadSceneNow("Demo")) {
        std::fprintf(stderr, "bench_render: the Demo scene did not load\n");
        return 1;
    }

    for (int level : {3, 1}) {
        QualitySettings::setQualityLevel(level);
        measure(engine, *renderer, kWarmUp, kWidth, kHeight);  // uploads, the probe, caches warm
        const Totals t = measure(engine, *renderer, kFrames, kWidth, kHeight);
        const double n = kFrames;
        const double simulation = (t.frame - t.traversal - t.submission) / n;
        const std::string suffix = level == 3 ? "" : "_quality" + std::to_string(level);
        print(("demo_frame_cpu_ms" + suffix).c_str(), t.frame / n, "ms");
        print(("demo_simulation_ms" + suffix).c_str(), simulation, "ms");
        print(("demo_traversal_ms" + suffix).c_str(), t.traversal / n, "ms");
        print(("demo_submission_ms" + suffix).c_str(), t.submission / n, "ms");
        print(("demo_frame_wall_ms" + suffix).c_str(), t.wall / n, "ms");
        print(("demo_draw_calls" + suffix).c_str(), static_cast<double>(t.drawCalls) / n, "count", 0);
        print(("demo_triangles" + suffix).c_str(), static_cast<double>(t.triangles) / n, "count", 0);
    }
    return 0;
}

// Costs of the interface: the widget gallery's first frame (shapes and glyphs made at their screen
// size), a steady frame (layout of every element and the 2D list), and one ray cast, against an
// empty frame of the same loop as the baseline. Prints "figure:" lines.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Slider.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "core/ui/ToggleGroup.h"
#include "core/ui/UiRegistration.h"
#include "core/ui/UiSystem.h"

namespace {

using namespace cs;
using Clock = std::chrono::steady_clock;

// Takes the vector by value, so sorting leaves the caller's samples in their order. The vector
// must not be empty; an even count gives the upper of the two middle values.
double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times nine batches of `reps` calls and takes each batch's mean per call, then the median of the
// nine means, so a few batches slowed by other work on the machine don't shift the figure. With
// reps = 600, f runs 5400 times.
template <class F>
double microsPer(int reps, F&& f) {
    std::vector<double> samples;
    for (int r = 0; r < 9; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) f();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / reps);
    }
    return medianOf(samples);
}

}  // namespace

int main() {
    registerUiTypes();
    Log::setMinimumLevel(LogLevel::Warning);

    Engine engine(COUNTERSTEER_CONTENT_DIR);
    engine.scenes().loadSceneFromText(R"({ "scene": "Empty", "objects": [] })", "Empty");
    // The baseline has to be measured here, before the gallery replaces the empty scene.
    const double empty = microsPer(600, [&] { engine.frame(1.0f / 60); });

    if (!engine.scenes().loadBuildList() || !engine.scenes().loadSceneNow("WidgetGallery")) {
        std::fprintf(stderr, "bench_ui: the widget gallery did not load\n");
        return 1;
    }
    Scene& scene = *engine.activeScene();
    // Set before the timed first frame, since shapes and glyphs are made for this size.
    scene.system<Overlay2D>().screenSize = {1920, 1080};
    // Timed once by hand: microsPer would blend this one-off cost into thousands of steady frames.
    const auto t0 = Clock::now();
    engine.frame(1.0f / 60);
    const double first = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double frame = microsPer(300, [&] { engine.frame(1.0f / 60); });
    size_t triangles = 0;
    // Vertices are counted three to a triangle, from the last steady frame's batches.
    for (const Batch2D& b : scene.system<Overlay2D>().batches()) triangles += b.vertices.size() / 3;
    UiSystem& ui = scene.system<UiSystem>();
    // Volatile, so the compiler must store each result.
    volatile bool sink = false;
    // The point is the centre of the 1920 x 1080 screen.
    const double raycast = microsPer(2000, [&] { sink = ui.isPointerOverUi({960, 540}); });
    const size_t elements = ui.elements().size();

    std::printf("figure: ui_empty_frame %.2f us\n", empty);
    std::printf("figure: ui_gallery_first_frame %.1f ms\n", first);
    std::printf("figure: ui_gallery_frame %.1f us\n", frame);
    // The floor of 0.001 us keeps the division finite if the baseline measures as zero.
    std::printf("figure: ui_gallery_frame_over_empty %.1f x\n", frame / std::max(empty, 1e-3));
    std::printf("figure: ui_gallery_elements %zu count\n", elements);
    std::printf("figure: ui_gallery_triangles %zu count\n", triangles);
    std::printf("figure: ui_gallery_batches %zu count\n", scene.system<Overlay2D>().batches().size());
    std::printf("figure: ui_raycast %.2f us\n", raycast);
    return 0;
}

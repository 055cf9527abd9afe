// Drawing cost of every track's first view: the gameplay scene on each track template, the cars on
// the grid waiting for the tap, the chase camera behind the player, at each of the settings'
// quality steps 1..4. Prints per track and step the draw calls, triangles and wall time of a frame
// (the GPU's work finished), as "figure:" lines, and the slowest frame over all of them.
//
//   bench_track_views [--smoke] [--level N]... [--size WxH] [--shots DIR] [--content DIR]
//
// --shots writes two pictures per track into DIR at the quality step 4: "NN-grid.png" (the
// player's view from the grid) and "NN-corner.png" (the track's tightest bend seen
// from above the road on the way in), for looking at what each track is like. --content reads
// the scenes and templates from another content folder (an older version's, to compare with).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ComponentTypes.h"
#include "HiddenRenderer.h"
#include "Median.h"
#include "camera/HelicopterCamera.h"
#include "core/audio/Audio.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Camera.h"
#include "core/render/Renderer.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "level/Level.h"
#include "level/track/TrackBuilder.h"

using namespace cs;

namespace {

struct Frame {
    double wallMs = 0, drawCalls = 0, triangles = 0;
};

Frame measure(Engine& engine, Renderer& renderer, int frames, int width, int height) {
    std::vector<double> wall;
    Frame f;
    engine.render = [&](Scene& s) { renderer.renderOffscreen(s, width, height); };
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0f / 60.0f);
        renderer.finish();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        f.drawCalls += renderer.stats().drawCalls;
        f.triangles += renderer.stats().triangles;
    }
    engine.render = nullptr;
    f.wallMs = ::bench::median(wall);
    f.drawCalls /= frames;
    f.triangles /= frames;
    return f;
}

void print(const std::string& name, double value, const char* unit, int decimals) {
    std::printf("figure: %s %s %s\n", name.c_str(), format::fixed(value, decimals).c_str(), unit);
}

bool shoot(Renderer& renderer, const std::string& file) {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> px = renderer.readPixels(w, h);
    std::string error;
    if (!writePng(file, w, h, px, error)) {
        std::fprintf(stderr, "bench_track_views: %s\n", error.c_str());
        return false;
    }
    return true;
}

/// Puts the main camera outside the track's tightest bend, looking across its apex.
void aimAtCorner(Scene& scene) {
    TrackBuilder* builder = scene.findObjectOfType<TrackBuilder>();
    Camera* cam = Camera::main(scene);
    if (!builder || !builder->path() || !cam) return;
    if (auto* chase = cam->object().getComponent<HelicopterCamera>()) chase->setEnabled(false);
    const std::vector<TrackSample>& samples = builder->path()->samples();
    // The tightest bend away from the grid, so the picture is not the start again.
    const float length = builder->path()->length();
    const TrackSample* apex = &samples.front();
    for (const TrackSample& s : samples) {
        const float fromStart = std::min(s.distance, length - s.distance);
        if (fromStart > 60 && std::fabs(s.curvature) > std::fabs(apex->curvature)) apex = &s;
    }
    // From above the road short of the bend, on its outside half, looking through the apex: over
    // the road nothing stands in the way, whatever the scenery.
    const Transform& t = builder->transform();
    const float outside = apex->curvature > 0 ? -1.0f : 1.0f;  // a right-hand bend's outside is on the left
    const TrackSample before = builder->path()->at(apex->distance - 32.0f);
    const Vec3 at = t.transformPoint(apex->position + apex->forward * 8.0f);
    const Vec3 eye = t.transformPoint(before.position + before.right * (outside * 3.5f)) + Vec3::up() * 6.0f;
    cam->transform().setPositionAndRotation(eye, Quat::lookRotation(at - eye));
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int width = 1280, height = 720;
    std::string shots, content = COUNTERSTEER_CONTENT_DIR;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--smoke") smoke = true;
        else if (a == "--level" && i + 1 < argc) levels.push_back(std::atoi(argv[++i]));
        else if (a == "--shots" && i + 1 < argc) shots = argv[++i];
        else if (a == "--content" && i + 1 < argc) content = argv[++i];
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) ++i;
        else {
            std::fprintf(stderr, "usage: bench_track_views [--smoke] [--level N]... [--size WxH] [--shots DIR] [--content DIR]\n");
            return 2;
        }
    }
    const int kWarmUp = smoke ? 3 : 30, kFrames = smoke ? 3 : 30;
    Log::setMinimumLevel(LogLevel::Warning);
    std::optional<cs::bench::HiddenRenderer> gl = cs::bench::openHiddenRenderer("bench_track_views", width, height);
    if (!gl) return 1;
    Renderer& renderer = *gl->renderer;
    AudioOptions silent;
    silent.output = AudioOutput::Silent;
    Audio::start(silent);
    const auto store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    registerComponentTypes();
    int status = 0;
    double slowest = 0;
    {
        Engine engine(content);
        if (!engine.scenes().loadBuildList()) status = 1;
        // A smoke run shows the benchmark still works on a day track and on the night city.
        if (levels.empty()) levels = smoke ? std::vector<int>{1, 9} : std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
        for (int level : levels) {
            const std::vector<int> steps = shots.empty() ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{4};
            for (int step : steps) {
                Prefs::setInt("CurrentLevel", level);
                Prefs::setInt("Quality", step);
                Prefs::save();
                if (status || !engine.scenes().loadSceneNow("Game")) {
                    std::fprintf(stderr, "bench_track_views: the Game scene did not load on level %d\n", level);
                    status = 1;
                    break;
                }
                const Frame warm = measure(engine, renderer, kWarmUp, width, height);
                (void)warm;
                char name[32];
                std::snprintf(name, sizeof name, "%02d", level);
                if (!shots.empty()) {
                    if (!shoot(renderer, shots + "/" + name + "-grid.png")) status = 1;
                    aimAtCorner(*engine.activeScene());
                    measure(engine, renderer, 2, width, height);
                    if (!shoot(renderer, shots + "/" + name + "-corner.png")) status = 1;
                    continue;
                }
                const Frame f = measure(engine, renderer, kFrames, width, height);
                const std::string key = std::string("_level") + name + "_q" + std::to_string(step);
                print("track_view_draw_calls" + key, f.drawCalls, "count", 0);
                print("track_view_triangles" + key, f.triangles, "count", 0);
                print("track_view_frame_wall_ms" + key, f.wallMs, "ms", 2);
                slowest = std::max(slowest, f.wallMs);
            }
        }
    }
    if (shots.empty()) print("track_view_frame_wall_ms_slowest", slowest, "ms", 2);
    Prefs::install(nullptr);
    Audio::stop();
    return status;
}

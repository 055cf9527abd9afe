// Cost of building each shipped level template: the generator's time when the level is created,
// the first physics step (the static colliders' trees are built then), and the size of what it
// makes. Prints "figure:" lines. The generated textures are kept alive across the loads, so the
// build time is the generator's own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Median.h"
#include "ComponentTypes.h"
#include "ai/AINode.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "level/track/TrackBuilder.h"

namespace {

using namespace cs;
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main() {
    registerComponentTypes();
    std::vector<TexturePtr> kept;
    for (const char* name : {"asphalt", "grass", "concrete", "checker"}) kept.push_back(textures::named(name));
    Engine engine(COUNTERSTEER_CONTENT_DIR);
    double worst = 0;
    for (int number = 1; number <= 11; ++number) {
        char label[16];
        std::snprintf(label, sizeof label, "level%02d", number);
        const std::string scene = std::string(R"({"scene": "Bench", "objects": [{"template": "templates/levels/)") + label + R"(.json"}]})";
        std::vector<double> build, physics;
        size_t triangles = 0, markers = 0;
        for (int rep = 0; rep < 3; ++rep) {
            const auto t0 = Clock::now();
            if (!engine.scenes().loadSceneFromText(scene, "Bench")) {
                std::fprintf(stderr, "%s did not load\n", label);
                return 1;
            }
            const auto t1 = Clock::now();
            engine.frame(0.02f);
            const auto t2 = Clock::now();
            build.push_back(ms(t0, t1));
            physics.push_back(ms(t1, t2));
            Scene& s = *engine.activeScene();
            triangles = 0;
            for (MeshRenderer* r : s.findObjectsOfType<MeshRenderer>())
                if (r->mesh) triangles += r->mesh->triangleCount();
            markers = s.findObjectsOfType<AINode>().size();
        }
        const double buildMs = bench::median(build), physicsMs = bench::median(physics);
        worst = std::max(worst, buildMs);
        std::printf("figure: track_build_%s %.1f ms\n", label, buildMs);
        std::printf("figure: track_first_step_%s %.1f ms\n", label, physicsMs);
        std::printf("figure: track_triangles_%s %zu count\n", label, triangles);
        std::printf("figure: track_markers_%s %zu count\n", label, markers);
    }
    std::printf("figure: track_build_worst %.1f ms\n", worst);
    return 0;
}

// Costs of the scene layer: the loop's overhead per component, and loading a large scene file.
// Prints "figure:" lines; the empty-scene frame is the baseline measured in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Median.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneLoader.h"
#include "core/scene/Time.h"

namespace {

using namespace cs;
using Clock = std::chrono::steady_clock;

// A component that does a little work in every hook, like a typical game script.
class Ticker : public Component {
public:
    static void describe(Fields<Ticker>& f) { f.add("rate", &Ticker::rate); }
    void OnPhysicsStep() override { acc += rate * Time::deltaTime(); }
    void OnFrame() override { acc *= 0.999f; }
    float rate = 1.0f;
    float acc = 0.0f;
};

using bench::median;

// Microseconds per frame with `count` tickers spread over objects of 4 components each.
double frameMicros(int count) {
    Engine engine(std::filesystem::temp_directory_path());
    auto scene = std::make_unique<Scene>("Bench", 0);
    for (int i = 0; i < count / 4; ++i) {
        SceneObject& o = scene->createObject("Object" + std::to_string(i));
        for (int k = 0; k < 4; ++k) o.addComponent<Ticker>();
    }
    engine.scenes().activate(std::move(scene));
    engine.runFor(1.0f);  // warm up: starts run, caches fill
    std::vector<double> samples;
    for (int rep = 0; rep < 15; ++rep) {
        const auto t0 = Clock::now();
        for (int f = 0; f < 120; ++f) engine.frame(1.0f / 60.0f);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 120.0);
    }
    return median(samples);
}

std::string generatedScene(int objects) {
    // A shallow-but-real shape: groups of 50 objects, each with a component and a reference.
    std::string s = R"({"scene": "Big", "objects": [)";
    const int groups = objects / 50;
    for (int g = 0; g < groups; ++g) {
        if (g) s += ",";
        s += R"({"name": "Group)" + std::to_string(g) + R"(", "position": [1, 2, 3], "children": [)";
        for (int i = 0; i < 49; ++i) {
            if (i) s += ",";
            s += R"({"name": "Item)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
                 R"(, 0, 0], "rotation": [0, 90, 0], "components": [{"type": "Ticker", "rate": 2.5}]})";
        }
        s += "]}";
    }
    return s + "]}";
}

}  // namespace

int main() {
    ComponentRegistry::instance().add<Ticker>("Ticker");

    const double empty = frameMicros(0);
    const double thousand = frameMicros(1000);
    const double tenThousand = frameMicros(10000);
    std::printf("figure: loop_frame_empty_us %.2f us\n", empty);
    std::printf("figure: loop_frame_overhead_per_1000_components_us %.1f us\n", thousand - empty);
    std::printf("figure: loop_frame_overhead_per_1000_components_at_10000_us %.1f us\n", (tenThousand - empty) / 10.0);

    const std::string text = generatedScene(5000);
    SceneLoader loader(std::filesystem::temp_directory_path());
    std::vector<double> samples;
    int objects = 0;
    for (int rep = 0; rep < 7; ++rep) {
        std::vector<std::string> errors;
        const auto t0 = Clock::now();
        auto scene = loader.loadSceneText(text, "Big.json", "Big", 0, errors);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!scene) {
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        objects = scene->objectCount();
    }
    std::printf("figure: scene_load_objects %d count\n", objects);
    std::printf("figure: scene_load_5000_objects_ms %.1f ms\n", median(samples));
    std::printf("figure: scene_file_bytes %zu bytes\n", text.size());
    return 0;
}

// Cost of the cars: generating each template's body (cold, nothing cached), instantiating a car
// into a running scene as the level set-up does (meshes shared), and the repaint and brake-light
// calls that run while driving (random paint every 0.2 s on some opponents, brake lights on every
// pedal change). Prints "figure:" lines; compare runs on the same machine.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ComponentTypes.h"
#include "Median.h"
#include "core/foundation/Random.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "garage/CarSetup.h"
#include "vehicle/CarBody.h"

namespace {

using namespace cs;
using bench::median;
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

const char* const kCars[] = {"Hatch", "DriftBox", "Estate", "Pickup", "Coupe", "Muscle", "Wedge"};

}  // namespace

int main() {
    registerComponentTypes();
    const auto store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    Engine engine(COUNTERSTEER_CONTENT_DIR);
    double worstGenerate = 0;
    std::vector<double> instantiate, paint, lights;
    for (const char* car : kCars) {
        const std::string text = std::string(R"({"scene": "Bench", "objects": [{"name": "Holder", "active": false, "children": [
            {"template": "templates/cars/)") + car + R"(.json", "name": "Car"}]}]})";
        if (!engine.scenes().loadSceneFromText(text, "Bench")) {
            std::fprintf(stderr, "%s did not load\n", car);
            return 1;
        }
        Scene& s = *engine.activeScene();
        const SceneObject& original = *s.findIncludingInactive("Holder/Car");
        const CarBody& body = *original.find("Body")->getComponent<CarBody>();

        // Cold generation: nothing holds the meshes between repetitions, so each one builds anew.
        std::vector<double> generate;
        size_t triangles = 0;
        for (int rep = 0; rep < 5; ++rep) {
            const auto t0 = Clock::now();
            MeshPtr b = body.bodyMesh(), wl = body.wheelMesh(true), wr = body.wheelMesh(false);
            MeshPtr cl = body.caliperMesh(true), cr = body.caliperMesh(false);
            generate.push_back(ms(t0, Clock::now()));
            triangles = b->triangleCount() + 2 * (wl->triangleCount() + cl->triangleCount());
        }
        worstGenerate = std::max(worstGenerate, median(generate));
        std::printf("figure: car_generate_%s %.2f ms\n", car, median(generate));
        std::printf("figure: car_triangles_%s %zu count\n", car, triangles);

        // Copies share the meshes the first copy made.
        std::vector<SceneObject*> copies;
        for (int rep = 0; rep < 12; ++rep) {
            const auto t0 = Clock::now();
            SceneObject& copy = s.instantiate(original);
            instantiate.push_back(ms(t0, Clock::now()));
            copies.push_back(&copy);
        }
        CarSetup& setup = *copies.back()->getComponentInChildren<CarSetup>();
        Random::seed(1);
        for (int rep = 0; rep < 2000; ++rep) {
            const auto t0 = Clock::now();
            setup.randomizeVisuals();
            paint.push_back(ms(t0, Clock::now()) * 1000.0);
            const auto t1 = Clock::now();
            if (rep % 2) setup.brakeLightsON();
            else setup.brakeLightsOFF();
            lights.push_back(ms(t1, Clock::now()) * 1000.0);
        }
    }
    std::printf("figure: car_generate_worst %.2f ms\n", worstGenerate);
    std::printf("figure: car_instantiate %.3f ms\n", median(instantiate));
    std::printf("figure: car_random_paint %.2f us\n", median(paint));
    std::printf("figure: car_brake_lights %.2f us\n", median(lights));
    engine.scenes().activate(nullptr);
    Prefs::install(nullptr);
    return 0;
}

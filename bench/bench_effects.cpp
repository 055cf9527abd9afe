// What the car effects cost: the gameplay scene with its two cars thrown into a sideways slide
// (marks, smoke at its cap, flames, flares, blurred rims), drawn offscreen, CPU time per frame
// with every effect on and then with every effect off, in one run. Prints "figure:" lines.
//
// effects_frame_cost_ms is the difference in what our code spends per frame: the simulation
// (components, physics, particles, trails) and the scene traversal that builds the particle and
// trail geometry. The GL driver's submission is left out of it: on the software rasteriser of
// these machines it is the rasterising itself, hundreds of milliseconds that swing with the load
// of the machine, which a phone's GPU does instead; the whole frame is printed beside it.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ComponentTypes.h"
#include "core/audio/Audio.h"
#include "core/foundation/Format.h"
#include "HiddenRenderer.h"
#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/platform/Window.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/LensFlare.h"
#include "core/render/ParticleSystem.h"
#include "core/render/Renderer.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "effects/BackFire.h"
#include "effects/BlurTyre.h"
#include "effects/BrakeLights.h"
#include "effects/LensFlareBlink.h"
#include "effects/LensFlareBlock.h"
#include "effects/SkidTrail.h"
#include "effects/Skidmark.h"
#include "effects/SmokeTrail.h"
#include "vehicle/DriftController.h"

using namespace cs;

namespace {

// Small, so the software rasteriser does not swamp the run; the CPU work measured does not depend
// on the picture's size.
constexpr int kWidth = 640, kHeight = 360;

struct Car {
    DriftController* car;
    Vec3 home;
    Quat heading;
};

// Each car slides sideways across the road at 50 km/h, nose ahead, and is put back where it
// started every 1.5 s: its rear tyres slip for the whole measurement.
void slideSideways(Car& c, int frame) {
    Transform& t = c.car->transform();
    if (frame % 90 == 0) t.setPositionAndRotation(c.home + Vec3{0, 0.05f, 0}, c.heading);
    const Vec3 v = c.car->m_Rigidbody->velocity();
    c.car->m_Rigidbody->setVelocity(t.right() * 8.0f + t.forward() * 11.0f + Vec3{0, v.y, 0});
    c.car->backfire = frame % 40 < 6;  // a shift's flame now and then
}

template <class T>
void enableAll(Scene& scene, bool on) {
    for (T* c : scene.findObjectsOfType<T>(true)) c->setEnabled(on);
}

void setEffects(Scene& scene, bool on) {
    enableAll<Skidmark>(scene, on);
    enableAll<SkidTrail>(scene, on);
    enableAll<SmokeTrail>(scene, on);
    enableAll<BrakeLights>(scene, on);
    enableAll<BackFire>(scene, on);
    enableAll<BlurTyre>(scene, on);
    enableAll<LensFlareBlink>(scene, on);
    enableAll<LensFlareBlock>(scene, on);
    enableAll<LensFlare>(scene, on);
    for (TrailRenderer* t : scene.findObjectsOfType<TrailRenderer>(true)) {
        t->clear();
        t->setEnabled(on);
    }
    // The car effects' particles; the rain and confetti of the camera are not car effects.
    for (ParticleSystem* p : scene.findObjectsOfType<ParticleSystem>(true)) {
        Transform* root = &p->transform();
        while (root->parent()) root = root->parent();
        if (!root->object().getComponent<DriftController>()) continue;
        p->clear();
        p->setEnabled(on);
    }
}

struct Totals {
    double frame = 0, traversal = 0, submission = 0;
    int particles = 0, trailPoints = 0;
};

Totals measure(Engine& engine, Renderer& renderer, std::vector<Car>& cars, int frames, int& clock) {
    Totals t;
    Scene& scene = *engine.activeScene();
    engine.render = [&](Scene& s) { renderer.renderOffscreen(s, kWidth, kHeight); };
    for (int i = 0; i < frames; ++i) {
        for (Car& c : cars) slideSideways(c, clock);
        ++clock;
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0f / 60.0f);
        const auto t1 = std::chrono::steady_clock::now();
        renderer.finish();
        t.frame += std::chrono::duration<double, std::milli>(t1 - t0).count();
        t.traversal += renderer.stats().traversalMs;
        t.submission += renderer.stats().submitMs;
    }
    for (ParticleSystem* p : scene.findObjectsOfType<ParticleSystem>()) t.particles += p->particleCount();
    for (TrailRenderer* r : scene.findObjectsOfType<TrailRenderer>()) t.trailPoints += r->pointCount();
    engine.render = nullptr;
    return t;
}

void print(const std::string& name, double value, const char* unit, int decimals = 2) {
    std::printf("figure: %s %s %s\n", name.c_str(), format::fixed(value, decimals).c_str(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    // --smoke: a few frames each way, to show the benchmark still runs (scripts/bench --smoke).
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int kWarmUp = smoke ? 5 : 60, kFrames = smoke ? 10 : 150;
    Log::setMinimumLevel(LogLevel::Warning);
    std::optional<bench::HiddenRenderer> gl = bench::openHiddenRenderer("bench_effects", kWidth, kHeight);
    if (!gl) return 1;
    Renderer* renderer = gl->renderer.get();
    AudioOptions silent;
    silent.output = AudioOutput::Silent;
    Audio::start(silent);
    const auto store = PreferenceStore::openInMemory();
    Prefs::install(store.get());
    registerComponentTypes();
    int status = 0;
    {
        Engine engine(COUNTERSTEER_CONTENT_DIR);
        if (!engine.scenes().loadBuildList() || !engine.scenes().loadSceneNow("Game")) {
            std::fprintf(stderr, "bench_effects: the Game scene did not load\n");
            status = 1;
        } else {
            engine.frame(1.0f / 60.0f);
            std::vector<Car> cars;
            for (DriftController* c : engine.activeScene()->findObjectsOfType<DriftController>())
                cars.push_back({c, c->transform().position(), c->transform().rotation()});
            if (cars.size() != 2) std::fprintf(stderr, "bench_effects: expected two cars, found %zu\n", cars.size());
            int clock = 0;
            Scene& scene = *engine.activeScene();
            // On, off, on, off: each figure is the mean of its two halves, so a drift in the
            // machine's load hits both alike.
            Totals on, off;
            for (int round = 0; round < 2; ++round) {
                for (bool effects : {true, false}) {
                    setEffects(scene, effects);
                    measure(engine, *renderer, cars, kWarmUp, clock);
                    const Totals t = measure(engine, *renderer, cars, kFrames, clock);
                    Totals& sum = effects ? on : off;
                    sum.frame += t.frame;
                    sum.traversal += t.traversal;
                    sum.submission += t.submission;
                    sum.particles += t.particles;
                    sum.trailPoints += t.trailPoints;
                }
            }
            const double n = 2.0 * kFrames;
            print("effects_frame_cpu_ms_on", on.frame / n, "ms");
            print("effects_frame_cpu_ms_off", off.frame / n, "ms");
            print("effects_simulation_ms_on", (on.frame - on.traversal - on.submission) / n, "ms");
            print("effects_simulation_ms_off", (off.frame - off.traversal - off.submission) / n, "ms");
            print("effects_traversal_ms_on", on.traversal / n, "ms");
            print("effects_traversal_ms_off", off.traversal / n, "ms");
            print("effects_live_particles", on.particles / 2.0, "count", 0);
            print("effects_trail_points", on.trailPoints / 2.0, "count", 0);
            print("effects_frame_with_driver_ms_difference", (on.frame - off.frame) / n, "ms");
            print("effects_frame_cost_ms", ((on.frame - on.submission) - (off.frame - off.submission)) / n, "ms");
        }
    }
    Prefs::install(nullptr);
    Audio::stop();
    return status;
}

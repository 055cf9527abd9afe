#include "Engine.h"

#include <cmath>

#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace cs {

Engine::Engine(std::filesystem::path contentRoot) : scenes_(std::move(contentRoot)) {
    Time::s() = Time::State{};
    scenes_.followHeadless(&headless);
}

Engine::~Engine() = default;

void Engine::frame(float unscaledDelta) {
    Time::State& t = Time::s();
    if (!(unscaledDelta >= 0.0f) || !std::isfinite(unscaledDelta)) unscaledDelta = 0.0f;
    ++t.frameCount;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    t.deltaTime = unscaledDelta * t.timeScale;
    t.time += t.deltaTime;

    if (pollInput) pollInput();
    Scene* scene = scenes_.activeScene();
    if (scene) {
        // Whether the frame is seen is known before anything runs, so the first frame of a
        // headless run skips the picture's work from its first step on.
        scene->setPresented(!headless);
        scene->beginFrame();
        scene->runStarts();
        // Physics time follows game time in whole steps; a small tolerance keeps 1/60 s frames from
        // losing a step to rounding.
        int steps = 0;
        constexpr double kStep = Time::kPhysicsStep;
        while (t.physicsTime + kStep <= t.time + 1e-7) {
            if (steps == maxPhysicsStepsPerFrame) {
                const double behind = std::floor((t.time + 1e-7 - t.physicsTime) / kStep);
                droppedSteps_ += static_cast<long long>(behind);
                t.physicsTime += behind * kStep;
                break;
            }
            t.physicsTime += kStep;
            t.inPhysicsStep = true;
            scene->physicsStep(Time::kPhysicsStep);
            t.inPhysicsStep = false;
            ++steps;
            ++physicsSteps_;
            scene = scenes_.activeScene();
            scene->setPresented(!headless);
        }
        scene->frame();
        scene->lateFrame();
        if (render) render(*scene);
        scene->flushDestroyed();
    }
    scenes_.applyPendingLoad();
}

long long Engine::runFor(float gameSeconds, float frameDelta) {
    FixedRun run(*this, gameSeconds, frameDelta);
    while (run.step()) {
    }
    return run.frames();
}

Engine::FixedRun::FixedRun(Engine& engine, float gameSeconds, float frameDelta)
    : engine_(engine), seconds_(gameSeconds), delta_(frameDelta), start_(Time::timeAsDouble()), startReal_(Time::s().unscaledTime) {}

bool Engine::FixedRun::step() {
    if (over_ || Time::s().time - start_ >= seconds_ - 1e-7) return false;
    engine_.frame(delta_);
    ++frames_;
    // Paused: stop after the same span of real time so a caller never waits forever.
    if (Time::timeScale() <= 0.0f && Time::s().unscaledTime - startReal_ >= seconds_) over_ = true;
    return true;
}

}  // namespace cs

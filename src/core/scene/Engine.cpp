/*
 * Advances the shared game clock and takes the active scene through one frame. The clock moves
 * first, then physics time catches up with game time in fixed steps before the frame hooks,
 * rendering and destruction. A requested scene load is applied last, when no hook of the old scene
 * is still running.
 */
#include "Engine.h"

#include <cmath>

#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace cs {

// The clock is global, so a new engine sets it back to its initial state.
Engine::Engine(std::filesystem::path contentRoot) : scenes_(std::move(contentRoot)) { Time::s() = Time::State{}; }

Engine::~Engine() = default;

void Engine::frame(float unscaledDelta) {
    Time::State& t = Time::s();
    // Written as a negated comparison so that NaN is caught too; negative and infinite deltas also
    // count as zero.
    if (!(unscaledDelta >= 0.0f) || !std::isfinite(unscaledDelta)) unscaledDelta = 0.0f;
    ++t.frameCount;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    t.deltaTime = unscaledDelta * t.timeScale;
    t.time += t.deltaTime;

    if (pollInput) pollInput();
    Scene* scene = scenes_.activeScene();
    if (scene) {
        scene->beginFrame();
        scene->runStarts();
        // Physics time follows game time in whole steps; a small tolerance keeps 1/60 s frames from
        // losing a step to rounding.
        int steps = 0;
        constexpr double kStep = Time::kPhysicsStep;
        while (t.physicsTime + kStep <= t.time + 1e-7) {
            if (steps == maxPhysicsStepsPerFrame) {
                // Drops whole steps only and keeps the remainder. With a limit of 8, a frame owing
                // 12.5 steps runs 8, drops 4 and leaves half a step for the next frame.
                const double behind = std::floor((t.time + 1e-7 - t.physicsTime) / kStep);
                droppedSteps_ += static_cast<long long>(behind);
                t.physicsTime += behind * kStep;
                break;
            }
            // Moved on before the step runs, so code inside it sees the time at the step's end.
            t.physicsTime += kStep;
            t.inPhysicsStep = true;
            scene->physicsStep(Time::kPhysicsStep);
            t.inPhysicsStep = false;
            ++steps;
            ++physicsSteps_;
            scene = scenes_.activeScene();
        }
        scene->frame();
        scene->setPresented(!headless);
        scene->lateFrame();
        if (render) render(*scene);
        scene->flushDestroyed();
    }
    scenes_.applyPendingLoad();
}

long long Engine::runFor(float gameSeconds, float frameDelta) {
    long long frames = 0;
    const double start = Time::timeAsDouble();
    const double startReal = Time::s().unscaledTime;
    // The tolerance avoids an extra frame from rounding: 1 s at 1/60 s and normal time scale takes
    // 60 frames.
    while (Time::s().time - start < gameSeconds - 1e-7) {
        frame(frameDelta);
        ++frames;
        // Paused: stop after the same span of real time so a caller never waits forever.
        if (Time::timeScale() <= 0.0f && Time::s().unscaledTime - startReal >= gameSeconds) break;
    }
    return frames;
}

}  // namespace cs

#pragma once
// The game clock, as the loop sets it. Game time is scaled by the time scale (0 while paused);
// unscaled time is not. Inside a physics step, deltaTime() is the physics step.

namespace cs {

class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;  // s, the fixed physics step

    /// Game time at the start of this frame (or of this physics step while one runs), s.
    [[nodiscard]] static float time() { return s().inPhysicsStep ? static_cast<float>(s().physicsTime) : static_cast<float>(s().time); }
    [[nodiscard]] static double timeAsDouble() { return s().inPhysicsStep ? s().physicsTime : s().time; }
    /// Scaled duration of this frame (the physics step inside a physics step), s.
    [[nodiscard]] static float deltaTime() { return s().inPhysicsStep ? kPhysicsStep : s().deltaTime; }
    [[nodiscard]] static float fixedDeltaTime() { return kPhysicsStep; }
    [[nodiscard]] static float unscaledTime() { return static_cast<float>(s().unscaledTime); }
    [[nodiscard]] static float unscaledDeltaTime() { return s().unscaledDeltaTime; }
    /// Real seconds the loop has run, whatever the time scale.
    [[nodiscard]] static float timeSinceStart() { return static_cast<float>(s().unscaledTime); }
    [[nodiscard]] static float timeScale() { return s().timeScale; }
    /// 0 pauses physics, sequences and delayed calls; negative values are treated as 0.
    static void setTimeScale(float scale) { s().timeScale = scale > 0.0f ? scale : 0.0f; }
    [[nodiscard]] static long long frameCount() { return s().frameCount; }
    [[nodiscard]] static bool inPhysicsStep() { return s().inPhysicsStep; }

private:
    friend class Engine;
    struct State {
        double time = 0, physicsTime = 0, unscaledTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
        long long frameCount = 0;
        bool inPhysicsStep = false;
    };
    static State& s() {
        static State state;
        return state;
    }
};

}  // namespace cs

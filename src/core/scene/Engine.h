#pragma once
// The loop: one call of frame() is one rendered frame (headless: one fixed frame delta).
//
//   1. input is polled; scene systems begin the frame;
//   2. the physics steps that are due run (at most maxPhysicsStepsPerFrame; none while paused);
//   3. OnFrame of every component, then due delayed calls and timed sequences;
//   4. OnLateFrame, rendering, destruction of what was destroyed, a requested scene load.

#include <filesystem>
#include <functional>

#include "core/scene/SceneManager.h"

namespace cs {

class Scene;

class Engine {
public:
    /// runFor a frame at a time, for loops that hand control back between frames (the browser's).
    class FixedRun {
    public:
        FixedRun(Engine& engine, float gameSeconds, float frameDelta = 1.0f / 60.0f);
        /// Runs the next frame; false (and no frame) once the run is over.
        bool step();
        [[nodiscard]] long long frames() const { return frames_; }

    private:
        Engine& engine_;
        float seconds_;
        float delta_;
        double start_;
        double startReal_;
        long long frames_ = 0;
        bool over_ = false;
    };

    explicit Engine(std::filesystem::path contentRoot);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] SceneManager& scenes() { return scenes_; }
    [[nodiscard]] Scene* activeScene() const { return scenes_.activeScene(); }

    /// One frame of `unscaledDelta` real seconds.
    void frame(float unscaledDelta);
    /// Runs frames of `frameDelta` until `gameSeconds` more of scaled game time have passed (or, when
    /// the game is paused, until that much real time has). Returns the number of frames.
    long long runFor(float gameSeconds, float frameDelta = 1.0f / 60.0f);

    /// Physics steps one frame may run before the loop lets the game slow down instead.
    int maxPhysicsStepsPerFrame = 8;
    std::function<void()> pollInput;
    std::function<void(Scene&)> render;
    /// Nobody sees the frames (a headless run): scenes skip the work whose only reader is the
    /// picture, such as the interface's geometry. Screenshots and windows leave it off. Set it
    /// before loading a scene, and the scene's creation skips such work too (its meshes).
    bool headless = false;
    /// Total physics steps run so far, and steps dropped because a frame was too long.
    [[nodiscard]] long long physicsSteps() const { return physicsSteps_; }
    [[nodiscard]] long long droppedPhysicsSteps() const { return droppedSteps_; }

private:
    SceneManager scenes_;
    long long physicsSteps_ = 0;
    long long droppedSteps_ = 0;
};

}  // namespace cs

#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//     Sequence GameManager::countdownSequence() {
//         co_await wait(1.0f);          // one second of scaled game time
//         co_await nextPhysicsStep();   // after the next physics step
//         co_await blinkSequence();     // another sequence, to its end
//     }
//     startSequence(countdownSequence());
//
// A sequence starts at once and runs until its first wait. It ends with its owner (destroyed, or
// its object deactivated), and never runs while the time scale is 0.

#include "core/scene/Coroutine.h"
#include <cstdint>
#include <memory>

namespace cs {

class Component;
struct SequenceTask;

enum class WaitKind { None, Seconds, NextFrame, NextPhysicsStep };

class Sequence {
public:
    struct promise_type {
        SequenceTask* task = nullptr;
        std::coroutine_handle<> parent;

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a sequence inside another runs it to its end first.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle parent);
    void await_resume() const noexcept {}

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

/// What a running sequence is waiting for; one per started sequence, owned by the scene's scheduler.
struct SequenceTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Sequence root;
    std::coroutine_handle<> leaf;  // innermost running coroutine: the one that waits
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;           // game time, for WaitKind::Seconds
    long long armedFrame = 0;      // frame in which a NextFrame wait was set
    bool finished = false;
};

/// Identifies a started sequence so it can be stopped early.
struct SequenceId {
    std::uint64_t value = 0;
    [[nodiscard]] explicit operator bool() const { return value != 0; }
    bool operator==(const SequenceId&) const = default;
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

/// Suspends for `seconds` of scaled game time (at least until the next frame).
[[nodiscard]] inline WaitAwaiter wait(float seconds) { return {WaitKind::Seconds, seconds}; }
/// Suspends until the frame tick after the next one begins (the next frame's sequence pass).
[[nodiscard]] inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
/// Suspends until the next physics step has run and its events are dispatched.
[[nodiscard]] inline WaitAwaiter nextPhysicsStep() { return {WaitKind::NextPhysicsStep, 0}; }

}  // namespace cs

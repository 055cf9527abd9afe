/*
 * Steers control between nested coroutines that share one SequenceTask. Awaiting a sequence makes
 * the child the task's leaf and runs it; when it ends, the parent becomes the leaf and resumes,
 * and when the outermost ends, the task is marked finished. WaitAwaiter writes the wait condition
 * into the task.
 */
#include "Sequence.h"

#include <exception>

#include "core/foundation/Log.h"
#include "core/scene/Time.h"

namespace cs {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // A nested sequence ended: its parent carries on at once, in the same pass.
        if (p.task) p.task->leaf = p.parent;
        return p.parent;
    }
    if (p.task) {
        p.task->finished = true;
        p.task->leaf = {};
    }
    // The no-op handle gives control back to whoever resumed the sequence; the finished frame
    // stays suspended until its owner destroys it.
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("Scene", std::string("a sequence stopped on an exception: ") + e.what());
    } catch (...) {
        Log::error("Scene", "a sequence stopped on an unknown exception");
    }
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) {
    promise_type& child = handle_.promise();
    child.parent = parent;
    child.task = parent.promise().task;
    if (child.task) child.task->leaf = handle_;
    return handle_;  // run the child now, up to its first wait
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const {
    SequenceTask* task = h.promise().task;
    if (!task) return;
    task->wait = kind;
    // Zero, negative or NaN seconds all give a wake time of now.
    task->wakeTime = Time::timeAsDouble() + (seconds > 0.0f ? seconds : 0.0f);
    task->armedFrame = Time::frameCount();
}

}  // namespace cs

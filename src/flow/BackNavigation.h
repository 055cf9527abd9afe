#pragma once
// The back convention of phones: Escape on a desktop and the Android back button close the topmost
// window or dialog, or otherwise take the screen one step back (the gameplay scene pauses and
// resumes; a garage goes back one window). Each screen that has windows registers one handler; a
// press goes to the newest handler first and stops at the first that used it. Any component of a
// screen may call poll() every frame: a press is dispatched once per frame however many call it.

#include <functional>
#include <vector>

namespace cs {

class BackNavigation {
public:
    /// `handler` returns whether it used the press. The owner removes it before it goes away.
    static void add(const void* owner, std::function<bool()> handler);
    static void remove(const void* owner);
    /// Hands one back press to the handlers, newest first; returns whether one used it.
    static bool dispatch();
    /// The "Pause" action went down this frame: Escape (or the key the player chose), the back
    /// button, or the pad's Start.
    [[nodiscard]] static bool pressed();
    /// Dispatches this frame's press, at most once per frame.
    static void poll();

private:
    struct Entry {
        const void* owner;
        std::function<bool()> handler;
    };
    static std::vector<Entry>& entries();
    static inline long long lastFrame_ = -1;
};

}  // namespace cs

/*
 * Keeps one program-wide list of back handlers and offers a press to them from the newest down,
 * until one returns true.
 */
#include "flow/BackNavigation.h"

#include <algorithm>

#include "core/input/Input.h"
#include "core/scene/Time.h"

namespace cs {

std::vector<BackNavigation::Entry>& BackNavigation::entries() {
    static std::vector<Entry> list;
    return list;
}

void BackNavigation::add(const void* owner, std::function<bool()> handler) {
    // Removing first keeps one entry per owner and makes a repeated add the newest.
    remove(owner);
    entries().push_back({owner, std::move(handler)});
}

void BackNavigation::remove(const void* owner) {
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.owner == owner; }), list.end());
}

bool BackNavigation::dispatch() {
    // A copy: a handler may leave the scene, and its owners then remove themselves.
    const std::vector<Entry> list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->handler && it->handler()) return true;
    return false;
}

bool BackNavigation::pressed() { return Input::getActionDown("Pause"); }

void BackNavigation::poll() {
    const long long frame = Time::frameCount();
    if (frame == lastFrame_ || !pressed()) return;
    // The frame is noted before dispatching, so a handler that itself calls poll() cannot dispatch
    // the same press again.
    lastFrame_ = frame;
    dispatch();
}

}  // namespace cs

#pragma once
// Components for interface tests: a pointer handler that records what it received, and a target
// with methods scene files can bind to events.

#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/ui/PointerEvents.h"

namespace cs {
class Toggle;
}

namespace cs::test {

void registerTestHandlers();

/// Records "down", "up", "click" and "drag" with the pointer id, like a pedal or turn button.
class PointerProbe : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler,
                     public PointerDragHandler {
public:
    void OnPointerDown(const PointerEvent& e) override { log.push_back("down" + std::to_string(e.pointerId)); }
    void OnPointerUp(const PointerEvent& e) override { log.push_back("up" + std::to_string(e.pointerId)); }
    void OnPointerClick(const PointerEvent& e) override { log.push_back("click" + std::to_string(e.pointerId)); }
    void OnPointerDrag(const PointerEvent& e) override { log.push_back("drag" + std::to_string(e.pointerId)); }
    std::vector<std::string> log;
};

/// Methods bound from scene files.
class CallTarget : public Component {
public:
    void ping() { calls.push_back("ping"); }
    void setLevel(int n) { calls.push_back("level " + std::to_string(n)); }
    void say(std::string s) { calls.push_back("say " + s); }
    void toggled(Toggle* t);
    std::vector<std::string> calls;
};

}  // namespace cs::test

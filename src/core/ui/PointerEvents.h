#pragma once
// Pointer events of the interface. Any component can receive them by also deriving from one of the
// handler interfaces below; the interface sends an event to the topmost element under the pointer,
// or to its nearest ancestor that has an active, enabled handler of that kind.
//
//     class Accelerate : public Component, public PointerDownHandler, public PointerUpHandler { ... };
//
// Positions are window pixels, origin at the top left, y down (as the window and the touch input).

#include "core/foundation/Vec.h"

namespace cs {

class SceneObject;

struct PointerEvent {
    int pointerId = 0;           // touch finger id; the mouse is one pointer too
    Vec2 position;               // now, window pixels
    Vec2 delta;                  // since this pointer's previous event
    Vec2 pressPosition;          // where it went down
    SceneObject* hit = nullptr;  // topmost interface element under `position`, if any
};

/// The pointer went down over the element (or a child without a handler of its own).
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

/// The pointer that went down on this element went up, wherever it is now. Not sent to an element
/// that was hidden in between: it keeps the state its pointer-down gave it.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

/// The pointer went down and up on this same element.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

/// The pointer that went down on this element moved.
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual void OnPointerDrag(const PointerEvent& e) = 0;
};

}  // namespace cs

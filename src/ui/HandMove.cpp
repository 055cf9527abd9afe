/*
 * Each frame steps the hand along its own left axis, then measures the straight-line distance from
 * the position stored in OnStart; one swipe takes about 2 s.
 */
#include "ui/HandMove.h"

#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

namespace {
constexpr float kSpeed = 2.0f;     // units/s
constexpr float kDistance = 4.0f;  // units before it jumps back
}  // namespace

void HandMove::OnStart() { startPosition = transform().position(); }

void HandMove::OnFrame() {
    Transform& t = transform();
    t.setPosition(t.position() - t.right() * (kSpeed * Time::deltaTime()));
    if (Vec3::distance(t.position(), startPosition) > kDistance) t.setPosition(startPosition);
}

}  // namespace cs

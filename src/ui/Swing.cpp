/*
 * Steps the object along one of its own axes each frame and flips the sign of the step when a
 * timer runs out. The path has no stored centre, so uneven frame times can shift it slowly.
 */
#include "ui/Swing.h"

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"
#include "ui/LevelEndGate.h"

namespace cs {

void Swing::describe(Fields<Swing>& f) {
    f.add("speed", &Swing::speed);
    f.add("direction", &Swing::direction);
    f.add("axis", &Swing::axis);
    f.add("duration", &Swing::duration);
}

void Swing::OnStart() { swingTime = Time::time(); }

void Swing::OnFrame() {
    if (propsFrozenByLevelEnd()) return;
    const float now = Time::time();
    // OnStart sets the timer to the current time, so the first moving frame already reverses. A
    // reversal that falls due during a level-end freeze waits for the next moving frame.
    if (!(swingTime > now)) {
        direction = -direction;
        swingTime = now + duration;
    }
    Transform& t = transform();
    Vec3 along;
    if (axis == "x") along = t.right();
    else if (axis == "y") along = t.up();
    else if (axis == "z") along = t.forward();
    else {
        if (!reportedAxis) Log::error("UI", object().path() + " [Swing]: Axis must be lowercase: x,y,z");
        reportedAxis = true;
        return;
    }
    t.setPosition(t.position() + along * (Time::deltaTime() * speed * static_cast<float>(direction)));
}

}  // namespace cs

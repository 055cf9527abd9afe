/*
 * Turns the object a little each frame by an angle scaled with frame time: speed 1 at 0.02 s a
 * frame gives 1.2 degrees.
 */
#include "ui/Rotate.h"

#include "core/scene/Time.h"
#include "core/scene/Transform.h"
#include "ui/LevelEndGate.h"

namespace cs {

void Rotate::describe(Fields<Rotate>& f) {
    f.add("speed", &Rotate::speed);
    f.add("direction", &Rotate::direction);
}

void Rotate::OnFrame() {
    if (propsFrozenByLevelEnd()) return;
    const float degrees = Time::deltaTime() * speed * 60.0f * static_cast<float>(direction);
    if (degrees != 0.0f) transform().rotate(Vec3{0, 0, degrees}, Space::Self);
}

}  // namespace cs

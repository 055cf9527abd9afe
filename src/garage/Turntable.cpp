/*
 * Turns the object about the world's vertical axis at a rate independent of frame rate;
 * resetHeading restores the rotation saved on creation without stopping the spin.
 */
#include "garage/Turntable.h"

#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void Turntable::describe(Fields<Turntable>& f) { f.add("speed", &Turntable::speed); }

void Turntable::OnCreate() { startRotation_ = transform().localRotation(); }

void Turntable::OnFrame() {
    if (spinning_ && speed != 0.0f) transform().rotate(Vec3::up(), speed * Time::deltaTime(), Space::World);
}

void Turntable::resetHeading() { transform().setLocalRotation(startRotation_); }

}  // namespace cs

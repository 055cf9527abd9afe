/*
 * Adds velocity times frame time to the world position, so the speed does not depend on frame
 * rate.
 */
#include "effects/Movement.h"

#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void Movement::describe(Fields<Movement>& f) { f.add("movementVector", &Movement::movementVector); }

void Movement::OnFrame() { transform().setPosition(transform().position() + movementVector * Time::deltaTime()); }

}  // namespace cs

/*
 * Fills the shared ComponentRegistry with the physics components, pairing each class with the
 * string it is known by. Changing a string breaks lookups by the old name, while renaming a class
 * does not.
 */
#include "core/physics/PhysicsRegistration.h"

#include "core/physics/BoxCollider.h"
#include "core/physics/CapsuleCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/ComponentType.h"

namespace cs {

void registerPhysicsTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<WheelCollider>("WheelCollider");
}

}  // namespace cs

#pragma once
// The base of every collider component. A collider below a rigid body (on its object or any
// descendant, up to the nearest body) joins that body's compound shape; any other collider is a
// static one that follows its object when the object is moved. Trigger colliders report
// OnTriggerEnter/OnTriggerExit instead of pushing things apart.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"

namespace cs {

class PhysicsWorld;
class RigidBody;
struct ColliderState;

/// The geometry a collider stands for, in its object's local space, before scale.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
    Kind kind = Kind::Box;
    Vec3 size{1, 1, 1};     // box: full extents, m
    float radius = 0.5f;    // sphere, capsule, m
    float height = 2.0f;    // capsule: end to end including the caps, m
    int axis = 1;           // capsule: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vec3>* vertices = nullptr;  // hull, mesh
    const std::vector<int>* triangles = nullptr;  // mesh: three indices per triangle
    std::uint64_t meshRevision = 0;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    /// The rigid body this collider moves with, or null for a static collider.
    [[nodiscard]] RigidBody* attachedRigidbody() const;
    /// World-space bounds of the built shape (zero size before the first physics update).
    void bounds(Vec3& min, Vec3& max) const;
    [[nodiscard]] virtual ShapeDesc shapeDesc() const = 0;

    // Authored fields.
    bool isTrigger = false;
    Vec3 center{};             // shape centre in the object's local space, m
    float friction = 0.6f;     // Coulomb coefficient of the contact surface
    float bounciness = 0.0f;   // restitution, 0..1

    /// Internal: the physics world's view of this collider.
    [[nodiscard]] ColliderState& state() const { return *state_; }

protected:
    template <class T>
    static void describeCommon(Fields<T>& f) {
        f.add("isTrigger", &T::isTrigger);
        f.add("center", &T::center);
        f.add("friction", &T::friction);
        f.add("bounciness", &T::bounciness);
    }

private:
    std::unique_ptr<ColliderState> state_;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace cs

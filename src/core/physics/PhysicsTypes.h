#pragma once
// Plain values the physics layer hands to game code: force modes, ray-cast hits, contacts and the
// collision record given to OnCollisionEnter.

#include <cstdint>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

class Collider;
class RigidBody;
class SceneObject;

/// How addForce interprets its vector.
enum class ForceMode {
    Force,           // N, spread over the next physics step, scaled by 1/mass
    Acceleration,    // m/s², spread over the next physics step, mass ignored
    Impulse,         // N·s, at once, scaled by 1/mass
    VelocityChange,  // m/s, at once, mass ignored
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

/// Layer masks: bit n stands for SceneObject::layer() n.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
[[nodiscard]] inline constexpr std::uint32_t layerBit(int layer) { return 1u << (layer & 31); }

struct RaycastHit {
    Vec3 point;            // world, m
    Vec3 normal;           // world, unit, facing the ray's origin
    float distance = 0.0f; // m from the origin
    /// The collider hit; valid until objects are destroyed at the end of the frame.
    Collider* collider = nullptr;

    [[nodiscard]] RigidBody* rigidbody() const;
    [[nodiscard]] SceneObject* object() const;
};

struct ContactPoint {
    Vec3 point;                // world, m
    Vec3 normal;               // world, unit, pointing from the other collider towards this one
    float separation = 0.0f;   // m; negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter receives: the other side of a pair that started touching in the last step.
/// The pointers are valid for the duration of the call.
struct Collision {
    Collider* collider = nullptr;    // the other collider (never null)
    SceneObject* object = nullptr;   // the other collider's scene object (never null)
    RigidBody* rigidbody = nullptr;  // the other collider's rigid body, or null for a static collider
    /// The other object's velocity as seen from this one at the moment of impact, m/s.
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

}  // namespace cs

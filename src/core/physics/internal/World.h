#pragma once
// Private: the Bullet side of the physics world and of each component. Only the physics layer's
// sources include this header.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/physics/Collider.h"
#include "core/physics/PhysicsWorld.h"
#include "core/physics/WheelFrictionCurve.h"
#include "core/physics/internal/MeshContacts.h"
#include "core/physics/internal/MeshTree.h"

namespace cs {

class RigidBody;
class WheelCollider;
struct BodyState;

/// What the user pointer of every Bullet collision object of ours points at.
struct CollisionLink {
    enum class Kind { Body, Static, Follower };  // Follower: a trigger collider riding on a body
    Kind kind = Kind::Static;
    BodyState* body = nullptr;    // Body: this body; Follower: the body it rides on
    Collider* collider = nullptr; // Static and Follower: the collider
    int layer = 0;                // the layer used for pair filtering
    std::uint32_t queryLayers = 0;  // every layer a ray may hit on this object (children of a body)
    bool trigger = false;
    bool mover = false;           // dynamic, kinematic or riding on a body
    bool dynamic = false;
    std::uint64_t id = 0;         // registration order: stable pair keys and a deterministic order
};

[[nodiscard]] inline CollisionLink* linkOf(const btCollisionObject* o) {
    return o ? static_cast<CollisionLink*>(o->getUserPointer()) : nullptr;
}

/// Mesh data a shape refers to and must outlive it.
struct ShapeStorage {
    std::vector<btScalar> vertices;  // x, y, z per vertex, scaled
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
};

/// The values a shape was built from; a difference means it must be rebuilt.
struct ShapeKey {
    ShapeDesc::Kind kind = ShapeDesc::Kind::Box;
    Vec3 size;
    float radius = 0, height = 0;
    int axis = 0;
    const void* vertices = nullptr;
    size_t vertexCount = 0, triangleCount = 0;
    std::uint64_t meshRevision = 0;
    Vec3 scale;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
    Collider* owner = nullptr;
    PhysicsWorld* world = nullptr;
    bool registered = false;
    BodyState* attached = nullptr;  // the body whose compound holds it, or which it rides on
    int childIndex = -1;            // in the attached body's compound
    std::unique_ptr<btCollisionShape> shape;
    ShapeStorage storage;
    ShapeKey key;
    bool valid = false;             // a shape was built
    bool builtTrigger = false;
    float builtFriction = 0, builtBounciness = 0;
    Vec3 builtCenter;
    std::unique_ptr<btCollisionObject> object;  // standalone: static, or a trigger riding on a body
    bool inWorld = false;
    CollisionLink link;
    btTransform localToBody = btTransform::getIdentity();  // Follower: pose in the body's mass frame
    std::vector<float> chain;  // Child and Follower: local poses from its object up to the body's, to notice moves
    Vec3 syncedPosition;  // Static: where the object was when the shape was placed
    Quat syncedRotation;
    std::uint64_t order = 0;
};

struct WheelState;

struct BodyState {
    RigidBody* owner = nullptr;
    PhysicsWorld* world = nullptr;
    bool registered = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool compoundDirty = true;
    CollisionLink link;
    std::vector<ColliderState*> children;   // compound children, in child order
    std::vector<ColliderState*> followers;  // trigger colliders riding on the body
    std::vector<WheelState*> wheels;
    Vec3 com;                               // centre of mass in use, object-local
    // Values applied to Bullet, to notice changes made to the authored fields.
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1;
    bool appliedGravity = true, appliedKinematic = false, appliedAutoCom = true;
    Vec3 appliedCom;
    bool neverSleep = false;
    bool warnedMass = false;
    // Where the body last put its object, to notice code moving the object.
    Vec3 writtenPosition;
    Quat writtenRotation;
    // Velocities at the start of the current sub-step, for impact velocities.
    btVector3 preVelocity{0, 0, 0}, preAngularVelocity{0, 0, 0};
    std::uint64_t order = 0;
};

/// The static geometry around one wheel's ray, so that the ray of each sub-step tests a handful of
/// triangles instead of walking the broadphase and the track's triangle tree (Raycast.cpp). Moving
/// objects are never kept here.
struct WheelRegion {
    bool valid = false;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // world box the geometry was gathered for
    std::uint32_t mask = 0;
    std::uint64_t revision = 0;  // of the world's static colliders when gathered
    /// A triangle-mesh collider: its leaves whose quantized boxes overlap the region, in tree order.
    struct Mesh {
        btCollisionObject* object = nullptr;
        btTransform toLocal;
        btVector3 lo, hi;        // world box around its kept leaves' boxes
        int first = 0, end = 0;  // into leaves
    };
    using Leaf = MeshLeaf;
    /// Any other static collider, with its broadphase box.
    struct Other {
        btCollisionObject* object;
        btVector3 lo, hi;
    };
    std::vector<Mesh> meshes;
    std::vector<Leaf> leaves;
    std::vector<Other> others;
};

/// A moving collision object (a body, a trigger riding on one) and its box at this sub-step.
struct MoverBox {
    btCollisionObject* object;
    btVector3 lo, hi;
};

struct WheelState {
    WheelCollider* owner = nullptr;
    PhysicsWorld* world = nullptr;
    bool registered = false;
    BodyState* body = nullptr;
    btVector3 mount{0, 0, 0};   // top of the travel in the body object's frame, m
    float sprungMass = 0;       // kg
    float omega = 0;            // spin, rad/s
    float rollDegrees = 0;      // 0..360
    float compression = 0;      // m
    bool grounded = false;
    WheelHit hit;
    bool warnedNoBody = false, warnedInput = false;
    std::uint64_t order = 0;
    WheelRegion region;
};

/// A Bullet world whose step always runs exactly the sub-steps asked for.
class SteppedWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void stepExactly(btScalar subStep, int count);
};

/// Pairs of collision objects in contact, gathered over the sub-steps of one step.
struct PairRecord {
    std::uint64_t key = 0;
    std::uint64_t idA = 0, idB = 0;
    Collider* colliderA = nullptr;   // the side with the lower link id
    Collider* colliderB = nullptr;
    BodyState* bodyA = nullptr;
    BodyState* bodyB = nullptr;
    bool trigger = false;
    Vec3 velocityA, velocityB;       // at the first contact, before the solver
    std::vector<ContactPoint> contacts;  // seen from A (normals towards A)
};

struct PhysicsWorld::Impl {
    explicit Impl(Scene& s, PhysicsWorld& w);
    ~Impl();

    Scene& scene;
    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    ConvexMeshContacts meshContacts;  // before the dispatcher: it outlives its use
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::array<std::uint32_t, 32> layerMasks{};

    std::vector<BodyState*> bodies;
    std::vector<ColliderState*> colliders;
    std::vector<WheelState*> wheels;
    bool attachmentsDirty = false;
    std::uint64_t nextOrder = 1;
    long long steps = 0;
    double stepSeconds = 0, wheelSeconds = 0;
    int subStep = 0;
    float subStepDt = 0;
    // Wheel rays: the revision of the static colliders (any static added, removed, moved or put on
    // another layer changes it), whether wheels keep the geometry around their rays, and this
    // sub-step's moving objects.
    std::uint64_t staticRevision = 1;
    bool wheelRegions = true;
    std::vector<MoverBox> movers;

    // Contacts of the current step and of the one before.
    std::vector<PairRecord> current, previous;
    std::unordered_set<std::uint64_t> currentKeys;
    std::vector<PairRecord> pendingEnter, pendingExit;

    // PhysicsWorld.cpp
    void flush();
    void resolveAttachments();
    void syncFromScene();
    void writeToScene();
    void refreshProxies();
    std::uint64_t takeOrder() { return nextOrder++; }
    void placeFollowers(BodyState& b);
    void moveParts(BodyState& b);
    std::vector<float> chainScratch;

    // Bodies.cpp
    void buildCollider(ColliderState& c);
    void detachCollider(ColliderState& c);
    void rebuildBody(BodyState& b);
    void applyBodySettings(BodyState& b);
    void updateSprungMasses(BodyState& b);
    void addStandalone(ColliderState& c);
    void removeStandalone(ColliderState& c);

    // Contacts.cpp
    void gatherContacts();
    void finishContacts();
    void dispatchEvents();
    void forgetPairs(std::uint64_t linkId, const Collider* collider);

    // WheelSolver.cpp
    void stepVehicles(float h);
    void stepVehicle(BodyState& b, float h);

    static void preTick(btDynamicsWorld* w, btScalar h);
    static void postTick(btDynamicsWorld* w, btScalar h);
};

/// The local position, rotation and scale of every object from `from` up to (not including)
/// `bodyObject`, then the body object's scale: equal chains mean an unchanged pose in the body.
void poseChain(const SceneObject& from, const SceneObject& bodyObject, std::vector<float>& out);

/// Shapes.cpp: builds the Bullet shape of a description at a scale; false (and a logged reason)
/// when the description cannot be simulated.
bool buildShape(const ShapeDesc& desc, const Vec3& scale, bool forDynamicBody, const SceneObject& object,
                std::unique_ptr<btCollisionShape>& shape, ShapeStorage& storage);
/// Volume of the built shape, m³ (for the automatic centre of mass).
float shapeVolume(const btCollisionShape& shape);

}  // namespace cs

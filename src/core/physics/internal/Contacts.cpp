// Collision and trigger events. Bullet keeps one contact manifold per pair of shapes, so a body
// whose compound has several children touching one object (or a wheel-less car on a triangle mesh)
// reports several manifolds for one pair: pairs are keyed by the two collision objects, gathered
// after every sub-step, and an event goes out only when a pair appears that the step before did not
// have.

#include <algorithm>

#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/physics/internal/Convert.h"
#include "core/physics/internal/Raycast.h"
#include "core/physics/internal/World.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

constexpr int kMaxContactsPerPair = 8;

std::uint64_t pairKey(std::uint64_t a, std::uint64_t b) { return (a << 32) ^ (b & 0xFFFFFFFFull); }

Vec3 velocityAt(const BodyState* b, const btVector3& point) {
    if (!b || !b->inWorld) return {};
    const btRigidBody& rb = *b->body;
    if (rb.isKinematicObject()) return phys::cs(rb.getVelocityInLocalPoint(point - rb.getCenterOfMassPosition()));
    return phys::cs(b->preVelocity + b->preAngularVelocity.cross(point - rb.getCenterOfMassPosition()));
}

/// The scene components that hear about a collider's events: those on its own object and, when it
/// is part of a body on another object, those on the body's object.
void collectTargets(Collider& collider, std::vector<Component*>& out) {
    out.clear();
    for (const auto& c : collider.object().components()) out.push_back(c.get());
    if (RigidBody* rb = collider.attachedRigidbody(); rb && &rb->object() != &collider.object())
        for (const auto& c : rb->object().components()) out.push_back(c.get());
}

bool alive(const Collider* c) { return c && c->state().registered; }

}  // namespace

void PhysicsWorld::Impl::gatherContacts() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const CollisionLink* l0 = linkOf(m->getBody0());
        const CollisionLink* l1 = linkOf(m->getBody1());
        if (!l0 || !l1) continue;
        const bool trigger = l0->trigger || l1->trigger;
        // A collision needs something the solver moves; a trigger anything that moves.
        if (!trigger && !l0->dynamic && !l1->dynamic) continue;
        const bool swap = l0->id > l1->id;
        const CollisionLink* a = swap ? l1 : l0;
        const CollisionLink* b = swap ? l0 : l1;
        const std::uint64_t key = pairKey(a->id, b->id);
        if (currentKeys.count(key)) {
            // Another manifold of a pair already seen in this step: keep a few more contact points.
            if (trigger) continue;
            auto it = std::find_if(current.begin(), current.end(), [&](const PairRecord& r) { return r.key == key; });
            if (it == current.end() || static_cast<int>(it->contacts.size()) >= kMaxContactsPerPair) continue;
            for (int k = 0; k < m->getNumContacts() && static_cast<int>(it->contacts.size()) < kMaxContactsPerPair; ++k) {
                const btManifoldPoint& cp = m->getContactPoint(k);
                const btVector3 normal = swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
                it->contacts.push_back({phys::cs((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f), phys::cs(normal),
                                        cp.getDistance(), colliderOf(a, swap ? cp.m_index1 : cp.m_index0),
                                        colliderOf(b, swap ? cp.m_index0 : cp.m_index1)});
            }
            continue;
        }
        const btManifoldPoint& first = m->getContactPoint(0);
        PairRecord r;
        r.key = key;
        r.idA = a->id;
        r.idB = b->id;
        r.trigger = trigger;
        r.colliderA = colliderOf(a, swap ? first.m_index1 : first.m_index0);
        r.colliderB = colliderOf(b, swap ? first.m_index0 : first.m_index1);
        if (!r.colliderA || !r.colliderB) continue;
        r.bodyA = a->body;
        r.bodyB = b->body;
        if (!trigger) {
            const btVector3 at = (first.getPositionWorldOnA() + first.getPositionWorldOnB()) * 0.5f;
            r.velocityA = velocityAt(a->kind == CollisionLink::Kind::Body ? a->body : nullptr, at);
            r.velocityB = velocityAt(b->kind == CollisionLink::Kind::Body ? b->body : nullptr, at);
            for (int k = 0; k < m->getNumContacts() && k < kMaxContactsPerPair; ++k) {
                const btManifoldPoint& cp = m->getContactPoint(k);
                const btVector3 normal = swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;
                r.contacts.push_back({phys::cs((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f), phys::cs(normal),
                                      cp.getDistance(), colliderOf(a, swap ? cp.m_index1 : cp.m_index0),
                                      colliderOf(b, swap ? cp.m_index0 : cp.m_index1)});
            }
        }
        currentKeys.insert(key);
        current.push_back(std::move(r));
    }
}

void PhysicsWorld::Impl::finishContacts() {
    std::unordered_set<std::uint64_t> previousKeys;
    previousKeys.reserve(previous.size());
    for (const PairRecord& r : previous) previousKeys.insert(r.key);
    for (PairRecord& r : previous)
        if (r.trigger && !currentKeys.count(r.key)) pendingExit.push_back(std::move(r));
    for (const PairRecord& r : current)
        if (!previousKeys.count(r.key)) pendingEnter.push_back(r);
    previous = std::move(current);
    current.clear();
    for (PairRecord& r : previous) r.contacts.clear();  // only enter events carry them
}

void PhysicsWorld::Impl::forgetPairs(std::uint64_t linkId, const Collider* collider) {
    auto involved = [&](const PairRecord& r) {
        return r.idA == linkId || r.idB == linkId || (collider && (r.colliderA == collider || r.colliderB == collider));
    };
    auto drop = [&](std::vector<PairRecord>& list) { list.erase(std::remove_if(list.begin(), list.end(), involved), list.end()); };
    drop(previous);
    drop(current);
    drop(pendingEnter);
    drop(pendingExit);
    currentKeys.clear();
    for (const PairRecord& r : current) currentKeys.insert(r.key);
}

void PhysicsWorld::Impl::dispatchEvents() {
    if (pendingEnter.empty() && pendingExit.empty()) return;
    // Handlers may disable colliders (which edits the pending lists): work on our own copy and check
    // each collider is still in the world before every call.
    std::vector<PairRecord> exits = std::move(pendingExit);
    std::vector<PairRecord> enters = std::move(pendingEnter);
    pendingExit.clear();
    pendingEnter.clear();
    std::vector<Component*> targets;

    auto triggerSide = [&](Collider* self, Collider* other, bool enter) {
        if (!alive(self) || !alive(other)) return;
        collectTargets(*self, targets);
        for (Component* c : targets) {
            if (!alive(self) || !alive(other)) return;
            if (!c->isActiveAndEnabled()) continue;
            if (enter) c->OnTriggerEnter(*other);
            else c->OnTriggerExit(*other);
        }
    };
    for (const PairRecord& r : exits) {
        triggerSide(r.colliderA, r.colliderB, false);
        triggerSide(r.colliderB, r.colliderA, false);
    }

    for (PairRecord& r : enters) {
        if (r.trigger) {
            triggerSide(r.colliderA, r.colliderB, true);
            triggerSide(r.colliderB, r.colliderA, true);
            continue;
        }
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? r.colliderA : r.colliderB;
            Collider* other = side == 0 ? r.colliderB : r.colliderA;
            if (!alive(self) || !alive(other)) continue;
            Collision collision;
            collision.collider = other;
            collision.object = &other->object();
            collision.rigidbody = other->attachedRigidbody();
            collision.relativeVelocity = side == 0 ? r.velocityB - r.velocityA : r.velocityA - r.velocityB;
            collision.contacts = r.contacts;
            if (side == 1)
                for (ContactPoint& p : collision.contacts) {
                    p.normal = -p.normal;
                    std::swap(p.thisCollider, p.otherCollider);
                }
            collectTargets(*self, targets);
            for (Component* c : targets) {
                if (!alive(self) || !alive(other)) break;
                if (c->isActiveAndEnabled()) c->OnCollisionEnter(collision);
            }
        }
    }
}

}  // namespace cs

/*
 * Converts between a scene object's stored local position, rotation and scale and world space.
 * World values are not cached: reading one goes up the parent chain on every call, so the cost
 * grows with depth and a moved parent shows at once. World setters convert back through the parent
 * and write only the local fields, while hierarchy questions go to the owning object.
 */
#include "Transform.h"

#include "core/scene/SceneObject.h"

namespace cs {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

int Transform::childCount() const { return owner_->childCount(); }

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = owner_->find(path);
    return o ? &o->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vec3::scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(const Vec3& worldPosition) {
    const Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(worldPosition) : worldPosition;
}

void Transform::setRotation(const Quat& worldRotation) {
    const Transform* p = parent();
    // Solves world = parent * local for the local rotation, which is why the parent's inverse
    // stands on the left.
    localRotation_ = (p ? p->rotation().inverse() * worldRotation : worldRotation).normalized();
}

void Transform::setPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation) {
    setPosition(worldPosition);
    setRotation(worldRotation);
}

Vec3 Transform::transformPoint(const Vec3& localPoint) const {
    // Walk up the chain: each level applies its own scale, rotation and position.
    Vec3 p = localPoint;
    for (const Transform* t = this; t; t = t->parent()) p = t->localRotation_ * Vec3::scale(t->localScale_, p) + t->localPosition_;
    return p;
}

namespace {
// An axis with scale 0 has lost its coordinate, so it yields 0 rather than infinity or NaN: (6, 4,
// 5) over (2, 0, 1) gives (3, 0, 5).
Vec3 divideSafe(const Vec3& v, const Vec3& s) {
    return {s.x != 0 ? v.x / s.x : 0.0f, s.y != 0 ? v.y / s.y : 0.0f, s.z != 0 ? v.z / s.z : 0.0f};
}
}  // namespace

Vec3 Transform::inverseTransformPoint(const Vec3& worldPoint) const {
    const Transform* p = parent();
    const Vec3 inParent = p ? p->inverseTransformPoint(worldPoint) : worldPoint;
    // Undoes one level of transformPoint in reverse order: position, rotation, then scale.
    // Unrotated at (1, 0, 0) with scale 2, the point (5, 0, 0) becomes (2, 0, 0).
    return divideSafe(localRotation_.inverse() * (inParent - localPosition_), localScale_);
}

Vec3 Transform::transformVector(const Vec3& localVector) const {
    Vec3 v = localVector;
    for (const Transform* t = this; t; t = t->parent()) v = t->localRotation_ * Vec3::scale(t->localScale_, v);
    return v;
}

Vec3 Transform::inverseTransformVector(const Vec3& worldVector) const {
    const Transform* p = parent();
    const Vec3 inParent = p ? p->inverseTransformVector(worldVector) : worldVector;
    return divideSafe(localRotation_.inverse() * inParent, localScale_);
}

void Transform::translate(const Vec3& offset, Space space) {
    // A Self offset is turned but not scaled, so an object of scale 3 still moves 1 world unit for
    // (1, 0, 0).
    setPosition(position() + (space == Space::Self ? transformDirection(offset) : offset));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    const Quat q = Quat::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::Self) setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis));
    else setRotation(Quat::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = Quat::angleAxis(degrees, axis);
    // Turns the offset from the point: a half turn about y around (1, 0, 0) takes (3, 0, 0) to
    // (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    const Vec3 dir = worldTarget - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

bool Transform::isChildOf(const Transform& ancestor) const { return owner_->isDescendantOf(ancestor.object()); }

}  // namespace cs

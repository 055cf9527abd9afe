#pragma once
// Position, rotation and scale of a scene object relative to its parent.

#include <string_view>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"

namespace cs {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& object() const { return *owner_; }
    /// The parent's transform, or nullptr at the root.
    [[nodiscard]] Transform* parent() const;
    [[nodiscard]] int childCount() const;
    /// Descendant by name path relative to this transform ("SpeedPanel/SpeedText"), or nullptr.
    [[nodiscard]] Transform* find(std::string_view path) const;

    [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    void setLocalRotation(const Quat& q) { localRotation_ = q.normalized(); }
    void setLocalScale(const Vec3& s) { localScale_ = s; }

    [[nodiscard]] Vec3 position() const;
    [[nodiscard]] Quat rotation() const;
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    [[nodiscard]] Vec3 lossyScale() const;
    void setPosition(const Vec3& worldPosition);
    void setRotation(const Quat& worldRotation);
    void setPositionAndRotation(const Vec3& worldPosition, const Quat& worldRotation);

    /// Degrees, each in 0..360.
    [[nodiscard]] Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    [[nodiscard]] Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setEulerAngles(const Vec3& degrees) { setRotation(Quat::euler(degrees)); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(Quat::euler(degrees)); }

    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
    /// Turns the object so that its forward is `forward` (and up as close to `up` as possible).
    void setForward(const Vec3& forward, const Vec3& up = Vec3::up()) { setRotation(Quat::lookRotation(forward, up)); }

    /// Local point → world point (scale, rotation and position of every parent applied).
    [[nodiscard]] Vec3 transformPoint(const Vec3& localPoint) const;
    [[nodiscard]] Vec3 inverseTransformPoint(const Vec3& worldPoint) const;
    /// Local direction → world direction (rotation only, length kept).
    [[nodiscard]] Vec3 transformDirection(const Vec3& localDirection) const { return rotation() * localDirection; }
    [[nodiscard]] Vec3 inverseTransformDirection(const Vec3& worldDirection) const { return rotation().inverse() * worldDirection; }
    /// Local vector → world vector (rotation and scale, no position).
    [[nodiscard]] Vec3 transformVector(const Vec3& localVector) const;
    [[nodiscard]] Vec3 inverseTransformVector(const Vec3& worldVector) const;

    void translate(const Vec3& offset, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    /// Turns the object about a world axis through a world point, moving it around the point.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3::up());
    void lookAt(const Transform& target, const Vec3& worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }

    [[nodiscard]] bool isChildOf(const Transform& ancestor) const;

private:
    SceneObject* owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace cs

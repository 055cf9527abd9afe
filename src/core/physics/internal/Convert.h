#pragma once
// Private: conversions between our math types and Bullet's. Both use the same component order and
// the same product formulas, so values map one to one (our frame is left-handed; Bullet's
// formulas do not care which hand the axes are).

#include <btBulletDynamicsCommon.h>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"

namespace cs::phys {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 cs(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat cs(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }
inline bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

}  // namespace cs::phys

#pragma once
// The version of the car's handling. A recorded lap replays poses, not inputs, so any change to
// the drive train, the wheel model, the tuning of a car or the physics step makes old ghosts
// drive a line the car can no longer drive. Bump this whenever handling changes: ghosts recorded
// under another version are still shown, and marked as such.

namespace cs {

inline constexpr int kPhysicsVersion = 1;

}  // namespace cs

#pragma once
// The start grid of a level.

#include "core/scene/Component.h"

namespace cs {

/// A start pose: the position and rotation of its object. Only active ones count.
class SpawnPoint : public Component {};

}  // namespace cs

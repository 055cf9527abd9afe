#pragma once
// What the car effects find of their car: the DriftController on the root of their own transform
// and the rear wheels they read (rear right at 2, rear left at 3 of the car's wheel order).

#include "core/scene/Component.h"

namespace cs {

class DriftController;
class WheelCollider;

/// The car the component sits on (its transform root), or nullptr.
[[nodiscard]] DriftController* carOf(const Component& c);
/// Wheel `index` of the car's wheel order, or nullptr.
[[nodiscard]] WheelCollider* carWheel(const DriftController* car, int index);

}  // namespace cs

#pragma once
// The physics layer's component types, registered under the names scene files use. The game's
// registration file calls this; the layer's tests and benchmarks call it too, so the list is
// written once. Registering again is harmless.

namespace cs {

void registerPhysicsTypes();

}  // namespace cs

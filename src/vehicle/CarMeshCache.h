#pragma once
// Private to the car body generator: generated meshes shared by every car built from the same
// dimensions, kept while any renderer holds them.

#include <functional>
#include <string>

#include "core/render/Mesh.h"

namespace cs::carmesh {

/// The mesh made for `key` if one is still alive, else `make()`'s, remembered under `key`.
/// Main thread only.
MeshPtr cached(const std::string& key, const std::function<MeshPtr()>& make);

}  // namespace cs::carmesh

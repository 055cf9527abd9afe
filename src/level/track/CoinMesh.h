#pragma once
// The pick-up coin: a raised rim round a sunken face with a star struck on both sides, so that it
// reads as a coin from every angle it turns through, and its edges catch the light as it spins.

#include "core/render/Mesh.h"

namespace cs {

/// A coin of `radius` and `thickness` m with its axis along y, centred on the origin. Shading
/// comes from the vertex colours: the face a shade darker than the rim and the star.
[[nodiscard]] MeshPtr buildCoinMesh(float radius, float thickness);

}  // namespace cs

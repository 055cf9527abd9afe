#pragma once
// Triangle meshes with sub-meshes (one material each), held in memory; the renderer uploads a mesh
// when its version changes. Winding: a triangle (a, b, c) faces where cross(b − a, c − a) points
// (clockwise seen from the front, as usual with left-handed axes).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Mat4.h"
#include "core/scene/Fields.h"

namespace cs {

class Mesh {
public:
    Mesh();

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;   // one per position
    std::vector<Vec2> uvs;       // one per position
    std::vector<Color> colors;   // empty, or one per position (multiplies the material colour)
    /// Triangle indices of each sub-mesh, three per triangle.
    std::vector<std::vector<std::uint32_t>> subMeshes;

    [[nodiscard]] int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
    [[nodiscard]] size_t triangleCount() const;
    [[nodiscard]] const Bounds& bounds() const { return bounds_; }
    /// After editing the arrays: recomputes the bounds and tells the renderer to upload again.
    void markChanged();
    /// Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    /// Whether the arrays agree (same lengths, indices in range); `problem` says what is wrong.
    [[nodiscard]] bool valid(std::string* problem = nullptr) const;

    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    Bounds bounds_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

/// Scene files describe a generated mesh: { "primitive": "roundedBox", "size": [2, 1, 4],
/// "radius": 0.2, "segments": 4 }. See MeshDesc.
template <>
struct CodecFor<MeshPtr> {
    static const Codec& get();
};

}  // namespace cs

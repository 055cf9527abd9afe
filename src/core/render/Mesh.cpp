/*
 * Keeps a mesh's derived data in step with its public arrays and loads meshes from scene files.
 * Code that edits the arrays calls markChanged afterwards, which refreshes the bounds and raises
 * the version. Loading goes through MeshCodec, which reads a MeshDesc and hands it to buildMesh.
 */
#include "Mesh.h"

#include <atomic>

#include "core/render/MeshBuilder.h"

namespace cs {

namespace {
// Atomic, so meshes constructed on different threads still draw different ids.
std::atomic<std::uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : id_(g_nextMeshId++) {}

size_t Mesh::triangleCount() const {
    size_t n = 0;
    for (const auto& s : subMeshes) n += s.size() / 3;
    return n;
}

void Mesh::markChanged() {
    if (positions.empty()) bounds_ = {};
    else {
        // Starts from the first position, so the box encloses nothing but real vertices.
        bounds_ = {positions[0], positions[0]};
        for (const Vec3& p : positions) bounds_.encapsulate(p);
    }
    ++version_;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3::zero());
    for (const auto& s : subMeshes)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vec3& a = positions[s[i]];
            // Left unnormalised on purpose: its length is twice the triangle's area, so larger
            // triangles weigh more in the sum. Legs of 1 and 1 at a right angle add length 1, legs
            // of 2 and 2 add 4.
            const Vec3 n = Vec3::cross(positions[s[i + 1]] - a, positions[s[i + 2]] - a);
            for (int k = 0; k < 3; ++k) normals[s[i + k]] += n;
        }
    for (Vec3& n : normals) {
        n = n.normalized();
        // A vertex that no triangle uses still has a zero sum here and gets up as its normal.
        if (n.sqrMagnitude() == 0.0f) n = Vec3::up();
    }
}

bool Mesh::valid(std::string* problem) const {
    auto fail = [&](const std::string& p) {
        if (problem) *problem = p;
        return false;
    };
    if (normals.size() != positions.size()) return fail("normals and positions differ in number");
    if (uvs.size() != positions.size()) return fail("texture coordinates and positions differ in number");
    if (!colors.empty() && colors.size() != positions.size()) return fail("colours and positions differ in number");
    for (const auto& s : subMeshes) {
        if (s.size() % 3 != 0) return fail("a sub-mesh has an index count that is not a multiple of 3");
        for (std::uint32_t i : s)
            if (i >= positions.size()) return fail("an index points past the last vertex");
    }
    return true;
}

namespace {

struct MeshCodec final : Codec {
    std::string expected() const override { return "a mesh description"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        MeshDesc desc;
        if (!CodecFor<MeshDesc>::get().read(&desc, node, ctx)) return false;
        std::string problem;
        // The target is assigned only after a successful build, so a failed read leaves the old
        // mesh pointer in place.
        MeshPtr mesh = buildMesh(desc, &problem);
        if (!mesh) {
            fieldio::fail(ctx, problem);
            return false;
        }
        *static_cast<MeshPtr*>(value) = std::move(mesh);
        return true;
    }
    // Copies the pointer, so both holders share one Mesh and an edit through either shows in both.
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<MeshPtr*>(to) = *static_cast<const MeshPtr*>(from);
    }
};

}  // namespace

const Codec& CodecFor<MeshPtr>::get() {
    static const MeshCodec codec;
    return codec;
}

}  // namespace cs

#pragma once
// Builds meshes from primitives and raw triangles: the content generators (tracks, car bodies) and
// the authored primitives of scene files use it. Geometry goes into the current sub-mesh, through
// the current transform.

#include <string>
#include <vector>

#include "core/render/Mesh.h"

namespace cs {

class MeshBuilder {
public:
    /// Following geometry goes into sub-mesh `index` (sub-meshes up to it are created, empty).
    MeshBuilder& subMesh(int index);
    /// Following geometry is placed by `m` (normals follow its rotation and scale).
    MeshBuilder& setTransform(const Mat4& m);
    MeshBuilder& setColor(const Color& c) { color_ = c; return *this; }

    std::uint32_t addVertex(const Vec3& position, const Vec3& normal, const Vec2& uv);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Two triangles (a, b, c) and (a, c, d).
    void addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

    /// A box centred on the origin.
    MeshBuilder& box(const Vec3& size);
    /// A box with edges rounded by `radius`, `segments` steps per rounded edge.
    MeshBuilder& roundedBox(const Vec3& size, float radius, int segments = 4);
    /// A cylinder along the y axis, centred on the origin. The end caps map the whole texture onto
    /// the disc (a rim texture shows face on); with `capSubMesh` ≥ 0 they go into that sub-mesh.
    MeshBuilder& cylinder(float radius, float height, int segments = 24, int capSubMesh = -1);
    MeshBuilder& sphere(float radius, int segments = 16);
    /// A flat rectangle in the xz plane facing up, `size` metres, the texture repeated `uvScale` times.
    MeshBuilder& plane(const Vec2& size, const Vec2& uvScale = {1, 1}, int subdivisions = 1);
    /// A strip of `width` along the points, lying across `up` (flat on the ground for up = y). The
    /// texture runs across the strip in u and along it in v, one repeat per `uvLength` metres.
    MeshBuilder& ribbon(const std::vector<Vec3>& points, float width, const Vec3& up = Vec3::up(), float uvLength = 1.0f);

    [[nodiscard]] MeshPtr build(std::string name = {});

private:
    void face(const Vec3& center, const Vec3& a, const Vec3& b, const Vec2& uvSize);
    Mesh mesh_;
    Mat4 transform_;
    Mat4 normalTransform_;
    Color color_ = Color::white();
    bool hasColors_ = false;
    int sub_ = 0;
};

/// A mesh described in a scene file.
struct MeshDesc {
    std::string primitive = "box";  // box, roundedBox, cylinder, sphere, plane
    Vec3 size{1, 1, 1};             // box and roundedBox; plane uses x and z
    float radius = 0.5f;            // cylinder, sphere; the rounding of a roundedBox
    float height = 1.0f;            // cylinder
    int segments = 16;
    Vec2 uvScale{1, 1};             // plane
    int capSubMesh = -1;            // cylinder
    static void describe(Fields<MeshDesc>& f);
};

/// The mesh for a description; nullptr and `problem` set when it cannot be built.
[[nodiscard]] MeshPtr buildMesh(const MeshDesc& desc, std::string* problem = nullptr);

}  // namespace cs

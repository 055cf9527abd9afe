#include "level/track/CoinMesh.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/render/MeshBuilder.h"

namespace cs {

namespace {

constexpr float kTwoPi = 2.0f * kPi;
constexpr int kSegments = 32;
constexpr float kRimWidth = 0.16f;     // of the radius
constexpr float kFaceSink = 0.3f;      // of the half thickness, below the rim
constexpr float kStarRise = 0.2f;      // of the half thickness, above the face
constexpr float kStarOuter = 0.62f;    // of the face's radius
constexpr float kStarInner = 0.26f;
const Color kRimShade{1.0f, 1.0f, 1.0f, 1.0f};
const Color kFaceShade{0.78f, 0.74f, 0.68f, 1.0f};

Vec3 around(float r, float angle, float y) { return {r * std::cos(angle), y, r * std::sin(angle)}; }

/// A ring of quads between two circles (r0 at y0, r1 at y1), facing `normalOf` each angle.
template <class Normal>
void ring(MeshBuilder& mb, float r0, float y0, float r1, float y1, Normal normalOf, bool flip) {
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / kSegments, a1 = kTwoPi * static_cast<float>(i + 1) / kSegments;
        const std::uint32_t p = mb.addVertex(around(r0, a0, y0), normalOf(a0), {0, 0});
        const std::uint32_t q = mb.addVertex(around(r0, a1, y0), normalOf(a1), {1, 0});
        const std::uint32_t s = mb.addVertex(around(r1, a1, y1), normalOf(a1), {1, 1});
        const std::uint32_t t = mb.addVertex(around(r1, a0, y1), normalOf(a0), {0, 1});
        if (flip) mb.addQuad(p, t, s, q);
        else mb.addQuad(p, q, s, t);
    }
}

/// One side of the coin; `side` is +1 for the top, -1 for the bottom.
void faceSide(MeshBuilder& mb, float radius, float half, float side) {
    const Vec3 up{0, side, 0};
    const bool flip = side < 0;
    const float inner = radius * (1.0f - kRimWidth);
    const float rimY = half * side, faceY = half * (1.0f - kFaceSink) * side, starY = faceY + half * kStarRise * side;

    // The rim's flat top, then its inner wall down to the face.
    mb.setColor(kRimShade);
    ring(mb, radius, rimY, inner, rimY, [&](float) { return up; }, !flip);
    ring(mb, inner, rimY, inner, faceY, [&](float a) { return Vec3{-std::cos(a), 0, -std::sin(a)}; }, flip);

    // The face: a fan round the centre.
    mb.setColor(kFaceShade);
    const std::uint32_t centre = mb.addVertex({0, faceY, 0}, up, {0.5f, 0.5f});
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / kSegments, a1 = kTwoPi * static_cast<float>(i + 1) / kSegments;
        const std::uint32_t p = mb.addVertex(around(inner, a0, faceY), up, {0, 0});
        const std::uint32_t q = mb.addVertex(around(inner, a1, faceY), up, {1, 0});
        if (flip) mb.addTriangle(centre, p, q);
        else mb.addTriangle(centre, q, p);
    }

    // The star: ten corners, raised, with walls down to the face.
    mb.setColor(kRimShade);
    Vec3 corners[10];
    for (int i = 0; i < 10; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / 10.0f + kTwoPi / 4.0f;
        corners[i] = around(inner * (i % 2 == 0 ? kStarOuter : kStarInner), a, starY);
    }
    const std::uint32_t tip = mb.addVertex({0, starY, 0}, up, {0.5f, 0.5f});
    for (int i = 0; i < 10; ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % 10];
        const std::uint32_t p = mb.addVertex(a, up, {0, 0});
        const std::uint32_t q = mb.addVertex(b, up, {1, 0});
        if (flip) mb.addTriangle(tip, p, q);
        else mb.addTriangle(tip, q, p);
        Vec3 out = Vec3::cross(b - a, up);
        out = out.normalized();
        if (flip) out = out * -1.0f;
        const Vec3 a0{a.x, faceY, a.z}, b0{b.x, faceY, b.z};
        const std::uint32_t w0 = mb.addVertex(a, out, {0, 1}), w1 = mb.addVertex(b, out, {1, 1});
        const std::uint32_t w2 = mb.addVertex(b0, out, {1, 0}), w3 = mb.addVertex(a0, out, {0, 0});
        if (flip) mb.addQuad(w0, w1, w2, w3);
        else mb.addQuad(w0, w3, w2, w1);
    }
}

}  // namespace

MeshPtr buildCoinMesh(float radius, float thickness) {
    MeshBuilder mb;
    const float half = thickness * 0.5f;
    // The edge, milled: the outer wall.
    mb.setColor(kRimShade);
    ring(mb, radius, -half, radius, half, [](float a) { return Vec3{std::cos(a), 0, std::sin(a)}; }, false);
    faceSide(mb, radius, half, 1.0f);
    faceSide(mb, radius, half, -1.0f);
    return mb.build("Coin");
}

}  // namespace cs

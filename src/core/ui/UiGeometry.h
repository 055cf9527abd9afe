#pragma once
// Geometry of images: plain, nine-sliced and filled quads and the radial fill fan, in an element's
// own space (canvas units, y up), plus emission into the screen-space draw list.

#include <memory>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/ui/Affine2.h"

namespace cs {

class Overlay2D;
struct Image2D;

/// A rectangle with a linear texture mapping: uvBottomLeft at (min.x, min.y), uvTopRight at (max.x, max.y).
/// Image v runs downwards, so a whole picture has uvBottomLeft (0, 1) and uvTopRight (1, 0).
struct UvQuad {
    Vec2 min, max;
    Vec2 uvBottomLeft{0, 1}, uvTopRight{1, 0};
    [[nodiscard]] Vec2 uvAt(Vec2 p) const;
};

struct UiVertex {
    Vec2 position;  // own space
    Vec2 uv;
    Color color;
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

/// Nine quads: corners of `border` units (texture fraction `uvBorder` of each side) and stretched
/// edges and centre. `border` must not exceed half the rect.
[[nodiscard]] std::vector<UvQuad> slicedQuads(Vec2 min, Vec2 max, float border, float uvBorder);
/// Keeps the parts of the quads with `axis` (0 x, 1 y) coordinate in lo..hi, texture mapping kept.
[[nodiscard]] std::vector<UvQuad> clipQuads(const std::vector<UvQuad>& quads, int axis, float lo, float hi);

/// The region a radial fill keeps, in the unit square (0..1 each way, y up): a fan whose first
/// point is the centre of the sweep, followed by points along the square's edge in sweep order.
/// Empty for amount ≤ 0; the whole square's fan for amount ≥ 1.
///   Radial90:  origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right corner
///   Radial180: origin 0 bottom, 1 left, 2 top, 3 right edge
///   Radial360: origin 0 bottom, 1 right, 2 top, 3 left (direction the sweep starts in)
[[nodiscard]] std::vector<Vec2> radialFillFan(FillMethod method, int origin, float amount, bool clockwise);
/// Area of a fan as returned above.
[[nodiscard]] float fanArea(const std::vector<Vec2>& fan);

/// Appends quads and fans as triangles with colours that may run bottom → top (a vertical gradient).
class UiMeshBuilder {
public:
    UiMeshBuilder(Color bottom, Color top, float yMin, float yMax) : bottom_(bottom), top_(top), yMin_(yMin), yMax_(yMax) {}
    void addQuad(const UvQuad& q);
    /// `fan` in the unit square, mapped onto `q`.
    void addFan(const std::vector<Vec2>& fan, const UvQuad& q);
    [[nodiscard]] const std::vector<UiVertex>& vertices() const { return vertices_; }

private:
    [[nodiscard]] UiVertex vertex(Vec2 p, const UvQuad& q) const;
    Color bottom_, top_;
    float yMin_, yMax_;
    std::vector<UiVertex> vertices_;
};

/// Appends a line `width` units across through `points` as triangles of one colour: a quad per
/// segment, and at each bend a triangle either side that closes the gap (a bevel join).
void addLineTriangles(std::vector<UiVertex>& out, const std::vector<Vec2>& points, float width, Color color);
/// Appends the area between a line through `points` (x rising) and the level y = `base`, one quad
/// per segment: a filled curve.
void addAreaTriangles(std::vector<UiVertex>& out, const std::vector<Vec2>& points, float base, Color color);

/// Maps own-space triangles to window pixels and appends them to the draw list.
void emitTriangles(Overlay2D& overlay, const Affine2& toScreen, const std::shared_ptr<const Image2D>& image,
                   const std::vector<UiVertex>& triangles);

}  // namespace cs

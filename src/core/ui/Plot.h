#pragma once
// An interface element drawn from code: filled rectangles, lines and filled curves placed in the
// rect's own 0..1 coordinates (0, 0 bottom left, 1, 1 top right), so a chart keeps its shape as the
// rect stretches with the screen. Line widths are canvas units, so lines keep their weight. What to
// draw is set by the owner (a chart fills it when its data changes); nothing of it is authored.

#include <vector>

#include "core/scene/Component.h"
#include "core/ui/Graphic.h"

namespace cs {

class Plot : public Component, public Graphic {
public:
    static void describe(Fields<Plot>& f);

    void drawUi(const UiFrame& frame, UiDrawContext& ctx) override;
    [[nodiscard]] bool isRaycastTarget() const override { return false; }

    /// Forgets everything added.
    void clear() { shapes_.clear(); }
    /// A filled rectangle between two corners (0..1 of the rect).
    void addRect(Vec2 min, Vec2 max, Color color);
    /// A line through `points` (0..1 of the rect), `width` canvas units across.
    void addLine(std::vector<Vec2> points, float width, Color color);
    /// The area between a line through `points` (x rising) and the level y = `base` (0..1).
    void addArea(std::vector<Vec2> points, float base, Color color);
    [[nodiscard]] size_t shapeCount() const { return shapes_.size(); }

private:
    enum class Kind { Rect, Line, Area };
    struct Shape {
        Kind kind;
        std::vector<Vec2> points;  // Rect: the two corners
        float size;                // Line: width in canvas units; Area: the base level
        Color color;
    };
    std::vector<Shape> shapes_;
};

}  // namespace cs

#pragma once
// Line breaking and placement of interface text, in canvas units, independent of the window.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {

class Font;

/// Where text sits in its rect; the values are the ones scene files use.
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

struct TextLayoutSettings {
    Font* font = nullptr;
    float size = 32;          // canvas units per em
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;         // break lines at spaces to fit the rect's width
    float lineSpacing = 1.0f; // multiple of the font's line height
    Vec2 rectMin, rectMax;    // the rect, own space (y up)
};

struct PlacedGlyph {
    char32_t c;
    Vec2 pen;  // baseline start of the glyph, own space
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    float width = 0;   // widest line
    float height = 0;  // top of the first line to the bottom of the last
    bool fits = true;  // within the rect (width only counts when not wrapping, or for unbreakable words)
};

[[nodiscard]] TextLayoutResult layoutText(const std::u32string& text, const TextLayoutSettings& s);
/// The width of one line (no breaking) in canvas units.
[[nodiscard]] float measureLine(Font& font, const std::u32string& text, float size);
/// The largest whole size in minSize..maxSize at which the text fits the rect (minSize if none does).
[[nodiscard]] int bestFitSize(const std::u32string& text, TextLayoutSettings s, int minSize, int maxSize);

}  // namespace cs

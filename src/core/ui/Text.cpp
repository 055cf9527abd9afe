/*
 * Draws a label as textured quads, one per visible glyph, using glyph pictures rasterised for the
 * on-screen size. drawUi asks layoutFor for pen positions in the label's own space, then maps each
 * glyph through the frame's transform and batches the quads by atlas page. layoutFor keeps the
 * last layout and its chosen size in cache_, which resolvedFontSize shares. The preferred sizes
 * bypass that cache and measure the unwrapped text at fontSize.
 */
#include "core/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "core/render/Overlay2D.h"
#include "core/scene/ComponentType.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Font.h"
#include "core/ui/RectTransform.h"

namespace cs {

namespace {
constexpr int kMaxRasterPixels = 400;  // larger text is drawn from pictures of this size, scaled up
}

void Text::describe(Fields<Text>& f) {
    f.add("text", &Text::text);
    f.add("font", &Text::font);
    f.add("fontSize", &Text::fontSize);
    f.add("alignment", &Text::alignment);
    f.add("color", &Text::color);
    f.add("bestFit", &Text::bestFit);
    f.add("minSize", &Text::minSize);
    f.add("maxSize", &Text::maxSize);
    f.add("lineSpacing", &Text::lineSpacing);
    f.add("wrap", &Text::wrap);
    f.add("raycastTarget", &Text::raycastTarget);
    f.add("shadowColor", &Text::shadowColor);
    f.add("shadowOffset", &Text::shadowOffset);
}

void Text::OnCreate() {
    // Says at load time, with this object's path, when the font is missing (the library logs why).
    (void)resolvedFont();
}

Font* Text::resolvedFont() { return FontLibrary::instance().font(font); }

TextLayoutSettings Text::settingsFor(const Vec2& rectMin, const Vec2& rectMax) {
    TextLayoutSettings s;
    s.font = resolvedFont();
    s.size = fontSize;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.rectMin = rectMin;
    s.rectMax = rectMax;
    return s;
}

// The returned reference points into cache_, so a later call with other inputs overwrites what it
// refers to. Any new field that affects layout must be added to both the comparison and the copies
// below, or edits to it would keep showing the old layout.
const TextLayoutResult& Text::layoutFor(const Vec2& rectMin, const Vec2& rectMax) {
    Cache& c = cache_;
    const bool same = c.text == text && c.font == font && c.size == fontSize && c.lineSpacing == lineSpacing &&
                      c.alignment == alignment && c.wrap == wrap && c.bestFit == bestFit && c.minSize == minSize &&
                      c.maxSize == maxSize && c.rectMin == rectMin && c.rectMax == rectMax;
    if (same) return c.layout;
    c.text = text;
    c.font = font;
    c.size = fontSize;
    c.lineSpacing = lineSpacing;
    c.alignment = alignment;
    c.wrap = wrap;
    c.bestFit = bestFit;
    c.minSize = minSize;
    c.maxSize = maxSize;
    c.rectMin = rectMin;
    c.rectMax = rectMax;
    decoded_ = decodeUtf8(text);
    TextLayoutSettings s = settingsFor(rectMin, rectMax);
    // Needs a font: without one layoutText returns its default result, whose fits is true, and the
    // search would climb to maxSize.
    if (bestFit && s.font) s.size = static_cast<float>(bestFitSize(decoded_, s, minSize, maxSize));
    c.resolvedSize = s.size;
    c.layout = layoutText(decoded_, s);
    return c.layout;
}

float Text::resolvedFontSize() {
    // Runs the layout for the current rect first, because cache_.resolvedSize is only brought up
    // to date there. Without a frame there is no rect to fit, so the plain fontSize is returned.
    std::optional<UiFrame> f = uiFrameOf(object());
    if (!f) return fontSize;
    layoutFor(f->rectMin, f->rectMax);
    return cache_.resolvedSize;
}

float Text::preferredWidth() {
    Font* fnt = resolvedFont();
    if (!fnt) return 0;
    const std::u32string t = decodeUtf8(text);
    float widest = 0;
    size_t start = 0;
    // Runs one step past the last character so that the final paragraph is measured too. For
    // "ab\ncd" it measures [0, 2) at i = 2 and [3, 5) at i = 5.
    for (size_t i = 0; i <= t.size(); ++i)
        if (i == t.size() || t[i] == U'\n') {
            widest = std::max(widest, measureLine(*fnt, t.substr(start, i - start), fontSize));
            start = i + 1;
        }
    return widest;
}

float Text::preferredHeight() {
    Font* fnt = resolvedFont();
    if (!fnt) return 0;
    // Counting bytes is enough, since a newline byte never occurs inside a multi-byte UTF-8
    // character. Empty text counts as one line.
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    return fontSize * ((lines - 1) * fnt->lineHeight() * lineSpacing + fnt->ascender() + fnt->descender());
}

void Text::drawUi(const UiFrame& frame, UiDrawContext& ctx) {
    if (text.empty()) return;
    Font* fnt = resolvedFont();
    if (!fnt) return;
    Color c = color * tint;
    c.a *= fade * ctx.alpha;
    const float ps = frame.toScreen.meanScale();
    if (c.a <= 0.002f || ps <= 0) return;
    const TextLayoutResult& layout = layoutFor(frame.rectMin, frame.rectMax);
    // Must be read after layoutFor, which may have just picked a new best-fit size.
    const float size = cache_.resolvedSize;
    // Size 32 at scale 1.5 gives 48 raster pixels and 0.667 units per pixel. Size 300 at scale 2
    // wants 600, is held to 400, and each atlas pixel then covers 0.75 units. The lower limit of 1
    // keeps the division below defined.
    const int raster = std::clamp(static_cast<int>(std::lround(size * ps)), 1, kMaxRasterPixels);
    const float unitsPerPixel = size / static_cast<float>(raster);  // own-space units per atlas pixel
    // Unrotated, unmirrored text is snapped to whole pixels so the atlas maps 1:1 and stays crisp.
    const Affine2& m = frame.toScreen;
    // Own space has y up and the screen has y down, so an upright label has a positive m.a and a
    // negative m.d of equal size. The last test rejects text whose raster size was clamped,
    // because its pictures have to be scaled.
    const bool snap = m.axisAligned() && m.a > 0 && m.d < 0 && std::fabs(m.a + m.d) < 1e-4f &&
                      std::fabs(size * ps - static_cast<float>(raster)) < 0.5f;

    auto emitPass = [&](Vec2 offset, const Color& col) {
        static std::vector<Vertex2D> verts;  // reused: the interface draws on the main thread only
        verts.clear();
        int currentPage = -1;
        auto flush = [&] {
            // The page list is fetched at flush time, after the glyph calls that may have added
            // pages. The index is never -1 here, because vertices are only added once currentPage
            // is set.
            if (!verts.empty()) ctx.overlay.addTriangles(fnt->pages(raster)[static_cast<size_t>(currentPage)], verts.data(), verts.size());
            verts.clear();
        };
        for (const PlacedGlyph& pg : layout.glyphs) {
            const Font::Glyph& g = fnt->glyph(pg.c, raster);
            // Glyphs with nothing to draw are skipped; the layout has already moved the pen past
            // them.
            if (!g.drawable) continue;
            if (g.page != currentPage) {
                flush();
                currentPage = g.page;
            }
            Vec2 tl, tr, br, bl;
            if (snap) {
                // Only the pen is rounded; the glyph's bearings and size are whole pixels already,
                // so every corner lands on a pixel boundary.
                const Vec2 o = m.apply(pg.pen + offset);
                const float x0 = std::round(o.x) + static_cast<float>(g.left);
                const float y0 = std::round(o.y) - static_cast<float>(g.top);
                tl = {x0, y0};
                tr = {x0 + static_cast<float>(g.width), y0};
                br = {x0 + static_cast<float>(g.width), y0 + static_cast<float>(g.height)};
                bl = {x0, y0 + static_cast<float>(g.height)};
            } else {
                // Builds the quad in own space, where y1 is the top edge, and transforms the
                // corners afterwards so that rotation and mirroring apply.
                const Vec2 o = pg.pen + offset;
                const float x0 = o.x + static_cast<float>(g.left) * unitsPerPixel;
                const float y1 = o.y + static_cast<float>(g.top) * unitsPerPixel;
                const float x1 = x0 + static_cast<float>(g.width) * unitsPerPixel;
                const float y0 = y1 - static_cast<float>(g.height) * unitsPerPixel;
                tl = m.apply({x0, y1});
                tr = m.apply({x1, y1});
                br = m.apply({x1, y0});
                bl = m.apply({x0, y0});
            }
            const Vertex2D quad[6] = {{tl.x, tl.y, g.u0, g.v0, col}, {tr.x, tr.y, g.u1, g.v0, col}, {br.x, br.y, g.u1, g.v1, col},
                                      {tl.x, tl.y, g.u0, g.v0, col}, {br.x, br.y, g.u1, g.v1, col}, {bl.x, bl.y, g.u0, g.v1, col}};
            verts.insert(verts.end(), quad, quad + 6);
        }
        flush();
    };

    // The shadow goes first so the text covers it. Its alpha is multiplied by the label's final
    // alpha, so both fade together: 0.5 under a half-faded label becomes 0.25.
    if (shadowColor.a > 0) {
        Color sc = shadowColor;
        sc.a *= c.a;
        emitPass(shadowOffset, sc);
    }
    emitPass({0, 0}, c);
}

}  // namespace cs

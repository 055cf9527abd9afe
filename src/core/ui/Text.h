#pragma once
// An interface text label drawn with a FreeType font (see Font.h). Sizes are canvas units per em;
// the glyphs are rasterised at the size they appear on screen, so labels stay sharp on any window.
// With bestFit the size shrinks (whole units, minSize..maxSize) until the text fits the rect.

#include <string>

#include "core/scene/Component.h"
#include "core/ui/Graphic.h"
#include "core/ui/TextLayout.h"

namespace cs {

class Font;

class Text : public Component, public Graphic {
public:
    void OnCreate() override;
    static void describe(Fields<Text>& f);

    void drawUi(const UiFrame& frame, UiDrawContext& ctx) override;
    [[nodiscard]] bool isRaycastTarget() const override { return raycastTarget; }

    void setText(std::string t) { text = std::move(t); }
    [[nodiscard]] const std::string& getText() const { return text; }
    void setColor(const Color& c) { color = c; }
    [[nodiscard]] const Color& getColor() const { return color; }
    /// Keeps the colour, changes its alpha.
    void setAlpha(float a) { color.a = a; }

    /// Width and height of the text on one line per paragraph at fontSize, canvas units.
    [[nodiscard]] float preferredWidth();
    [[nodiscard]] float preferredHeight();
    /// The size the text is drawn at in its current rect (fontSize, or the best fit).
    [[nodiscard]] float resolvedFontSize();
    /// The font in use, or nullptr when it cannot be loaded.
    [[nodiscard]] Font* resolvedFont();

    std::string text;
    std::string font = "DejaVuSans";
    float fontSize = 32;  // canvas units per em
    TextAnchor alignment = TextAnchor::MiddleCenter;
    Color color = Color::white();
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    float lineSpacing = 1.0f;
    /// Break lines at spaces to fit the rect's width; false keeps each paragraph on one line.
    bool wrap = true;
    /// Labels let taps through unless asked otherwise.
    bool raycastTarget = false;
    /// A drop shadow, off while its alpha is 0. The offset is in canvas units (y up).
    Color shadowColor = Color::clear();
    Vec2 shadowOffset{3, -3};

private:
    TextLayoutSettings settingsFor(const Vec2& rectMin, const Vec2& rectMax);
    const TextLayoutResult& layoutFor(const Vec2& rectMin, const Vec2& rectMax);

    // The last layout, reused while nothing it depends on changes.
    struct Cache {
        std::string text, font;
        float size = -1, lineSpacing = 0;
        TextAnchor alignment{};
        bool wrap = false, bestFit = false;
        int minSize = 0, maxSize = 0;
        Vec2 rectMin, rectMax;
        float resolvedSize = 0;
        TextLayoutResult layout;
    } cache_;
    std::u32string decoded_;
};

}  // namespace cs

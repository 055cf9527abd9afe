/*
 * Checks text from font loading through measuring, best fit and line layout to the quads that
 * reach the overlay. Most tests change one 600 by 100 label and read its measurements back, while
 * the layout test calls layoutText directly with its own rectangle. The drawing tests run frames
 * first, since the overlay's batches are read only after a frame has been drawn.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/ui/Font.h"
#include "core/ui/Text.h"

namespace cs::test {

class Texts : public UiScene {
protected:
    // The scene is loaded first because setScreen writes to the active scene's Overlay2D.
    void SetUp() override {
        load(R"({ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Label", "rect": { "sizeDelta": [600, 100] }, "components": [ { "type": "Text", "fontSize": 48 } ] } ] })");
        setScreen(2340, 1080);
    }
    Text& label() { return get<Text>("Canvas/Label"); }
};

TEST_F(Texts, TheBuildsFontsLoad) {
    for (const char* name : {"DejaVuSans", "DejaVuSans-Bold"}) {
        SCOPED_TRACE(name);
        Font* f = FontLibrary::instance().font(name);
        ASSERT_NE(f, nullptr);
        EXPECT_GT(f->ascender(), 0.5f);
        EXPECT_GT(f->lineHeight(), f->ascender());
    }
}

TEST_F(Texts, MeasuringScalesWithLengthAndSize) {
    label().setText("GO!");
    const float shortWidth = label().preferredWidth();
    label().setText("PARKING FAILED");
    const float longWidth = label().preferredWidth();
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth * 2);
    label().fontSize = 96;
    // The size goes from 48 to 96 with the same text, so the width must double.
    EXPECT_NEAR(label().preferredWidth(), longWidth * 2, 0.01f) << "widths scale exactly with the size";
    EXPECT_EQ(label().getText(), "PARKING FAILED");
    label().setText("1\n2\n3");
    // Three lines at size 96 must be taller than 240, which one or two lines at normal spacing
    // would not reach.
    EXPECT_GT(label().preferredHeight(), 96 * 2.5f);
}

TEST_F(Texts, BestFitShrinksLongTextAndKeepsShortTextAtTheLargestSize) {
    label().bestFit = true;
    label().minSize = 10;
    label().maxSize = 80;
    label().setText("L: 7");
    EXPECT_EQ(label().resolvedFontSize(), 80.0f) << "fits at the largest size";
    label().setText("DO YOU WANT TO BUY THIS VEHICLE? IT IS A VERY FINE CAR INDEED");
    const float fitted = label().resolvedFontSize();
    EXPECT_LT(fitted, 40.0f);
    EXPECT_GE(fitted, 10.0f);
    // 400 letters without a space cannot fit 600 by 100 even at size 10, so the search ends at
    // minSize rather than going below it.
    label().setText(std::string(400, 'W'));
    EXPECT_EQ(label().resolvedFontSize(), 10.0f) << "nothing fits: the smallest size";
}

TEST_F(Texts, WrappingBreaksAtSpacesAndAlignmentPlacesLines) {
    // The label only supplies a loaded font here; its own text and rectangle play no part.
    Font& font = *label().resolvedFont();
    TextLayoutSettings s;
    s.font = &font;
    s.size = 40;
    s.rectMin = {0, 0};
    s.rectMax = {300, 400};
    s.alignment = TextAnchor::UpperRight;
    const TextLayoutResult r = layoutText(decodeUtf8("RACE AGAINST THE CLOCK"), s);
    ASSERT_GE(r.lineWidths.size(), 2u);
    for (float w : r.lineWidths) EXPECT_LE(w, 300.0f);
    // Right aligned: each line ends at the rect's right edge.
    const PlacedGlyph& last = r.glyphs.back();
    // The advance is per unit of font size, so it is multiplied by 40 to get from the last glyph's
    // pen position to the end of its line.
    EXPECT_NEAR(last.pen.x + font.advance(last.c) * 40, 300.0f, 0.5f);
    // Y points up in the layout: the top is 400 and the first baseline lies one scaled ascender
    // below it.
    EXPECT_NEAR(r.glyphs.front().pen.y, 400 - 40 * font.ascender(), 0.01f) << "first baseline below the top";

    s.wrap = false;
    s.alignment = TextAnchor::MiddleCenter;
    const TextLayoutResult one = layoutText(decodeUtf8("RACE AGAINST THE CLOCK"), s);
    EXPECT_EQ(one.lineWidths.size(), 1u);
    // Without wrapping the text stays on one line wider than 300, so it does not fit. Centring
    // still holds: the line starts half its width left of the middle, 150, which is outside the
    // rectangle.
    EXPECT_FALSE(one.fits);
    EXPECT_NEAR(one.glyphs.front().pen.x, 150 - one.width / 2, 0.01f);
}

TEST_F(Texts, DrawingEmitsGlyphQuadsFromTheAtlasInTheLabelsColour) {
    label().setText("3");
    label().color = {0, 1, 0, 0.5f};
    frames(1);
    const auto& batches = scene().system<Overlay2D>().batches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(batches[0].image, nullptr);
    // One glyph is one quad, drawn as two triangles of three vertices.
    EXPECT_EQ(batches[0].vertices.size(), 6u);
    EXPECT_EQ(batches[0].vertices[0].color, Color(0, 1, 0, 0.5f));
    // The digit sits in the middle of the screen and is about 0.73 × 48 pixels tall.
    float top = 1e9f, bottom = -1e9f;
    for (const Vertex2D& v : batches[0].vertices) {
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
        EXPECT_NEAR(v.x, 1170, 30);
    }
    EXPECT_NEAR(bottom - top, 35, 4);
    EXPECT_NEAR((top + bottom) / 2, 540, 6);
}

TEST_F(Texts, AMissingFontIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    label().font = "NoSuchFont";
    label().setText("hello");
    frames(3);
    // Three frames try to draw with the missing font, but the error must be logged once, not once
    // per frame.
    EXPECT_EQ(log.count("font \"NoSuchFont\" not found", LogLevel::Error), 1);
    EXPECT_TRUE(scene().system<Overlay2D>().batches().empty());
    label().font = "../../etc/passwd";
    frames(1);
    EXPECT_TRUE(log.contains("is not a plain name", LogLevel::Error)) << "font names cannot be paths";
}

}  // namespace cs::test

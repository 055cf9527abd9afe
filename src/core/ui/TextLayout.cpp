/*
 * Splits text into lines and gives every character a pen position inside a rect whose y axis
 * points up. layoutText cuts the text at newlines, has breakParagraph wrap each piece, then places
 * the finished lines by alignment and reports whether the block fits. bestFitSize repeats that
 * whole layout at different sizes to search for the largest that fits. Font metrics are per em and
 * are multiplied by the size here.
 */
#include "core/ui/TextLayout.h"

#include <algorithm>

#include "core/ui/Font.h"

namespace cs {

namespace {

struct Line {
    size_t begin, end;  // [begin, end) in the text, trailing spaces excluded from the width
    float width;
};

// Kerning counts only between two characters of the same run, matching how layoutText moves the
// pen, so measured and placed widths agree.
float runWidth(Font& font, const std::u32string& t, size_t b, size_t e, float size) {
    float w = 0;
    for (size_t i = b; i < e; ++i) {
        w += font.advance(t[i]);
        if (i + 1 < e) w += font.kerning(t[i], t[i + 1]);
    }
    return w * size;
}

// Greedy breaking at spaces; a word wider than the rect is broken between characters.
void breakParagraph(Font& font, const std::u32string& t, size_t b, size_t e, float size, float maxWidth, bool wrap,
                    std::vector<Line>& out, bool& overflow) {
    if (!wrap || maxWidth <= 0) {
        out.push_back({b, e, runWidth(font, t, b, e, size)});
        return;
    }
    // Each pass emits one line. With characters 1 wide and maxWidth 6, "aa bbb cc" accepts words
    // ending at 2 and 6, finds that 9 is too wide, cuts at 6 and starts the next line at 7.
    size_t lineStart = b;
    while (lineStart < e) {
        size_t lastBreak = lineStart;  // end of the last word that fits
        size_t i = lineStart;
        size_t cut = e;
        while (i < e) {
            size_t wordEnd = i;
            while (wordEnd < e && t[wordEnd] != U' ') ++wordEnd;
            // Measures from the line start instead of adding word widths, so the spaces between
            // words and their kerning are included.
            if (runWidth(font, t, lineStart, wordEnd, size) > maxWidth + 1e-3f) {
                if (lastBreak == lineStart) {
                    // Not even the first word fits: break it at the last character that does.
                    size_t k = lineStart + 1;
                    while (k < wordEnd && runWidth(font, t, lineStart, k + 1, size) <= maxWidth + 1e-3f) ++k;
                    // k starts one past lineStart, so at least one character is taken even when it
                    // is wider than the rect; otherwise the outer loop would never advance.
                    cut = k;
                    overflow = true;
                } else {
                    cut = lastBreak;
                }
                break;
            }
            lastBreak = wordEnd;
            i = wordEnd;
            while (i < e && t[i] == U' ') ++i;
            if (i >= e) {
                cut = e;
                break;
            }
        }
        // Trailing spaces are dropped so they don't shift centred or right-aligned lines. A
        // paragraph of only spaces becomes an empty line and still takes up height.
        size_t visibleEnd = cut;
        while (visibleEnd > lineStart && t[visibleEnd - 1] == U' ') --visibleEnd;
        out.push_back({lineStart, visibleEnd, runWidth(font, t, lineStart, visibleEnd, size)});
        lineStart = cut;
        while (lineStart < e && t[lineStart] == U' ') ++lineStart;
    }
    // An empty paragraph never enters the loop, yet needs a line of its own so that blank lines
    // keep their height.
    if (b == e) out.push_back({b, e, 0});
}

}  // namespace

float measureLine(Font& font, const std::u32string& text, float size) { return runWidth(font, text, 0, text.size(), size); }

TextLayoutResult layoutText(const std::u32string& t, const TextLayoutSettings& s) {
    TextLayoutResult r;
    if (!s.font) return r;
    Font& font = *s.font;
    const float rectW = s.rectMax.x - s.rectMin.x;
    const float rectH = s.rectMax.y - s.rectMin.y;

    std::vector<Line> lines;
    bool overflow = false;
    size_t start = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == U'\n') {
            breakParagraph(font, t, start, i, s.size, rectW, s.wrap, lines, overflow);
            start = i + 1;
        }
    }

    const float lineStep = s.size * font.lineHeight() * s.lineSpacing;
    const float ascent = s.size * font.ascender();
    const float descent = s.size * font.descender();
    const float blockH = lines.empty() ? 0 : (static_cast<float>(lines.size()) - 1) * lineStep + ascent + descent;
    // The enum counts across, then down: MiddleRight is 5, giving column 5 % 3 = 2 and row 5 / 3 =
    // 1.
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    float top = s.rectMax.y;
    // In a rect from 0 to 100, a block 40 high gets its top at 50 + 20 = 70, and baselines step
    // down from there.
    if (row == 1) top = (s.rectMin.y + s.rectMax.y) * 0.5f + blockH * 0.5f;
    if (row == 2) top = s.rectMin.y + blockH;

    r.height = blockH;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        r.lineWidths.push_back(line.width);
        r.width = std::max(r.width, line.width);
        float x = s.rectMin.x;
        if (column == 1) x = (s.rectMin.x + s.rectMax.x) * 0.5f - line.width * 0.5f;
        if (column == 2) x = s.rectMax.x - line.width;
        const float baseline = top - ascent - static_cast<float>(li) * lineStep;
        for (size_t i = line.begin; i < line.end; ++i) {
            r.glyphs.push_back({t[i], {x, baseline}});
            x += font.advance(t[i]) * s.size;
            if (i + 1 < line.end) x += font.kerning(t[i], t[i + 1]) * s.size;
        }
    }
    // A wrapped line only fails on width if a word had to be split, which overflow records. The
    // small tolerance absorbs float rounding.
    const bool widthOk = s.wrap ? !overflow : r.width <= rectW + 1e-3f;
    r.fits = widthOk && blockH <= rectH + 1e-3f;
    return r;
}

// Binary search, which relies on text that fits at one size also fitting at smaller ones. For
// 10..40 with 27 as the largest fit, it tries 25, 33, 29, 27 and 28, and returns 27. The settings
// are a copy, so the caller's size is untouched.
int bestFitSize(const std::u32string& text, TextLayoutSettings s, int minSize, int maxSize) {
    minSize = std::max(minSize, 1);
    maxSize = std::max(maxSize, minSize);
    int lo = minSize, hi = maxSize, best = minSize;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        s.size = static_cast<float>(mid);
        if (layoutText(text, s).fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace cs

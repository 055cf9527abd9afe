/*
 * Loads font faces by name, measures characters in em units and draws glyphs into atlas pages on
 * demand. Text is first decoded to code points, which then serve as keys for advances, kerning and
 * glyphs. Metrics are independent of size, while each pixel size has its own atlas that fills row
 * by row and adds a page when the last is full. The library owns the fonts and each font owns its
 * face, so fonts must be destroyed before FreeType is shut down.
 */
#include "core/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstring>

#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"

#ifndef COUNTERSTEER_FONT_DIR
#define COUNTERSTEER_FONT_DIR ""
#endif

namespace cs {

namespace {

FT_Face faceOf(void* f) { return static_cast<FT_Face>(f); }

constexpr int kPadding = 1;  // empty pixels between glyphs, so bilinear filtering never bleeds

// Larger glyphs get larger pages so that a page still holds a fair number: size 48 uses 512 pixels
// a side, 49 uses 1024.
int pageSizeFor(int pixelSize) {
    if (pixelSize <= 48) return 512;
    if (pixelSize <= 128) return 1024;
    return 2048;
}

}  // namespace

// The lead byte gives the length and the top bits, and each following byte adds six more. E2 82 AC
// has length 3: 2, then 2·64+2 = 130, then 130·64+44 = 8364, which is U+20AC.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Covers both a byte that cannot start a sequence and a sequence cut off by the end of the
        // text, so the loop below never reads past it.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so the byte that broke the sequence is decoded afresh: C3
            // 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Takes ownership of the face, which the destructor releases. FreeType gives the descender as
// negative below the baseline, hence the sign change, and reports no em size for fonts that do not
// scale, hence the fallback that avoids dividing by zero.
Font::Font(std::string name, void* face) : name_(std::move(name)), face_(face) {
    FT_Face f = faceOf(face_);
    unitsPerEm_ = f->units_per_EM > 0 ? static_cast<float>(f->units_per_EM) : 2048.0f;
    ascender_ = static_cast<float>(f->ascender) / unitsPerEm_;
    descender_ = -static_cast<float>(f->descender) / unitsPerEm_;
    lineHeight_ = static_cast<float>(f->height) / unitsPerEm_;
    if (lineHeight_ <= 0) lineHeight_ = ascender_ + descender_;
    hasKerning_ = FT_HAS_KERNING(f);
}

Font::~Font() { FT_Done_Face(faceOf(face_)); }

unsigned Font::glyphIndex(char32_t c) { return FT_Get_Char_Index(faceOf(face_), static_cast<FT_ULong>(c)); }

// Unscaled advances come in font units, so 1024 in a 2048-unit em gives 0.5. A failed lookup is
// stored as 0 and not tried again.
float Font::advance(char32_t c) {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    FT_Fixed adv = 0;
    float em = 0;
    if (FT_Get_Advance(faceOf(face_), glyphIndex(c), FT_LOAD_NO_SCALE, &adv) == 0) em = static_cast<float>(adv) / unitsPerEm_;
    advances_[c] = em;
    return em;
}

float Font::kerning(char32_t left, char32_t right) {
    if (!hasKerning_) return 0;
    // The left character fills the high 32 bits, so "AV" and "VA" have separate entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
    if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
    FT_Vector k{0, 0};
    float em = 0;
    if (FT_Get_Kerning(faceOf(face_), glyphIndex(left), glyphIndex(right), FT_KERNING_UNSCALED, &k) == 0)
        em = static_cast<float>(k.x) / unitsPerEm_;
    kerning_[key] = em;
    return em;
}

// Failed and empty glyphs are stored too, as not drawable, so they are not rasterised again. The
// reference stays valid as more glyphs are added, because unordered_map does not move its elements
// when it grows.
const Font::Glyph& Font::glyph(char32_t c, int pixelSize) {
    Atlas& atlas = atlases_[pixelSize];
    if (auto it = atlas.glyphs.find(c); it != atlas.glyphs.end()) return it->second;
    return atlas.glyphs[c] = rasterise(c, pixelSize, atlas);
}

const std::vector<std::shared_ptr<Image2D>>& Font::pages(int pixelSize) { return atlases_[pixelSize].pages; }

// Early returns leave drawable false and come before any change to the atlas, so a glyph that
// cannot be drawn takes no space. Only the newest page receives glyphs.
Font::Glyph Font::rasterise(char32_t c, int pixelSize, Atlas& atlas) {
    Glyph g;
    FT_Face f = faceOf(face_);
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize)) != 0) return g;
    // Light hinting snaps only vertically, so the unhinted advances used for layout still fit the pictures.
    if (FT_Load_Glyph(f, glyphIndex(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    if (g.width == 0 || g.height == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;

    const int pageSize = pageSizeFor(pixelSize);
    if (g.width + 2 * kPadding > pageSize || g.height + 2 * kPadding > pageSize) return g;
    // Starts a new row when the glyph and its padding would cross the right edge: on a 512 page, x
    // = 500 and width 12 need 513. The row height already includes padding, so it is the full step
    // down.
    if (atlas.pages.empty() || atlas.x + g.width + kPadding > pageSize) {
        atlas.x = kPadding;
        atlas.y += atlas.rowHeight;
        atlas.rowHeight = 0;
    }
    // Checked even when no new row was started, since a glyph taller than its neighbours can
    // overrun the bottom of the current row.
    if (atlas.pages.empty() || atlas.y + g.height + kPadding > pageSize) {
        auto page = std::make_shared<Image2D>();
        page->width = page->height = pageSize;
        page->rgba.assign(static_cast<size_t>(pageSize) * static_cast<size_t>(pageSize) * 4, 0);
        // Colour is white even where alpha is 0, so filtering at glyph edges does not mix in
        // black; the copy below then writes alpha alone.
        for (size_t i = 0; i < page->rgba.size(); i += 4) page->rgba[i] = page->rgba[i + 1] = page->rgba[i + 2] = 255;
        atlas.pages.push_back(std::move(page));
        atlas.x = kPadding;
        atlas.y = kPadding;
        atlas.rowHeight = 0;
    }
    Image2D& page = *atlas.pages.back();
    for (int row = 0; row < g.height; ++row) {
        // Rows are stepped by pitch, not width, because FreeType may pad them.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        std::uint8_t* dst = &page.rgba[(static_cast<size_t>(atlas.y + row) * static_cast<size_t>(page.width) + static_cast<size_t>(atlas.x)) * 4];
        for (int col = 0; col < g.width; ++col) dst[col * 4 + 3] = src[col];
    }
    // The page may already be in use from earlier glyphs; the new version number shows that its
    // pixels have changed.
    ++page.version;
    const float inv = 1.0f / static_cast<float>(pageSize);
    g.drawable = true;
    g.page = static_cast<int>(atlas.pages.size()) - 1;
    g.u0 = static_cast<float>(atlas.x) * inv;
    g.v0 = static_cast<float>(atlas.y) * inv;
    g.u1 = static_cast<float>(atlas.x + g.width) * inv;
    g.v1 = static_cast<float>(atlas.y + g.height) * inv;
    atlas.x += g.width + kPadding;
    atlas.rowHeight = std::max(atlas.rowHeight, g.height + kPadding);
    return g;
}

FontLibrary& FontLibrary::instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::FontLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Log::error("UI", "FreeType could not start: interface text will not be drawn");
        lib = nullptr;
    }
    library_ = lib;
}

FontLibrary::~FontLibrary() {
    // Each font's destructor releases its face, which needs the FreeType library to be still
    // running.
    fonts_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// With no dots, slashes or colons allowed, a name cannot leave the search folder. The explicit
// ranges keep the test independent of the locale.
bool FontLibrary::validFontName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    });
}

void FontLibrary::addSearchDirectory(std::filesystem::path dir) { extraDirs_.push_back(std::move(dir)); }

std::vector<std::filesystem::path> FontLibrary::searchDirectories() const {
    std::vector<std::filesystem::path> dirs = extraDirs_;
    if (std::strlen(COUNTERSTEER_FONT_DIR) > 0) dirs.emplace_back(COUNTERSTEER_FONT_DIR);
    return dirs;
}

// Successful loads are cached, but misses are not: a missing name is searched for again on each
// call, so a folder added later can still supply it. The returned pointer stays owned by the
// library.
Font* FontLibrary::font(std::string_view name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second.get();
    auto reportOnce = [&](const std::string& message) {
        // emplace succeeds only for a name not yet reported, so repeated requests do not flood the
        // log.
        if (reported_.emplace(std::string(name), true).second) Log::error("UI", message);
    };
    if (!library_) return nullptr;
    if (!validFontName(name)) {
        reportOnce("font name \"" + std::string(name) + "\" is not a plain name (letters, digits, '-', '_')");
        return nullptr;
    }
    for (const std::filesystem::path& dir : searchDirectories()) {
        const std::filesystem::path file = dir / (std::string(name) + ".ttf");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(static_cast<FT_Library>(library_), file.string().c_str(), 0, &face) != 0) {
            reportOnce("font file " + file.string() + " could not be read");
            // An unreadable file ends the search; later folders are not tried for the same name.
            return nullptr;
        }
        // Glyph lookups pass Unicode code points, so the face needs its Unicode character map
        // active.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        auto font = std::make_unique<Font>(std::string(name), face);
        Font* raw = font.get();
        fonts_.emplace(std::string(name), std::move(font));
        return raw;
    }
    std::string where;
    for (const std::filesystem::path& dir : searchDirectories()) where += (where.empty() ? "" : ", ") + dir.string();
    reportOnce("font \"" + std::string(name) + "\" not found in " + (where.empty() ? "(no font folder)" : where));
    return nullptr;
}

}  // namespace cs

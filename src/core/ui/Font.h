#pragma once
// Fonts for interface text: FreeType faces loaded by name from the game's font folder, their
// metrics in em units (multiply by a font size in canvas units), and glyph atlases per pixel size
// (RGBA pictures, white with the glyph coverage as alpha) that the draw list can use directly.
//
// Font names are file names without ".ttf" ("DejaVuSans", "DejaVuSans-Bold"); the build copies the
// fonts the game uses next to its data. Only letters, digits, '-' and '_' are accepted in a name, so
// authored text can never point the loader at another file.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cs {

struct Image2D;

class Font {
public:
    struct Glyph {
        bool drawable = false;      // false for spaces and glyphs without pixels
        int page = 0;               // index into pages(pixelSize)
        int width = 0, height = 0;  // bitmap, pixels
        int left = 0, top = 0;      // bitmap offset from the pen position, pixels (top is up from the baseline)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    Font(std::string name, void* face);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    // Vertical metrics in em units: the baseline's distance below the line top, below-baseline depth
    // (positive), and the distance between baselines.
    [[nodiscard]] float ascender() const { return ascender_; }
    [[nodiscard]] float descender() const { return descender_; }
    [[nodiscard]] float lineHeight() const { return lineHeight_; }
    /// Horizontal advance of a character in em units (unhinted, so it scales exactly with size).
    [[nodiscard]] float advance(char32_t c);
    /// Kerning between two characters in em units (usually ≤ 0).
    [[nodiscard]] float kerning(char32_t left, char32_t right);
    /// The rasterised glyph at a pixel size, made on first use.
    const Glyph& glyph(char32_t c, int pixelSize);
    [[nodiscard]] const std::vector<std::shared_ptr<Image2D>>& pages(int pixelSize);

private:
    struct Atlas {
        std::vector<std::shared_ptr<Image2D>> pages;
        std::unordered_map<char32_t, Glyph> glyphs;
        int x = 0, y = 0, rowHeight = 0;
    };
    unsigned glyphIndex(char32_t c);
    Glyph rasterise(char32_t c, int pixelSize, Atlas& atlas);

    std::string name_;
    void* face_;  // FT_Face; FreeType types stay out of this header
    float ascender_ = 0.8f, descender_ = 0.2f, lineHeight_ = 1.2f, unitsPerEm_ = 2048;
    bool hasKerning_ = false;
    std::unordered_map<char32_t, float> advances_;
    std::unordered_map<std::uint64_t, float> kerning_;
    std::map<int, Atlas> atlases_;
};

class FontLibrary {
public:
    [[nodiscard]] static FontLibrary& instance();
    ~FontLibrary();

    /// The font of that name, loaded on first use; nullptr (with one log line per name) when missing.
    [[nodiscard]] Font* font(std::string_view name);
    /// Searched before the build's own font folder (a packaged game's data folder, for example).
    void addSearchDirectory(std::filesystem::path dir);
    [[nodiscard]] std::vector<std::filesystem::path> searchDirectories() const;
    [[nodiscard]] static bool validFontName(std::string_view name);

private:
    FontLibrary();
    void* library_ = nullptr;  // FT_Library
    std::vector<std::filesystem::path> extraDirs_;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
    std::map<std::string, bool, std::less<>> reported_;
};

/// UTF-8 → code points; malformed bytes become U+FFFD.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);

}  // namespace cs

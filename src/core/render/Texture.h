#pragma once
// A texture as the game holds it: RGBA8 pixels in memory. The renderer uploads it when its version
// changes, so textures can be made and changed without a graphics context (and headless).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Fields.h"

namespace cs {

enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    /// A width × height texture filled with `fill` (colour values 0..1, stored as 8-bit sRGB).
    static std::shared_ptr<Texture> create(int width, int height, const Color& fill = Color::white());

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return rgba_; }
    /// Rows top to bottom, 4 bytes per pixel. Call markChanged() after editing.
    [[nodiscard]] std::vector<std::uint8_t>& pixels() { return rgba_; }
    void setPixel(int x, int y, const Color& c);
    [[nodiscard]] Color pixel(int x, int y) const;
    void markChanged() { ++version_; }

    /// Colour textures hold sRGB values and are read back as linear light; masks and data are linear.
    bool srgb = true;
    bool mipmaps = true;
    TextureWrap wrap = TextureWrap::Repeat;
    std::string name;

    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    Texture(int w, int h);
    int width_, height_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

/// Scene files name a texture made in code by its name ("asphalt", "rimSharp", ...; see
/// textures::named).
template <>
struct CodecFor<TexturePtr> {
    static const Codec& get();
};

}  // namespace cs

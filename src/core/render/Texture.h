#pragma once
// A texture as the game holds it: RGBA8 pixels in memory. The renderer uploads it when its version
// changes, so textures can be made and changed without a graphics context (and headless). A texture
// made in code may be deferred: its pixels are made the first time anything reads it, so a texture
// nothing draws (every texture of a headless run) costs neither the time nor the memory.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Fields.h"

namespace cs {

enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    /// A width × height texture filled with `fill` (colour values 0..1, stored as 8-bit sRGB).
    static std::shared_ptr<Texture> create(int width, int height, const Color& fill = Color::white());
    /// A texture that `make` fills in on its first read: its size, pixels and sampling settings are
    /// those of the texture `make` returns (which must not be null). `name` is known at once.
    static std::shared_ptr<Texture> deferred(std::string name, std::function<std::shared_ptr<Texture>()> make);

    [[nodiscard]] int width() const { return made().width_; }
    [[nodiscard]] int height() const { return made().height_; }
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return made().rgba_; }
    /// Rows top to bottom, 4 bytes per pixel. Call markChanged() after editing.
    [[nodiscard]] std::vector<std::uint8_t>& pixels() { return made().rgba_; }
    void setPixel(int x, int y, const Color& c);
    [[nodiscard]] Color pixel(int x, int y) const;
    void markChanged() { ++version_; }
    /// Makes a deferred texture's pixels now (nothing for one already made). Whoever reads srgb,
    /// mipmaps or wrap of a texture it did not make calls this first, as the renderer does.
    void realize() const { made(); }
    /// False while a deferred texture's pixels have not been made.
    [[nodiscard]] bool realized() const { return !pending_.load(std::memory_order_acquire); }

    /// Colour textures hold sRGB values and are read back as linear light; masks and data are linear.
    bool srgb = true;
    bool mipmaps = true;
    TextureWrap wrap = TextureWrap::Repeat;
    std::string name;

    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    Texture(int w, int h);
    const Texture& made() const {
        if (pending_.load(std::memory_order_acquire)) makeNow();
        return *this;
    }
    Texture& made() {
        std::as_const(*this).made();
        return *this;
    }
    void makeNow() const;

    int width_, height_;
    std::vector<std::uint8_t> rgba_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    mutable std::atomic<bool> pending_{false};
    mutable std::function<std::shared_ptr<Texture>()> make_;
};

using TexturePtr = std::shared_ptr<Texture>;

/// Scene files name a texture made in code by its name ("asphalt", "rimSharp", ...; see
/// textures::named).
template <>
struct CodecFor<TexturePtr> {
    static const Codec& get();
};

}  // namespace cs

/*
 * Holds a texture's RGBA8 pixels in main memory, filled at creation or made on demand. A deferred
 * texture starts at 0 × 0 with a pending flag; pixel access goes through made() first, and makeNow
 * runs the stored function and takes over its result. The codec at the end lets scene data refer
 * to generated textures by name.
 */
#include "Texture.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <mutex>

#include "core/render/TextureGenerator.h"

namespace cs {

namespace {

std::atomic<std::uint64_t> g_nextTextureId{1};
// Deferred textures are made one at a time: making is rare, and a texture may be read first from
// more than one thread.
std::recursive_mutex g_makeMutex;

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f)); }

}  // namespace

// The id is taken here, so a deferred texture has its own before it has any pixels.
Texture::Texture(int w, int h)
    : width_(w), height_(h), rgba_(static_cast<size_t>(w) * static_cast<size_t>(h) * 4), id_(g_nextTextureId++) {}

std::shared_ptr<Texture> Texture::create(int width, int height, const Color& fill) {
    assert(width > 0 && height > 0 && width <= 8192 && height <= 8192 && "Texture::create: size must be 1..8192");
    // With asserts compiled out, the clamp still bounds the size: 0 becomes 1 and 9000 becomes
    // 8192.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    std::shared_ptr<Texture> t(new Texture(width, height));
    const std::uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (size_t i = 0; i < t->rgba_.size(); i += 4) std::copy(px, px + 4, &t->rgba_[i]);
    return t;
}

std::shared_ptr<Texture> Texture::deferred(std::string name, std::function<std::shared_ptr<Texture>()> make) {
    assert(make && "Texture::deferred: give the function that makes the texture");
    std::shared_ptr<Texture> t(new Texture(0, 0));
    t->name = std::move(name);
    t->make_ = std::move(make);
    t->pending_.store(true, std::memory_order_release);
    return t;
}

void Texture::makeNow() const {
    std::lock_guard lock(g_makeMutex);
    // A thread that waited for the lock finds the work already done and must not run make_ again.
    if (!pending_.load(std::memory_order_relaxed)) return;
    const std::shared_ptr<Texture> source = make_ ? make_() : nullptr;
    assert(source && "Texture::deferred: the making function returned no texture");
    // Only the texture's own making writes these, before anyone has seen its pixels; the texture
    // itself was never made const (textures live in shared_ptrs to non-const).
    auto& self = const_cast<Texture&>(*this);
    if (source) {
        // The source may be deferred too, so it is made before its fields are read. This can lock
        // g_makeMutex again on the same thread, which is why it is recursive.
        source->realize();
        self.width_ = source->width_;
        self.height_ = source->height_;
        // The pixels are moved out, so the making function must return a texture that nothing else
        // still uses.
        self.rgba_ = std::move(source->rgba_);
        self.srgb = source->srgb;
        self.mipmaps = source->mipmaps;
        self.wrap = source->wrap;
    } else {
        // Never reached in a correct build: a white pixel keeps a release build drawing.
        self.width_ = self.height_ = 1;
        self.rgba_.assign(4, 255);
    }
    make_ = nullptr;
    // Cleared last, with release order: a thread that reads false with acquire order also sees the
    // finished size and pixels.
    pending_.store(false, std::memory_order_release);
}

void Texture::setPixel(int x, int y, const Color& c) {
    made();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows are stored one after another, 4 bytes a pixel: in a texture 4 wide, (1, 2) starts at
    // byte (2 × 4 + 1) × 4 = 36.
    std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

Color Texture::pixel(int x, int y) const {
    made();
    // Reads outside the picture give the nearest edge pixel, whereas setPixel ignores such writes.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {

struct TextureCodec final : Codec {
    std::string expected() const override { return "the name of a generated texture"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        std::string name;
        if (!CodecFor<std::string>::get().read(&name, node, ctx)) return false;
        // An empty name is valid and clears the reference; an unknown one fails and leaves the old
        // value in place.
        if (name.empty()) {
            *static_cast<TexturePtr*>(value) = nullptr;
            return true;
        }
        TexturePtr t = textures::named(name);
        if (!t) {
            fieldio::fail(ctx, "no generated texture is called \"" + name + "\" (known: " + textures::knownNames() + ")");
            return false;
        }
        *static_cast<TexturePtr*>(value) = std::move(t);
        return true;
    }
    // Copies the pointer only, so a clone shares its pixels with the original.
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<TexturePtr*>(to) = *static_cast<const TexturePtr*>(from);
    }
};

}  // namespace

const Codec& CodecFor<TexturePtr>::get() {
    static const TextureCodec codec;
    return codec;
}

}  // namespace cs

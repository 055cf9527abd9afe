/*
 * Turns an overlay's triangle batches into a float image on the CPU and can save it as a PNG. The
 * rasterise function fills the background, then sends each batch's vertices in threes to triangle,
 * which finds the covered pixels, mixes colour and texture coordinates, samples the batch's image
 * if it has one and hands the result to blend. Blending depends on what is already in the image,
 * so batches and triangles must be drawn in list order. Colours stay in straight alpha throughout.
 */
#include "OverlayRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/render/Overlay2D.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace cs::test {

// Pixels are stored row by row, four floats each. There is no range check, so x must be within
// 0..width-1 and y within 0..height-1.
Color RasterImage::at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Mixes each pixel with the background by its alpha and writes three bytes per pixel, so the file
// has no alpha channel. White at alpha 0.5 over 0.13 gives 0.5 + 0.065 = 0.565, stored as 144.
bool RasterImage::writePng(const std::string& file, Color bg) const {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t p = 0, n = bytes.size() / 3; p < n; ++p) {
        const float a = std::clamp(rgba[p * 4 + 3], 0.0f, 1.0f);
        const float bgc[3] = {bg.r, bg.g, bg.b};
        for (int k = 0; k < 3; ++k)
            bytes[p * 3 + static_cast<size_t>(k)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(rgba[p * 4 + static_cast<size_t>(k)] * a + bgc[k] * (1 - a), 0.0f, 1.0f) * 255));
    }
    // A global of the PNG writer; a low level trades file size for speed.
    stbi_write_png_compression_level = 1;
    return stbi_write_png(file.c_str(), width, height, 3, bytes.data(), width * 3) != 0;
}

std::string dumpDirectory() {
    const char* d = std::getenv("CS_UI_DUMP_DIR");
    // A std::string cannot be built from a null pointer, so an unset variable becomes the empty
    // string.
    return d ? d : "";
}

namespace {

Color sample(const Image2D& img, float u, float v) {
    // Bilinear with clamped edges, texel centres at half-integers.
    const float x = u * static_cast<float>(img.width) - 0.5f, y = v * static_cast<float>(img.height) - 0.5f;
    // Floor, not truncation, because x can be negative: at u = 0 it is -0.5, giving x0 = -1 and fx
    // = 0.5. Both neighbours then clamp to column 0, so the edge colour comes out unchanged.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto texel = [&](int tx, int ty) {
        tx = std::clamp(tx, 0, img.width - 1);
        ty = std::clamp(ty, 0, img.height - 1);
        const std::uint8_t* p = &img.rgba[(static_cast<size_t>(ty) * static_cast<size_t>(img.width) + static_cast<size_t>(tx)) * 4];
        return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    };
    const Color a = Color::lerp(texel(x0, y0), texel(x0 + 1, y0), fx);
    const Color b = Color::lerp(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx);
    return Color::lerp(a, b, fy);
}

// Puts c over the stored pixel. With straight alpha the weighted sum has to be divided by the
// resulting alpha: red at 0.5 over opaque blue gives alpha 1 and (0.5, 0, 0.5).
void blend(RasterImage& out, int x, int y, Color c) {
    c.r = std::min(c.r, 1.0f);
    c.g = std::min(c.g, 1.0f);
    c.b = std::min(c.b, 1.0f);
    c.a = std::clamp(c.a, 0.0f, 1.0f);
    float* d = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4];
    const float a = c.a + d[3] * (1 - c.a);
    // Both layers are fully clear, so the pixel is left as it is and the division by zero is
    // avoided.
    if (a <= 0) return;
    d[0] = (c.r * c.a + d[0] * d[3] * (1 - c.a)) / a;
    d[1] = (c.g * c.a + d[1] * d[3] * (1 - c.a)) / a;
    d[2] = (c.b * c.a + d[2] * d[3] * (1 - c.a)) / a;
    d[3] = a;
}

void triangle(RasterImage& out, const Image2D* img, const Vertex2D& a, const Vertex2D& b, const Vertex2D& c) {
    // Twice the signed area. The weights below are divided by it, so its sign cancels and both
    // winding orders draw.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-8f) return;
    // The bounding box is clipped to the image, which keeps blend from writing outside the pixel
    // buffer.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(out.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(out.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Sampling a hair off the pixel centre keeps it off edges shared by two triangles, so
            // such pixels are drawn exactly once.
            const float px = static_cast<float>(x) + 0.5f + 1.1e-4f, py = static_cast<float>(y) + 0.5f + 1.7e-4f;
            // Barycentric weights: each is 1 at its own vertex and 0 on the opposite edge. A
            // negative weight means the point lies outside the triangle.
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            Color col = a.color * w0 + b.color * w1 + c.color * w2;
            if (img) col = col * sample(*img, a.u * w0 + b.u * w1 + c.u * w2, a.v * w0 + b.v * w1 + c.v * w2);
            blend(out, x, y, col);
        }
}

}  // namespace

RasterImage rasterise(const Overlay2D& overlay, int width, int height, Color background) {
    RasterImage out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i] = background.r;
        out.rgba[i + 1] = background.g;
        out.rgba[i + 2] = background.b;
        out.rgba[i + 3] = background.a;
    }
    // Later triangles land on top of earlier ones. The loop condition needs three vertices, so one
    // or two left over at the end are ignored.
    for (const Batch2D& b : overlay.batches())
        for (size_t i = 0; i + 2 < b.vertices.size(); i += 3) triangle(out, b.image.get(), b.vertices[i], b.vertices[i + 1], b.vertices[i + 2]);
    return out;
}

}  // namespace cs::test

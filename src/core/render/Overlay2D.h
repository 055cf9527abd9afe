#pragma once
// Screen-space 2D drawing shared by the interface and the overlays (ads, dialogs): a scene system
// (scene.system<Overlay2D>()) cleared at the start of every frame; producers fill it with triangle
// batches in window pixels during the frame (the interface in its late-frame pass) and the renderer
// draws it last, in order, with alpha blending. Images are CPU-side RGBA8 pictures the renderer uploads when their version
// changes, so producers never touch the graphics API.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Scene.h"

namespace cs {

struct Image2D {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    std::uint64_t version = 1;       // bump after changing the pixels
    bool linearFilter = true;        // false: nearest (pixel art, masks)
};

struct Vertex2D {
    float x, y;  // window pixels, origin at the top left, y down
    float u, v;  // image coordinates, 0..1, origin at the top left
    Color color; // multiplied with the image (straight alpha)
};

struct Batch2D {
    std::shared_ptr<const Image2D> image;  // nullptr: plain colour
    std::vector<Vertex2D> vertices;        // triangles, three vertices each
};

class Overlay2D : public SceneSystem {
public:
    void beginFrame() override { clear(); }
    void clear() { batches_.clear(); }
    /// Size of the window (or offscreen target) in pixels; the app keeps it current.
    Vec2 screenSize{1280, 720};
    /// Appends triangles; consecutive triangles with the same image share a batch.
    void addTriangles(const std::shared_ptr<const Image2D>& image, const Vertex2D* vertices, size_t count);
    /// An axis-aligned rectangle in window pixels.
    void addRect(float x0, float y0, float x1, float y1, const Color& color,
                 const std::shared_ptr<const Image2D>& image = nullptr, float u0 = 0, float v0 = 0, float u1 = 1,
                 float v1 = 1);
    [[nodiscard]] const std::vector<Batch2D>& batches() const { return batches_; }

private:
    std::vector<Batch2D> batches_;
};

inline void Overlay2D::addTriangles(const std::shared_ptr<const Image2D>& image, const Vertex2D* vertices, size_t count) {
    if (batches_.empty() || batches_.back().image != image) batches_.push_back({image, {}});
    batches_.back().vertices.insert(batches_.back().vertices.end(), vertices, vertices + count);
}

inline void Overlay2D::addRect(float x0, float y0, float x1, float y1, const Color& color,
                               const std::shared_ptr<const Image2D>& image, float u0, float v0, float u1, float v1) {
    const Vertex2D v[6] = {{x0, y0, u0, v0, color}, {x1, y0, u1, v0, color}, {x1, y1, u1, v1, color},
                           {x0, y0, u0, v0, color}, {x1, y1, u1, v1, color}, {x0, y1, u0, v1, color}};
    addTriangles(image, v, 6);
}

}  // namespace cs

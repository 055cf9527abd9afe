#pragma once
// Test helper: draws an Overlay2D list on the CPU (bilinear sampling, straight-alpha "over"
// blending, as the renderer does) so tests can check pixels and a PNG can be looked at.

#include <cstdint>
#include <string>
#include <vector>

#include "core/foundation/Vec.h"

namespace cs {
class Overlay2D;
}

namespace cs::test {

struct RasterImage {
    int width = 0, height = 0;
    std::vector<float> rgba;  // straight alpha, 0..1
    [[nodiscard]] Color at(int x, int y) const;
    /// Writes a PNG over an opaque background (so white on clear can be seen); false on failure.
    bool writePng(const std::string& file, Color background = {0.13f, 0.15f, 0.18f, 1}) const;
};

[[nodiscard]] RasterImage rasterise(const Overlay2D& overlay, int width, int height, Color background = Color::clear());

/// The folder named by CS_UI_DUMP_DIR, or "" when pictures are not wanted.
[[nodiscard]] std::string dumpDirectory();

}  // namespace cs::test

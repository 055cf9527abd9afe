#pragma once
// Interface shapes drawn in code (no picture files): rounded rects, circles, rings, icons and the
// steering wheel. Each is rendered from a signed distance at the size it appears on screen, with one
// pixel of coverage-based edge, so it stays smooth at any window size and when rotated.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace cs {

struct Image2D;

enum class ShapeKind {
    Rounded, Circle, Ring, Triangle, Play, Arrow, Check, Cross, Star, Pause, Wheel,
    // Driving icons: the two pedal plates, the parking-brake sign, and the badges of the tilt
    // and the buttons steering (a dark disc with a light glyph, a whole button on their own).
    Pedal, BrakePedal, HandBrake, Tilt, SteerButtons, Camera
};

/// "rounded", "circle", "ring", "triangle", "play", "arrow", "check", "cross", "star", "pause", "wheel",
/// "pedal", "brakepedal", "handbrake", "tilt", "steerbuttons".
[[nodiscard]] std::optional<ShapeKind> shapeFromName(std::string_view name);
[[nodiscard]] const char* shapeNames();

struct ShapeRequest {
    ShapeKind kind = ShapeKind::Circle;
    int width = 0, height = 0;  // texture pixels, margin included
    float radius = 0;           // corner radius of "rounded", pixels
    float thickness = 0;        // stroke of rings, frames, check and cross, pixels (0: the shape's default)
    /// Requests that make the same picture compare equal (sizes rounded to a quarter pixel).
    [[nodiscard]] std::tuple<int, int, int, long, long> key() const;
};

/// Transparent pixels around every shape, so its edge can fade out inside the texture.
inline constexpr int kShapeMargin = 1;

/// RGBA8, white (or grey shades for the wheel's parts) with the shape's coverage as alpha.
[[nodiscard]] std::shared_ptr<Image2D> renderShape(const ShapeRequest& request);

}  // namespace cs

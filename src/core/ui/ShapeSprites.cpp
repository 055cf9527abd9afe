#include "core/ui/ShapeSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Overlay2D.h"

namespace cs {

namespace {

struct Named {
    const char* name;
    ShapeKind kind;
};
constexpr Named kShapes[] = {{"rounded", ShapeKind::Rounded}, {"circle", ShapeKind::Circle}, {"ring", ShapeKind::Ring},
                             {"triangle", ShapeKind::Triangle}, {"play", ShapeKind::Play},   {"arrow", ShapeKind::Arrow},
                             {"check", ShapeKind::Check},       {"cross", ShapeKind::Cross}, {"star", ShapeKind::Star},
                             {"pause", ShapeKind::Pause},       {"wheel", ShapeKind::Wheel},
                             {"pedal", ShapeKind::Pedal},       {"brakepedal", ShapeKind::BrakePedal},
                             {"handbrake", ShapeKind::HandBrake}, {"tilt", ShapeKind::Tilt},
                             {"steerbuttons", ShapeKind::SteerButtons}, {"camera", ShapeKind::Camera}};

// Signed distances in pixels, negative inside.
float sdCircle(Vec2 p, float r) { return p.magnitude() - r; }

float sdRoundedBox(Vec2 p, Vec2 half, float r) {
    const Vec2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = mathf::clamp01(Vec2::dot(pa, ba) / std::max(Vec2::dot(ba, ba), 1e-12f));
    return (pa - ba * h).magnitude() - r;
}

// Exact distance to a simple polygon (convex or not), sign by winding.
float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = Vec2::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * mathf::clamp01(Vec2::dot(w, e) / Vec2::dot(e, e));
        d = std::min(d, Vec2::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A circular arc of radius r about c, centred on the direction `mid` (radians) and spanning
// `half` radians to each side, stroked `halfWidth` to each side of the line.
float sdArc(Vec2 p, Vec2 c, float r, float mid, float half, float halfWidth) {
    const Vec2 q = p - c;
    // Turn q so the arc's middle lies along +x.
    const float cs = std::cos(-mid), sn = std::sin(-mid);
    const Vec2 u{q.x * cs - q.y * sn, q.x * sn + q.y * cs};
    if (std::fabs(std::atan2(u.y, u.x)) <= half) return std::fabs(u.magnitude() - r) - halfWidth;
    const Vec2 end{r * std::cos(half), r * std::sin(half) * (u.y < 0 ? -1.0f : 1.0f)};
    return (u - end).magnitude() - halfWidth;
}

Vec2 rotated(Vec2 p, float radians) {
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
}

// A plate with horizontal grooves cut through it (the grooves are transparent).
float sdRibbedPlate(Vec2 p, Vec2 half, float radius, int ribs, Vec2 ribHalf, float ribStep) {
    float grooves = 1e9f;
    for (int i = 0; i < ribs; ++i) {
        const float y = (static_cast<float>(i) - static_cast<float>(ribs - 1) * 0.5f) * ribStep;
        grooves = std::min(grooves, sdRoundedBox(p - Vec2{0, y}, ribHalf, ribHalf.y));
    }
    return std::max(sdRoundedBox(p, half, radius), -grooves);
}

float coverage(float d) { return mathf::clamp01(0.5f - d); }

// A layer: grey level and distance at a point.
struct Layer {
    float grey;
    std::function<float(Vec2)> sd;
};

// The badges: a dark disc filling the square with a lighter edge, and the glyph (drawn for a half
// side of 1) at `scale` of the half side.
std::vector<Layer> badge(float s, float scale, std::function<float(Vec2)> glyph) {
    const float k = s * scale;
    return {{0.08f, [=](Vec2 p) { return sdCircle(p, s); }},
            {0.3f, [=](Vec2 p) { return std::fabs(sdCircle(p, s - s * 0.035f)) - s * 0.035f; }},
            {1.0f, [=, g = std::move(glyph)](Vec2 p) { return g(p / k) * k; }}};
}

std::vector<Vec2> starPoints(float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({std::cos(a) * r, std::sin(a) * r - outer * 0.06f});  // centred by area, not by tips
    }
    // Polygon winding as built is counter-clockwise, as sdPolygon expects either way.
    return pts;
}

std::vector<Layer> layersFor(const ShapeRequest& q) {
    const float w = static_cast<float>(q.width - 2 * kShapeMargin);
    const float h = static_cast<float>(q.height - 2 * kShapeMargin);
    const float s = std::min(w, h) * 0.5f;  // half the side of the square icons are drawn in
    const float t = q.thickness;
    switch (q.kind) {
        case ShapeKind::Rounded: {
            const Vec2 half{w * 0.5f, h * 0.5f};
            const float r = std::clamp(q.radius, 0.0f, std::min(half.x, half.y));
            if (t > 0) return {{1, [=](Vec2 p) { return std::fabs(sdRoundedBox(p, half, r) + t * 0.5f) - t * 0.5f; }}};
            return {{1, [=](Vec2 p) { return sdRoundedBox(p, half, r); }}};
        }
        case ShapeKind::Circle:
            if (t > 0) return {{1, [=](Vec2 p) { return std::fabs(sdCircle(p, s) + t * 0.5f) - t * 0.5f; }}};
            return {{1, [=](Vec2 p) { return sdCircle(p, s); }}};
        case ShapeKind::Ring: {
            const float th = t > 0 ? t : s * 0.3f;
            return {{1, [=](Vec2 p) { return std::fabs(sdCircle(p, s - th * 0.5f)) - th * 0.5f; }}};
        }
        case ShapeKind::Triangle: {
            std::vector<Vec2> v{{0, s}, {-s * 0.96f, -s * 0.78f}, {s * 0.96f, -s * 0.78f}};
            return {{1, [v](Vec2 p) { return sdPolygon(p, v); }}};
        }
        case ShapeKind::Play: {
            std::vector<Vec2> v{{-s * 0.62f, s * 0.8f}, {-s * 0.62f, -s * 0.8f}, {s * 0.82f, 0}};
            return {{1, [v](Vec2 p) { return sdPolygon(p, v); }}};
        }
        case ShapeKind::Arrow: {
            const float shaft = s * 0.2f, head = s * 0.62f, neck = s * 0.05f;
            std::vector<Vec2> v{{-s, -shaft}, {neck, -shaft}, {neck, -head}, {s, 0}, {neck, head}, {neck, shaft}, {-s, shaft}};
            return {{1, [v](Vec2 p) { return sdPolygon(p, v); }}};
        }
        case ShapeKind::Check: {
            const float r = (t > 0 ? t : s * 0.34f) * 0.5f;
            const Vec2 a{-s * 0.62f, s * 0.02f}, b{-s * 0.2f, -s * 0.44f}, c{s * 0.64f, s * 0.5f};
            return {{1, [=](Vec2 p) { return std::min(sdSegment(p, a, b, r), sdSegment(p, b, c, r)); }}};
        }
        case ShapeKind::Cross: {
            const float r = (t > 0 ? t : s * 0.3f) * 0.5f;
            const float k = s - r;
            const float e = k * 0.8f;
            return {{1, [=](Vec2 p) {
                return std::min(sdSegment(p, {-e, -e}, {e, e}, r), sdSegment(p, {-e, e}, {e, -e}, r));
            }}};
        }
        case ShapeKind::Star: {
            std::vector<Vec2> v = starPoints(s, s * 0.48f);
            return {{1, [v](Vec2 p) { return sdPolygon(p, v) - 0.0f; }}};
        }
        case ShapeKind::Pause: {
            const Vec2 half{s * 0.2f, s * 0.72f};
            const float r = s * 0.08f;
            return {{1, [=](Vec2 p) {
                return std::min(sdRoundedBox(p - Vec2{-s * 0.34f, 0}, half, r), sdRoundedBox(p - Vec2{s * 0.34f, 0}, half, r));
            }}};
        }
        case ShapeKind::Wheel: {
            // A sports steering wheel seen from the driver: rim with a top marker, three spokes, hub.
            const float rim = t > 0 ? t : s * 0.17f;
            const float mid = s - rim * 0.5f;
            const float spoke = s * 0.1f;
            const float hub = s * 0.3f;
            std::vector<Layer> layers;
            layers.push_back({0.62f, [=](Vec2 p) {
                float d = sdSegment(p, {0, 0}, {-mid, s * 0.06f}, spoke);
                d = std::min(d, sdSegment(p, {0, 0}, {mid, s * 0.06f}, spoke));
                d = std::min(d, sdSegment(p, {0, 0}, {0, -mid}, spoke * 1.15f));
                return d;
            }});
            layers.push_back({0.85f, [=](Vec2 p) { return sdCircle(p, hub); }});
            layers.push_back({0.5f, [=](Vec2 p) { return sdCircle(p, hub * 0.55f); }});
            layers.push_back({0.78f, [=](Vec2 p) { return std::fabs(sdCircle(p, mid)) - rim * 0.5f; }});
            layers.push_back({1.0f, [=](Vec2 p) {
                // The marker band at twelve o'clock, clipped to the rim.
                const float band = sdRoundedBox(p - Vec2{0, mid}, {rim * 0.5f, rim * 0.62f}, rim * 0.12f);
                return std::max(band, std::fabs(sdCircle(p, mid)) - rim * 0.5f);
            }});
            return layers;
        }
        case ShapeKind::Pedal:
            // The accelerator: a tall plate with five grooves across.
            return {{1, [=](Vec2 p) { return sdRibbedPlate(p, {s * 0.46f, s * 0.96f}, s * 0.2f, 5, {s * 0.3f, s * 0.06f}, s * 0.32f); }}};
        case ShapeKind::BrakePedal:
            // The brake: wider and squatter than the accelerator, three grooves.
            return {{1, [=](Vec2 p) { return sdRibbedPlate(p, {s * 0.94f, s * 0.6f}, s * 0.24f, 3, {s * 0.68f, s * 0.07f}, s * 0.3f); }}};
        case ShapeKind::HandBrake: {
            // The parking-brake sign: a P in a circle between two brackets.
            const float stroke = s * 0.075f;
            return {{1, [=](Vec2 p) {
                float d = std::fabs(sdCircle(p, s * 0.6f)) - stroke;
                d = std::min(d, sdArc(p, {}, s * 0.88f, 0, 0.66f, stroke));
                d = std::min(d, sdArc(p, {}, s * 0.88f, std::numbers::pi_v<float>, 0.66f, stroke));
                const float x0 = -s * 0.16f, x1 = s * 0.03f, top = s * 0.32f, mid = -s * 0.02f;
                d = std::min(d, sdSegment(p, {x0, -top}, {x0, top}, stroke));
                d = std::min(d, sdSegment(p, {x0, top}, {x1, top}, stroke));
                d = std::min(d, sdSegment(p, {x0, mid}, {x1, mid}, stroke));
                d = std::min(d, sdArc(p, {x1, (top + mid) * 0.5f}, (top - mid) * 0.5f, 0, std::numbers::pi_v<float> / 2, stroke));
                return d;
            }}};
        }
        case ShapeKind::Tilt:
            // A phone held sideways and tipped to the right, with a rocking arrow above it.
            return badge(s, 0.66f, [](Vec2 p) {
                const Vec2 centre{0, -0.14f};
                const Vec2 tipped = rotated(p - centre, -0.35f);
                float d = std::fabs(sdRoundedBox(tipped, {0.74f, 0.4f}, 0.12f) + 0.06f) - 0.06f;
                d = std::min(d, sdRoundedBox(tipped - Vec2{0.56f, 0}, {0.035f, 0.12f}, 0.03f));  // the home button
                const float r = 1.08f, half = 0.46f, stroke = 0.06f, up = std::numbers::pi_v<float> / 2;
                d = std::min(d, sdArc(p, centre, r, up, half, stroke));
                for (float side : {-1.0f, 1.0f}) {
                    // Heads at both ends, pointing on along the arc.
                    const float a = up + side * half;
                    const Vec2 e = centre + Vec2{std::cos(a), std::sin(a)} * r;
                    const Vec2 along = Vec2{-std::sin(a), std::cos(a)} * side;
                    const Vec2 across{-along.y, along.x};
                    d = std::min(d, sdPolygon(p, {e + along * 0.3f, e + across * 0.23f, e - across * 0.23f}));
                }
                return d;
            });
        case ShapeKind::SteerButtons:
            // Left and right arrow heads, as the two steering buttons.
            return badge(s, 0.6f, [](Vec2 p) {
                const Vec2 m{std::fabs(p.x), p.y};
                return sdPolygon(m, {{0.95f, 0}, {0.16f, 0.62f}, {0.16f, -0.62f}});
            });
        case ShapeKind::Camera:
            // A camera body with a ringed lens and the viewfinder hump on top.
            return badge(s, 0.66f, [](Vec2 p) {
                const Vec2 lens{0, -0.08f};
                float d = sdRoundedBox(p - Vec2{0, -0.08f}, {0.92f, 0.56f}, 0.14f);
                d = std::min(d, sdRoundedBox(p - Vec2{-0.28f, 0.52f}, {0.3f, 0.14f}, 0.06f));
                const float r = (p - lens).magnitude();
                d = std::max(d, -(std::fabs(r - 0.33f) - 0.07f));  // the lens ring cut out of the body
                return d;
            });
    }
    return {};
}

}  // namespace

std::optional<ShapeKind> shapeFromName(std::string_view name) {
    for (const Named& n : kShapes)
        if (name == n.name) return n.kind;
    return std::nullopt;
}

const char* shapeNames() {
    return "rounded, circle, ring, triangle, play, arrow, check, cross, star, pause, wheel, pedal, brakepedal, handbrake, tilt, "
           "steerbuttons, camera";
}

std::tuple<int, int, int, long, long> ShapeRequest::key() const {
    return {static_cast<int>(kind), width, height, std::lround(radius * 4), std::lround(thickness * 4)};
}

std::shared_ptr<Image2D> renderShape(const ShapeRequest& q) {
    auto img = std::make_shared<Image2D>();
    img->width = std::max(q.width, 1);
    img->height = std::max(q.height, 1);
    img->rgba.assign(static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4, 0);
    const std::vector<Layer> layers = layersFor(q);
    const float cx = static_cast<float>(img->width) * 0.5f;
    const float cy = static_cast<float>(img->height) * 0.5f;
    for (int y = 0; y < img->height; ++y) {
        for (int x = 0; x < img->width; ++x) {
            // Pixel centres, y up from the middle; row 0 is the top of the picture.
            const Vec2 p{static_cast<float>(x) + 0.5f - cx, cy - (static_cast<float>(y) + 0.5f)};
            float alpha = 0, grey = 0;
            for (const Layer& l : layers) {
                const float a = coverage(l.sd(p));
                if (a <= 0) continue;
                // "Over" compositing with straight alpha.
                const float out = a + alpha * (1 - a);
                grey = (l.grey * a + grey * alpha * (1 - a)) / out;
                alpha = out;
            }
            std::uint8_t* px = &img->rgba[(static_cast<size_t>(y) * static_cast<size_t>(img->width) + static_cast<size_t>(x)) * 4];
            const auto g = static_cast<std::uint8_t>(std::lround(grey * 255));
            px[0] = px[1] = px[2] = alpha > 0 ? g : 255;  // white where clear, so filtering adds no dark fringe
            px[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return img;
}

}  // namespace cs

/*
 * Turns an Image's fields into triangles each frame. drawUi first settles on a picture (a file, a
 * generated shape, or none for a plain rect) together with quads in the element's own space, then
 * cuts those quads down for a partial fill, and last sends the coloured mesh through the frame's
 * toScreen map. The setters only change state: a named file is fetched at the next draw, with
 * texture_ and loadedFor_ remembering the result between frames.
 */
#include "core/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/scene/ComponentType.h"
#include "core/scene/SceneObject.h"
#include "core/ui/RectTransform.h"
#include "core/ui/ShapeSprites.h"
#include "core/ui/UiSystem.h"

namespace cs {

namespace {

// Only the name's side is lowered, so the extensions passed to `ends` must be lower case: "A.PNG"
// matches ".png".
bool isPictureFile(const std::string& s) {
    auto ends = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        if (s.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != ext[i]) return false;
        return true;
    };
    return ends(".png") || ends(".jpg") || ends(".jpeg");
}

// Texture sizes in pixels, rounded so that an element animating its size does not make a new
// picture every frame: exact up to 64 pixels, then in steps of about 3 %.
int bucketPixels(float px) {
    px = std::max(px, 1.0f);
    if (px <= 64) return static_cast<int>(std::lround(px));
    // A power of two that leaves 32 to 64 steps per doubling. For px = 101 the step is 2 and the
    // result 102; for px = 201 the step is 4 and the result 200.
    const float step = std::exp2(std::floor(std::log2(px)) - 5);
    return static_cast<int>(std::lround(std::round(px / step) * step));
}

// Upper limit for a shape picture's side, margins included.
constexpr int kMaxShapePixels = 2048;

}  // namespace

void Image::describe(Fields<Image>& f) {
    f.add("sprite", &Image::sprite);
    f.add("color", &Image::color);
    f.add("topTint", &Image::topTint);
    f.add("imageType", &Image::imageType);
    f.add("fillMethod", &Image::fillMethod);
    f.add("fillOrigin", &Image::fillOrigin);
    f.add("fillAmount", &Image::fillAmount);
    f.add("fillClockwise", &Image::fillClockwise);
    f.add("preserveAspect", &Image::preserveAspect);
    f.add("raycastTarget", &Image::raycastTarget);
    f.add("cornerRadius", &Image::cornerRadius);
    f.add("thickness", &Image::thickness);
}

void Image::OnCreate() {
    // A bad name is only logged. drawUi then finds neither shape nor texture and draws a plain
    // rect.
    if (!sprite.empty() && !shapeFromName(sprite) && !isPictureFile(sprite))
        Log::error("UI", object().path() + " [Image].sprite: \"" + sprite + "\" is neither a shape (" + shapeNames() +
                             ") nor a .png or .jpg file of the content folder");
}

void Image::setSprite(std::string nameOrPath) {
    sprite = std::move(nameOrPath);
    // Dropping both makes the next drawUi load again, even if the same name was set.
    texture_.reset();
    loadedFor_.clear();
}

void Image::setTexture(std::shared_ptr<const Image2D> texture) {
    // With a name left here, drawUi would see it differ from loadedFor_ and replace the texture
    // given in code.
    sprite.clear();
    loadedFor_.clear();
    texture_ = std::move(texture);
}

void Image::drawUi(const UiFrame& frame, UiDrawContext& ctx) {
    Color c = color * tint;
    c.a *= fade * ctx.alpha;
    const Vec2 mn = frame.rectMin, mx = frame.rectMax;
    const float w = mx.x - mn.x, h = mx.y - mn.y;
    const float ps = frame.toScreen.meanScale();  // pixels per unit
    // Also protects the divisions by ps, h and the shape side further down.
    if (c.a <= 0.002f || w <= 0 || h <= 0 || ps <= 0) return;
    if (imageType == ImageType::Filled && fillAmount <= 0) return;

    const bool radial = imageType == ImageType::Filled && fillMethod != FillMethod::Horizontal && fillMethod != FillMethod::Vertical &&
                        fillAmount < 1;
    std::shared_ptr<const Image2D> img;
    std::vector<UvQuad> quads;
    const std::optional<ShapeKind> shape = sprite.empty() ? std::nullopt : shapeFromName(sprite);
    const float m = static_cast<float>(kShapeMargin);

    // Comparing names also catches code that writes the public `sprite` field directly. The name
    // is recorded even when the result is null, so a name is not looked up again each frame.
    if (!shape && !sprite.empty() && loadedFor_ != sprite) {
        texture_ = isPictureFile(sprite) ? ctx.ui.texture(sprite) : nullptr;
        loadedFor_ = sprite;
    }
    if (texture_ && !shape) {
        img = texture_;
        Vec2 a = mn, b = mx;
        if (preserveAspect && img->width > 0 && img->height > 0) {
            const float aspect = static_cast<float>(img->width) / static_cast<float>(img->height);
            // The largest size of that aspect inside the rect: in 200 x 100, aspect 1 gives 100 x
            // 100 and aspect 4 gives 200 x 50.
            const float fitW = std::min(w, h * aspect), fitH = fitW / aspect;
            const Vec2 centre = (mn + mx) * 0.5f;
            a = centre - Vec2{fitW, fitH} * 0.5f;
            b = centre + Vec2{fitW, fitH} * 0.5f;
        }
        quads.push_back({a, b});
    } else if (shape == ShapeKind::Rounded) {
        const float r = std::clamp(cornerRadius, 0.0f, std::min(w, h) * 0.5f);
        ShapeRequest q{ShapeKind::Rounded, 0, 0, r * ps, std::max(thickness, 0.0f) * ps};
        // The picture has a margin of m pixels around the shape, so the quad grows by the same
        // amount in units and the shape's edge still falls on the rect's edge.
        const float mu = m / ps;
        const Vec2 a = mn - Vec2{mu, mu}, b = mx + Vec2{mu, mu};
        if (radial) {
            // The fan needs one linear mapping over the whole rect, so no slicing here.
            q.width = std::min(bucketPixels(w * ps) + 2 * kShapeMargin, kMaxShapePixels);
            q.height = std::min(bucketPixels(h * ps) + 2 * kShapeMargin, kMaxShapePixels);
            img = ctx.ui.shape(q);
            quads.push_back({a, b});
        } else {
            // The border must hold the whole corner or stroke, whichever is larger, plus the
            // margin. The two pixels left in the middle are what gets stretched, so the picture's
            // size does not follow the rect's.
            const int border = static_cast<int>(std::ceil(std::max(q.radius, q.thickness))) + kShapeMargin;
            const int side = std::min(2 * border + 2, kMaxShapePixels);
            q.width = q.height = side;
            img = ctx.ui.shape(q);
            // Capped at half the grown rect so that opposite borders cannot overlap. The texture
            // fraction below uses the capped value, which keeps the corners at one picture pixel
            // per screen pixel.
            const float borderUnits = std::min({static_cast<float>(border) / ps, (b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f});
            quads = slicedQuads(a, b, borderUnits, borderUnits * ps / static_cast<float>(side));
        }
    } else if (shape) {
        const float side = std::min(w, h);
        const int inner = std::min(bucketPixels(side * ps), kMaxShapePixels - 2 * kShapeMargin);
        ShapeRequest q{*shape, inner + 2 * kShapeMargin, inner + 2 * kShapeMargin, 0, std::max(thickness, 0.0f) * ps};
        img = ctx.ui.shape(q);
        // Scaled by the real picture size, not by ps, because rounding and the cap can make
        // `inner` differ from side * ps.
        const float mu = side * m / static_cast<float>(inner);
        const Vec2 centre = (mn + mx) * 0.5f;
        const float half = side * 0.5f + mu;
        quads.push_back({centre - Vec2{half, half}, centre + Vec2{half, half}});
    } else {
        quads.push_back({mn, mx});
    }

    // The shade spans the rect's height, so margins or a fitted picture do not shift it.
    UiMeshBuilder mesh(c, c * topTint, mn.y, mx.y);
    if (imageType == ImageType::Filled && fillAmount < 1) {
        // Fill is measured over the bounds of what is drawn. With bounds 200 wide and t = 0.25,
        // origin 1 keeps the right 50 and other values the left 50.
        Vec2 lo = quads.front().min, hi = quads.front().max;
        for (const UvQuad& q : quads) {
            lo = {std::min(lo.x, q.min.x), std::min(lo.y, q.min.y)};
            hi = {std::max(hi.x, q.max.x), std::max(hi.y, q.max.y)};
        }
        const float t = mathf::clamp01(fillAmount);
        if (fillMethod == FillMethod::Horizontal) {
            const float span = (hi.x - lo.x) * t;
            quads = fillOrigin == 1 ? clipQuads(quads, 0, hi.x - span, hi.x) : clipQuads(quads, 0, lo.x, lo.x + span);
        } else if (fillMethod == FillMethod::Vertical) {
            const float span = (hi.y - lo.y) * t;
            quads = fillOrigin == 1 ? clipQuads(quads, 1, hi.y - span, hi.y) : clipQuads(quads, 1, lo.y, lo.y + span);
        } else {
            // The fan maps a single quad, which is why a radial "rounded" is not sliced. Clearing
            // the quads keeps the loop below from drawing the full picture as well.
            mesh.addFan(radialFillFan(fillMethod, fillOrigin, t, fillClockwise), quads.front());
            quads.clear();
        }
    }
    for (const UvQuad& q : quads) mesh.addQuad(q);
    emitTriangles(ctx.overlay, frame.toScreen, img, mesh.vertices());
}

}  // namespace cs

#pragma once
// An interface image: a plain colour rect, a generated shape ("rounded", "circle", "wheel", ... see
// ShapeSprites.h) or a picture file of the content folder ("textures/ui/tilt.png"), tinted by
// `color`, optionally shaded towards the top, and optionally filled (horizontal, vertical or radial).
//
// "rounded" is drawn nine-sliced, so its corners keep their radius at any size; the other shapes
// keep their aspect and sit centred in the rect. The element turns with its Transform's z rotation
// (the on-screen steering wheel).

#include <memory>
#include <string>

#include "core/scene/Component.h"
#include "core/ui/Graphic.h"
#include "core/ui/UiGeometry.h"

namespace cs {

struct Image2D;

enum class ImageType { Simple = 0, Filled = 1 };

class Image : public Component, public Graphic {
public:
    void OnCreate() override;
    static void describe(Fields<Image>& f);

    void drawUi(const UiFrame& frame, UiDrawContext& ctx) override;
    [[nodiscard]] bool isRaycastTarget() const override { return raycastTarget; }

    /// A shape name, a picture file of the content folder, or "" for a plain rect.
    void setSprite(std::string nameOrPath);
    /// A picture made in code; replaces the named sprite.
    void setTexture(std::shared_ptr<const Image2D> texture);
    [[nodiscard]] const std::shared_ptr<const Image2D>& texture() const { return texture_; }
    void setColor(const Color& c) { color = c; }
    [[nodiscard]] const Color& getColor() const { return color; }
    /// Keeps the colour, changes its alpha.
    void setAlpha(float a) { color.a = a; }
    void setFillAmount(float amount) { fillAmount = mathf::clamp01(amount); }

    std::string sprite;
    Color color = Color::white();
    /// Multiplies `color` at the top edge: a vertical shade ((1,1,1,1) for none).
    Color topTint = Color::white();
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene files
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1
    bool fillClockwise = true;
    /// Picture files: fit inside the rect keeping the picture's aspect.
    bool preserveAspect = false;
    bool raycastTarget = true;
    float cornerRadius = 24;  // "rounded": canvas units, at most half the shorter side
    float thickness = 0;      // canvas units: "rounded"/"circle" become frames; ring, check, cross stroke (0: default)

private:
    std::shared_ptr<const Image2D> texture_;
    std::string loadedFor_;  // the sprite name texture_ was loaded for; empty for a texture set in code
};

}  // namespace cs

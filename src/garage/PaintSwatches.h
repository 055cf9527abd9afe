#pragma once
// Ready colours, finishes and the player's recent colours beside the paint sliders. A swatch sets
// the sliders and paints the chosen part at once, as moving them would; a finish sets the body's
// gloss (metallic or matte). The last eight colours the player put on the car are kept in the
// preference store ("RecentColours") and offered again, newest first.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class Button;
class Slider;

/// The recent colours as stored: "RRGGBB" hex per colour, newest first, comma separated.
namespace recentcolours {
inline constexpr size_t kKept = 8;
/// The colours of a stored value; `damaged` says whether anything in it was not a colour (what
/// could be read is kept, up to kKept).
[[nodiscard]] std::vector<Color> parse(const std::string& stored, bool& damaged);
[[nodiscard]] std::string format(const std::vector<Color>& colours);
/// `c` first, an equal colour (to the stored precision) taken from further down, at most kKept.
void push(std::vector<Color>& colours, const Color& c);
}  // namespace recentcolours

class PaintSwatches : public Component {
public:
    static void describe(Fields<PaintSwatches>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    /// Puts `c` on the chosen part through the sliders.
    void apply(const Color& c);
    /// Sets the body's gloss (the gloss slider) and repaints.
    void applyFinish(float gloss);

    // Authored.
    std::vector<Ref<Button>> swatches;  // ready colours: each swatch's Image colour is its paint
    std::vector<Ref<Button>> recent;    // slots for the recent colours, newest first
    Ref<Button> metallicButton, matteButton;
    Ref<SceneObject> finishRow;         // shown while the gloss slider is
    float metallicGloss = 0.95f, matteGloss = 0.12f;

private:
    void remember(const Color& c);
    void rememberMixed();
    void showRecent();
    [[nodiscard]] Color sliderColour() const;

    std::vector<Color> recent_;
    bool mixed_ = false;  // the colour sliders moved since the last colour was remembered
    Color mixedColour_;   // what they were moved to
    bool applying_ = false;
};

}  // namespace cs

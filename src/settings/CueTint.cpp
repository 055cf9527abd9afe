/*
 * Recolours the text or image on its own object from a named cue when it is created, when it is
 * enabled and whenever the palette changes.
 */
#include "settings/CueTint.h"

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "settings/Palette.h"

namespace cs {

void CueTint::describe(Fields<CueTint>& f) {
    f.add("cue", &CueTint::cue);
    f.add("role", &CueTint::role);
}

void CueTint::OnCreate() {
    // A bad cue or role is only logged; the component still subscribes, and apply() does nothing
    // for an unknown cue.
    if (!cueNamed(cue))
        Log::error("Settings", object().path() + " [CueTint].cue: \"" + cue +
                                   "\" is not a cue (Ahead, Behind, Locked, Open, Warning, Brake)");
    if (role != "text" && role != "fill" && role != "ink")
        Log::error("Settings", object().path() + " [CueTint].role: \"" + role + "\" is not text, fill or ink");
    Palette::onPaletteChanged.subscribe(this, &CueTint::apply);
    subscribed_ = true;
    apply();
}

void CueTint::OnEnable() { apply(); }

void CueTint::OnDestroy() {
    if (subscribed_) Palette::onPaletteChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

void CueTint::apply() {
    const std::optional<Cue> c = cueNamed(cue);
    if (!c) return;
    Text* text = getComponent<Text>();
    Image* image = getComponent<Image>();
    if (role == "fill") {
        // Only the hue comes from the palette; the present alpha is kept, so a faded element stays
        // faded.
        if (image) image->setColor(cueFill(*c).withAlpha(image->getColor().a));
    } else if (role == "ink") {
        if (text) text->setColor(inkOn(cueFill(*c)).withAlpha(text->getColor().a));
    } else if (text) {
        // Reached for any role other than fill or ink, and text wins over an image on the same
        // object.
        text->setColor(cueColor(*c).withAlpha(text->getColor().a));
    } else if (image) {
        image->setColor(cueColor(*c).withAlpha(image->getColor().a));
    }
}

}  // namespace cs

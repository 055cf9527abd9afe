/*
 * Connects the colour and finish buttons to the showroom's paint sliders and keeps a short stored
 * list of recent colours. Taps pass through apply or applyFinish, which move the sliders silently
 * and then have the showroom repaint. Colours mixed by hand are only noted while the sliders move,
 * and join the list when the player goes on to something else. The list is read from the store on
 * enabling and written back on each change, with the text form handled by the recentcolours
 * functions.
 */
#include "garage/PaintSwatches.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Slider.h"
#include "core/ui/Toggle.h"
#include "flow/PrefKeys.h"
#include "garage/VehicleSelectController.h"

namespace cs {

namespace recentcolours {

namespace {

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5, which becomes 128, or 80 in hex.
int byte(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Returns -1 for anything that is not a hex digit, which parse uses to reject the item.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Bad items are skipped and reading goes on: "FF8000,XYZ" yields one colour, (1, 0.502, 0), and
// sets damaged. An empty string yields no colours and is not damaged.
std::vector<Color> parse(const std::string& stored, bool& damaged) {
    damaged = false;
    std::vector<Color> out;
    size_t at = 0;
    // The position may equal the length, so a trailing comma is seen as one more, empty item and
    // reported as damage.
    while (at <= stored.size() && !stored.empty()) {
        const size_t comma = stored.find(',', at);
        const std::string item = stored.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        int v[6] = {};
        bool ok = item.size() == 6;
        // The length test comes first in ok, so an item of another length is never indexed.
        for (int i = 0; ok && i < 6; ++i) ok = (v[i] = hexDigit(item[static_cast<size_t>(i)])) >= 0;
        if (!ok) damaged = true;
        else if (out.size() < kKept) out.push_back({(v[0] * 16 + v[1]) / 255.0f, (v[2] * 16 + v[3]) / 255.0f, (v[4] * 16 + v[5]) / 255.0f, 1});
        else damaged = true;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

// Alpha is not stored. {1, 0.5, 0} becomes "FF8000"; the six digits and the terminator fit the
// buffer because byte never exceeds 255.
std::string format(const std::vector<Color>& colours) {
    std::string s;
    for (size_t i = 0; i < colours.size() && i < kKept; ++i) {
        char item[8];
        std::snprintf(item, sizeof item, "%02X%02X%02X", byte(colours[i].r), byte(colours[i].g), byte(colours[i].b));
        if (!s.empty()) s += ',';
        s += item;
    }
    return s;
}

void push(std::vector<Color>& colours, const Color& c) {
    // Compares the rounded bytes, since a colour read back from the store differs slightly from
    // the float that was saved: 0.5 returns as 0.50196, and both round to 128.
    const auto same = [&](const Color& o) { return byte(o.r) == byte(c.r) && byte(o.g) == byte(c.g) && byte(o.b) == byte(c.b); };
    colours.erase(std::remove_if(colours.begin(), colours.end(), same), colours.end());
    colours.insert(colours.begin(), Color{c.r, c.g, c.b, 1});
    if (colours.size() > kKept) colours.resize(kKept);
}

}  // namespace recentcolours

void PaintSwatches::describe(Fields<PaintSwatches>& f) {
    f.add("swatches", &PaintSwatches::swatches);
    f.add("recent", &PaintSwatches::recent);
    f.add("metallicButton", &PaintSwatches::metallicButton);
    f.add("matteButton", &PaintSwatches::matteButton);
    f.add("finishRow", &PaintSwatches::finishRow);
    f.add("metallicGloss", &PaintSwatches::metallicGloss);
    f.add("matteGloss", &PaintSwatches::matteGloss);
}

void PaintSwatches::OnCreate() {
    for (const Ref<Button>& b : swatches) {
        if (!b) continue;
        Button* button = b.get();
        // The colour is taken from the Image at the moment of the tap, so it matches what the
        // swatch then shows.
        b->onClick.addListener(*this, [this, button] {
            if (const Image* img = button->getComponent<Image>()) apply(img->getColor());
        });
    }
    for (size_t i = 0; i < recent.size(); ++i) {
        if (!recent[i]) continue;
        // Captures the slot index rather than a colour, because the list changes after this
        // listener is added. The bound check ignores a slot that has no colour.
        recent[i]->onClick.addListener(*this, [this, i] {
            if (i < recent_.size()) apply(recent_[i]);
        });
    }
    if (metallicButton) metallicButton->onClick.addListener(*this, [this] { applyFinish(metallicGloss); });
    if (matteButton) matteButton->onClick.addListener(*this, [this] { applyFinish(matteGloss); });

    // A colour mixed on the sliders counts as used once the player moves on: to another part, a
    // swatch, or out of the window.
    if (VehicleSelectController* vs = VehicleSelectController::ins) {
        // These listeners are added only here, so the showroom controller must already exist when
        // this component is created.
        for (const Ref<Slider>* s : {&vs->redSlider, &vs->greenSlider, &vs->blueSlider})
            if (*s) (*s)->onValueChanged.addListener(*this, [this](float) {
                    // Ignores changes raised while apply is running, which would otherwise count
                    // as mixing by hand.
                    if (applying_) return;
                    mixed_ = true;
                    // A copy is kept so that remembering it later does not depend on where the
                    // sliders stand by then.
                    mixedColour_ = sliderColour();
                });
        for (const Ref<Toggle>* t : {&vs->primaryPaintToggle, &vs->secondaryPaintToggle, &vs->rimsPaintToggle,
                                     &vs->calipersPaintToggle, &vs->windowsPaintToggle})
            if (*t) (*t)->onValueChanged.addListener(*this, [this](bool on) {
                    if (!on) rememberMixed();  // the part being left
                });
    }
}

// Reloads the list and drops any pending mix, so a colour counts as mixed only if the sliders move
// after this point.
void PaintSwatches::OnEnable() {
    bool damaged = false;
    const std::string stored = Prefs::getString(prefkeys::kRecentColours, "");
    recent_ = recentcolours::parse(stored, damaged);
    if (damaged)
        Log::warning("Paint", std::string(prefkeys::kRecentColours) + " holds \"" + stored.substr(0, 80) +
                                  "\", not only colours; the colours in it are kept");
    mixed_ = false;
    showRecent();
}

// A pending mix has to be stored here, because the next OnEnable clears it.
void PaintSwatches::OnDisable() { rememberMixed(); }

void PaintSwatches::OnFrame() {
    // The finishes are the body's: they show with the gloss slider.
    const VehicleSelectController* vs = VehicleSelectController::ins;
    if (finishRow && vs && vs->glossSlider) {
        const bool shown = vs->glossSlider->object().activeSelf();
        // Switches the row only when its state differs, not on each frame.
        if (finishRow->activeSelf() != shown) finishRow->setActive(shown);
    }
}

Color PaintSwatches::sliderColour() const {
    const VehicleSelectController* vs = VehicleSelectController::ins;
    if (!vs || !vs->redSlider || !vs->greenSlider || !vs->blueSlider) return Color::white();
    return {vs->redSlider->getValue(), vs->greenSlider->getValue(), vs->blueSlider->getValue(), 1};
}

// Does nothing unless the showroom and its three colour sliders are present.
void PaintSwatches::apply(const Color& c) {
    VehicleSelectController* vs = VehicleSelectController::ins;
    if (!vs || !vs->redSlider || !vs->greenSlider || !vs->blueSlider) return;
    rememberMixed();
    applying_ = true;
    vs->redSlider->setValueWithoutNotify(c.r);
    vs->greenSlider->setValueWithoutNotify(c.g);
    vs->blueSlider->setValueWithoutNotify(c.b);
    // The sliders were set without notifying, so the repaint is asked for once here, after the
    // three channels are in place, rather than with a half-changed colour.
    vs->setColor();
    applying_ = false;
    remember(c);
}

// Changes gloss only and leaves the recent colours alone.
void PaintSwatches::applyFinish(float gloss) {
    VehicleSelectController* vs = VehicleSelectController::ins;
    if (!vs || !vs->glossSlider) return;
    vs->glossSlider->setValueWithoutNotify(gloss);
    vs->setColor();
}

void PaintSwatches::rememberMixed() {
    if (!mixed_) return;
    // Cleared so that a second trigger, such as a toggle followed by closing the window, does not
    // record the same mix again.
    mixed_ = false;
    remember(mixedColour_);
}

void PaintSwatches::remember(const Color& c) {
    recentcolours::push(recent_, c);
    Prefs::setString(prefkeys::kRecentColours, recentcolours::format(recent_));
    showRecent();
}

// With three colours, slots 0 to 2 are tinted and shown and the rest are hidden. Colours beyond
// the number of slots stay in the list unseen.
void PaintSwatches::showRecent() {
    for (size_t i = 0; i < recent.size(); ++i) {
        if (!recent[i]) continue;
        const bool used = i < recent_.size();
        SceneObject& slot = recent[i]->object();
        if (slot.activeSelf() != used) slot.setActive(used);
        if (used)
            if (Image* img = slot.getComponent<Image>()) img->setColor(recent_[i]);
    }
}

}  // namespace cs

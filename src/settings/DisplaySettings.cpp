/*
 * Keeps three display values (frame-rate cap, render scale, automatic quality) in step between the
 * preference store, the renderer and the buttons. At scene start the stored values are coerced,
 * applied and shown. After that each press copies the applied values, replaces one field and goes
 * through changed(), which applies, stores, redraws and clicks in that order. The applied values
 * are one static shared by every instance, so the static functions work with no page in the scene.
 */
#include "settings/DisplaySettings.h"

#include <cstdlib>
#include <string>

#include "audio/SoundManager.h"
#include "core/foundation/Log.h"
#include "core/platform/FramePacer.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/QualitySettings.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"

namespace cs {

namespace {

// The tabs' colours: white text reads on both at 4.5:1 or better.
const Color kButtonColor{0.29f, 0.345f, 0.463f, 1.0f};
const Color kChosenColor{0.082f, 0.396f, 0.753f, 1.0f};

// Built with the defaults on first use, so current() can be called before anything has been
// applied: it then gives 60, 100 and 1.
DisplaySettings::Values& applied() {
    static DisplaySettings::Values v;
    return v;
}

// Takes the step closest to `percent`; 60 gives 67, which is 7 away where 50 is 10. The steps rise
// and the comparison is strict, so a tie goes to the smaller one: 80 gives 75, not 85.
int nearestScaleStep(int percent) {
    int best = DisplaySettings::kRenderScaleSteps.back();
    for (int step : DisplaySettings::kRenderScaleSteps)
        if (std::abs(step - percent) < std::abs(best - percent)) best = step;
    return best;
}

// An empty button is skipped, which lets updateUI() pass every slot of its arrays even when the
// page lacks some controls.
void mark(const Ref<Button>& button, bool chosen) {
    if (!button) return;
    if (auto* img = button->getComponent<Image>()) img->setColor(chosen ? kChosenColor : kButtonColor);
    if (SceneObject* line = button->object().find("Underline")) line->setActive(chosen);
}

void store(const DisplaySettings::Values& v) {
    Prefs::setInt(prefkeys::kFrameRateCap, v.frameRateCap);
    Prefs::setInt(prefkeys::kRenderScale, v.renderScale);
    Prefs::setInt(prefkeys::kAutoQuality, v.autoQuality);
    Prefs::save();
}

}  // namespace

void DisplaySettings::describe(Fields<DisplaySettings>& f) { f.add("page", &DisplaySettings::page); }

DisplaySettings::Values DisplaySettings::stored() {
    Values v;
    // 0 is a real choice here (the display's rate), so it must be let through; any other unknown
    // number, such as 45, becomes 60.
    const int cap = Prefs::getInt(prefkeys::kFrameRateCap, 60);
    v.frameRateCap = (cap == 30 || cap == 0) ? cap : 60;
    v.renderScale = nearestScaleStep(Prefs::getInt(prefkeys::kRenderScale, 100));
    v.autoQuality = Prefs::getInt(prefkeys::kAutoQuality, 1) == 0 ? 0 : 1;
    return v;
}

void DisplaySettings::apply(const Values& v) {
    applied() = v;
    QualitySettings::setRenderScale(static_cast<float>(v.renderScale) / 100.0f);
    FrameRateRequest::set(v.frameRateCap == 30 ? FrameRateCap::Fps30
                          : v.frameRateCap == 0 ? FrameRateCap::Unlimited
                                                : FrameRateCap::Fps60);
}

const DisplaySettings::Values& DisplaySettings::current() { return applied(); }

void DisplaySettings::OnCreate() {
    // Set before the page is checked, so stepRenderScaleDown() finds this component even when it
    // has no page.
    ins = this;
    SceneObject* p = page.get();
    if (!p) {
        Log::warning("Settings", object().path() + " [DisplaySettings].page: not set; the display page does nothing");
        return;
    }
    std::string missing;
    // Looks a button up and notes its path when it is absent, so that one warning names them all.
    // The empty Ref it then returns is tested before each listener is added.
    auto find = [&](const std::string& path) {
        SceneObject* o = p->find(path);
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) missing += (missing.empty() ? "" : ", ") + path;
        return Ref<Button>(b);
    };
    // Must stay in the order of kFrameRateCaps, since the same index picks the name and the rate:
    // the third, CapDisplay, goes with 0.
    const char* capNames[] = {"FrameRate/Cap30", "FrameRate/Cap60", "FrameRate/CapDisplay"};
    for (size_t i = 0; i < capButtons.size(); ++i) {
        capButtons[i] = find(capNames[i]);
        const int hz = kFrameRateCaps[i];
        if (capButtons[i]) capButtons[i]->onClick.addListener(*this, [this, hz] { setFrameRateCap(hz); });
    }
    for (size_t i = 0; i < scaleButtons.size(); ++i) {
        const int percent = kRenderScaleSteps[i];
        scaleButtons[i] = find("RenderScale/Scale" + std::to_string(percent));
        if (scaleButtons[i]) scaleButtons[i]->onClick.addListener(*this, [this, percent] { setRenderScale(percent); });
    }
    autoButton = find("AutoQuality/AutoButton");
    // The applied value is read at the moment of the press, so the button also flips correctly
    // after a reset.
    if (autoButton) autoButton->onClick.addListener(*this, [this] { setAutoQuality(current().autoQuality == 0); });
    resetButton = find("ResetButton");
    if (resetButton) resetButton->onClick.addListener(*this, [this] { reset(); });
    if (!missing.empty()) Log::warning("Settings", p->path() + ": the display page lacks " + missing + "; those controls do nothing");
}

// Coerced values are applied but not written back; the store keeps what it had until the next
// change.
void DisplaySettings::OnStart() {
    apply(stored());
    updateUI();
}

void DisplaySettings::OnDestroy() {
    // A newer component may already have taken `ins`; only the one still registered clears it.
    if (ins == this) ins = nullptr;
}

void DisplaySettings::changed(const Values& v) {
    // Has to come before updateUI(), which draws from current() and would otherwise mark the
    // previous choice.
    apply(v);
    store(v);
    updateUI();
    playClick();
}

void DisplaySettings::setFrameRateCap(int hz) {
    Values v = current();
    v.frameRateCap = (hz == 30 || hz == 0) ? hz : 60;
    changed(v);
}

void DisplaySettings::setRenderScale(int percent) {
    Values v = current();
    v.renderScale = nearestScaleStep(percent);
    changed(v);
}

void DisplaySettings::setAutoQuality(bool on) {
    Values v = current();
    v.autoQuality = on ? 1 : 0;
    changed(v);
}

// The steps rise, so the last one below the present scale is the next smaller: 85 passes 50 and 67
// and ends on 75. At 50 none is below, `next` stays 0 and nothing is applied or stored. Unlike
// changed(), it plays no click.
bool DisplaySettings::stepRenderScaleDown() {
    Values v = current();
    int next = 0;
    for (int step : kRenderScaleSteps)
        if (step < v.renderScale) next = step;
    if (next == 0) return false;
    v.renderScale = next;
    apply(v);
    store(v);
    if (ins) ins->updateUI();
    return true;
}

void DisplaySettings::reset() { changed(Values{}); }

void DisplaySettings::updateUI() {
    const Values& v = current();
    for (size_t i = 0; i < capButtons.size(); ++i) mark(capButtons[i], kFrameRateCaps[i] == v.frameRateCap);
    for (size_t i = 0; i < scaleButtons.size(); ++i) mark(scaleButtons[i], kRenderScaleSteps[i] == v.renderScale);
    if (autoButton) {
        mark(autoButton, v.autoQuality == 1);
        if (SceneObject* t = autoButton->object().find("Text"))
            if (auto* text = t->getComponent<Text>()) text->setText(v.autoQuality == 1 ? "ON" : "OFF");
    }
    // The display's own rate, where the system says it.
    if (capButtons[2])
        if (SceneObject* t = capButtons[2]->object().find("Text"))
            if (auto* text = t->getComponent<Text>()) {
                // A rate of 0 or less counts as unknown and leaves the label without a number.
                const int hz = FrameRateRequest::displayRefreshHz();
                text->setText(hz > 0 ? "SCREEN (" + std::to_string(hz) + ")" : "SCREEN");
            }
}

void DisplaySettings::playClick() const {
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
}

}  // namespace cs

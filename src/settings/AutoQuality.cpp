#include "settings/AutoQuality.h"

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/platform/FramePacer.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "settings/DisplaySettings.h"
#include "settings/SettingsManager.h"

namespace cs {

namespace {

std::vector<std::string>& steps() {
    static std::vector<std::string> s;
    return s;
}

RectTransform& rect(SceneObject& o, Vec2 anchor, Vec2 pos, Vec2 size) {
    RectTransform& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

double budgetMs() { return 1000.0 / FrameRateRequest::targetHz(FrameRateRequest::get()); }

}  // namespace

const std::vector<std::string>& AutoQuality::stepsTaken() { return steps(); }

void AutoQuality::OnCreate() { buildNotice(); }

void AutoQuality::OnStart() { watch_.setBudgetMs(budgetMs()); }

void AutoQuality::buildNotice() {
    // Above the game's canvases, below the ads; under the timer, between the place panel on the left
    // and the money on the right (the 2340-unit reference fits every screen shape).
    SceneObject& root = scene().createObject("FrameRateNotice", &object());
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = 900;
    canvas.screenMatchMode = ScreenMatchMode::Expand;
    SceneObject& card = scene().createObject("Card", &root);
    rect(card, {0.5f, 1.0f}, {0, -190}, {1360, 96});
    Image& bg = card.addComponent<Image>();
    bg.color = {0.03f, 0.05f, 0.10f, 0.9f};
    bg.sprite = "rounded";
    bg.cornerRadius = 48;
    bg.raycastTarget = false;
    SceneObject& label = scene().createObject("Text", &card);
    RectTransform& r = label.addComponent<RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {-40, 0};
    Text& t = label.addComponent<Text>();
    t.fontSize = 40;
    t.font = "DejaVuSans-Bold";
    t.color = Color::white();
    t.raycastTarget = false;
    noticeText = t;
    notice = card;
    card.setActive(false);
}

bool AutoQuality::noticeShown() const { return notice && notice->activeSelf(); }

std::string AutoQuality::noticeMessage() const { return noticeText ? noticeText->getText() : std::string(); }

void AutoQuality::showNotice(const std::string& message) {
    if (noticeText) noticeText->setText(message);
    if (notice) notice->setActive(true);
    noticeLeft_ = kNoticeSeconds;
}

void AutoQuality::OnFrame() {
    const float dt = Time::unscaledDeltaTime();
    if (noticeLeft_ > 0) {
        noticeLeft_ -= dt;
        if (noticeLeft_ <= 0 && notice) notice->setActive(false);
    }
    // Paused (the pause or settings window, a level's end card) the frames say nothing of the
    // race's; the resume's first frames are a hitch, so the watch warms up again.
    // Frames nobody sees (a headless race, a test) come at whatever pace the run steps them: they
    // say nothing of what a player would see.
    if (exhausted_ || DisplaySettings::current().autoQuality == 0 || Time::timeScale() <= 0.0f || !scene().presented()) {
        watch_.restart();
        return;
    }
    watch_.setBudgetMs(budgetMs());
    if (!watch_.addFrame(dt * 1000.0)) return;
    if (!stepDown()) exhausted_ = true;
}

bool AutoQuality::stepDown() {
    SettingsManager* settings = SettingsManager::ins;
    std::string step;
    std::string message;
    if (settings && settings->quality > 1) {
        const int from = settings->quality;
        // Applied live, so it needs none of the restart a quality chosen in the window brings.
        const bool chosenInWindow = settings->isQualityChanged();
        settings->setQuality(from - 1);
        if (!chosenInWindow) settings->forgetQualityChange();
        Prefs::setInt(prefkeys::kQuality, settings->quality);
        Prefs::save();
        step = "quality " + std::to_string(from) + " -> " + std::to_string(settings->quality);
        message = "QUALITY LOWERED FOR A STEADY FRAME RATE";
    } else {
        const int from = DisplaySettings::current().renderScale;
        if (!DisplaySettings::stepRenderScaleDown()) return false;
        step = "render scale " + std::to_string(from) + " -> " + std::to_string(DisplaySettings::current().renderScale) + " %";
        message = "RESOLUTION LOWERED FOR A STEADY FRAME RATE";
    }
    steps().push_back(step);
    Log::info("Settings", "frames stayed over " + format::fixed(budgetMs(), 1) + " ms: " + step);
    showNotice(message);
    return true;
}

}  // namespace cs

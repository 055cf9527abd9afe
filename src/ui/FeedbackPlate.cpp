/*
 * Lays the plate over the middle of the message's box every late frame, sized to the text plus
 * padding, and hides it when the text is empty or the message is disabled.
 */
#include "ui/FeedbackPlate.h"

#include <algorithm>

#include "core/scene/SceneObject.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"

namespace cs {

void FeedbackPlate::describe(Fields<FeedbackPlate>& f) {
    f.add("plate", &FeedbackPlate::plate);
    f.add("padding", &FeedbackPlate::padding);
}

void FeedbackPlate::OnEnable() { fit(); }

void FeedbackPlate::OnLateFrame() { fit(); }

void FeedbackPlate::OnDisable() {
    if (SceneObject* p = plate.get()) p->setActive(false);
}

void FeedbackPlate::fit() {
    SceneObject* p = plate.get();
    Text* text = getComponent<Text>();
    if (!p || !text) return;
    const bool show = !text->getText().empty();
    if (p->activeSelf() != show) p->setActive(show);
    if (!show) return;
    RectTransform* mine = getComponent<RectTransform>();
    RectTransform* rt = p->getComponent<RectTransform>();
    Image* image = p->getComponent<Image>();
    if (!mine || !rt || !image) return;
    // Read once, with -1 meaning not yet: reading it again would take in the faded value and fade
    // the plate further each frame.
    if (plateAlpha_ < 0) plateAlpha_ = image->getColor().a;
    const Vec2 box = mine->rectSize();
    // The plate never outgrows the message's box: text 400 wide gives 496, or the box width if
    // that is less.
    const float w = std::min(text->preferredWidth() + 2 * padding.x, box.x);
    const float h = std::min(text->preferredHeight() + 2 * padding.y, box.y);
    rt->anchorMin = mine->anchorMin;
    rt->anchorMax = mine->anchorMax;
    rt->pivot = {0.5f, 0.5f};
    // Moves from the message's pivot to its box's middle: pivot x 0 in a 600 wide box adds 300.
    rt->anchoredPosition = mine->anchoredPosition + Vec2{box.x * (0.5f - mine->pivot.x), box.y * (0.5f - mine->pivot.y)};
    rt->sizeDelta = {w, h};
    // Fades with the message's pulse: a plate alone on the screen would say nothing.
    image->setColor(image->getColor().withAlpha(plateAlpha_ * std::clamp(text->getColor().a, 0.0f, 1.0f)));
}

}  // namespace cs

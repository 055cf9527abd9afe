#include "garage/ShowroomFraming.h"

#include <algorithm>

#include "core/input/Input.h"
#include "core/scene/SceneObject.h"
#include "core/ui/RectTransform.h"
#include "garage/RotateCamera.h"

namespace cs {

namespace {
constexpr float kShare = 0.4f;  // of the width the window takes
}  // namespace

void ShowroomFraming::describe(Fields<ShowroomFraming>& f) { f.add("showroomCamera", &ShowroomFraming::showroomCamera); }

float ShowroomFraming::shiftFor(float left, float width) {
    if (!(width > 0)) return 0;
    // Not quite all the way to the free part's centre: a long car on a narrow screen is wider than
    // that part, and its nose at the screen's edge reads worse than its tail by the window.
    return std::clamp(kShare * (1.0f - left / width), 0.0f, 0.5f);
}

void ShowroomFraming::OnEnable() { frame(); }

void ShowroomFraming::OnDisable() {
    if (showroomCamera) showroomCamera->setViewShift(0);
}

// The screen may turn or change size while the window shows.
void ShowroomFraming::OnLateFrame() { frame(); }

void ShowroomFraming::frame() {
    if (!showroomCamera) return;
    const std::optional<UiFrame> f = uiFrameOf(object());
    if (!f) return;
    const float left = std::min(f->toScreen.apply(f->rectMin).x, f->toScreen.apply(f->rectMax).x);
    showroomCamera->setViewShift(shiftFor(left, Input::screenSize().x));
}

}  // namespace cs

/*
 * Works out where an interface element sits in the window, and tests points against it. A
 * placement is computed on request by climbing to the outermost canvas and then applying one
 * parent-to-child step per level back down. The size, position and hit queries all go through that
 * walk, so they reflect the current anchors and transforms, at a cost that grows with depth.
 */
#include "core/ui/RectTransform.h"

#include <algorithm>

#include "core/scene/SceneObject.h"
#include "core/ui/Canvas.h"
#include "core/ui/UiCast.h"

namespace cs {

bool UiFrame::toLocal(Vec2 screen, Vec2& local) const {
    Affine2 inv;
    // A map with no inverse, such as one with zero scale, leaves `local` untouched, so callers
    // must check the result.
    if (!toScreen.inverse(inv)) return false;
    local = inv.apply(screen);
    return true;
}

bool UiFrame::contains(Vec2 screen) const {
    Vec2 p;
    if (!toLocal(screen, p)) return false;
    // Testing in own space makes rotated elements work with a plain range check. Edges count as
    // inside, so a point on a shared edge belongs to both neighbours.
    return p.x >= rectMin.x && p.x <= rectMax.x && p.y >= rectMin.y && p.y <= rectMax.y;
}

std::array<Vec2, 4> UiFrame::screenCorners() const {
    return {toScreen.apply(rectMin), toScreen.apply({rectMin.x, rectMax.y}), toScreen.apply(rectMax),
            toScreen.apply({rectMax.x, rectMin.y})};
}

void RectTransform::describe(Fields<RectTransform>& f) {
    f.add("anchorMin", &RectTransform::anchorMin);
    f.add("anchorMax", &RectTransform::anchorMax);
    f.add("pivot", &RectTransform::pivot);
    f.add("anchoredPosition", &RectTransform::anchoredPosition);
    f.add("sizeDelta", &RectTransform::sizeDelta);
}

std::optional<UiFrame> RectTransform::frame() const { return uiFrameOf(object()); }

Vec2 RectTransform::rectSize() const {
    // Includes the anchors' span but not the object's scale, which lives in toScreen. Off a canvas
    // there is no span to add.
    if (std::optional<UiFrame> f = frame()) return f->size();
    return sizeDelta;
}

Vec2 RectTransform::screenPosition() const {
    // Own space has its origin at the pivot, so mapping (0, 0) gives the pivot.
    if (std::optional<UiFrame> f = frame()) return f->toScreen.apply({0, 0});
    return {};
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    std::optional<UiFrame> f = frame();
    return f && f->contains(screen);
}

Canvas* RectTransform::canvas() const { return rootCanvasOf(object()); }

UiFrame childFrame(const UiFrame& parent, const RectTransform* rect, const Transform& t) {
    // No RectTransform: stretched over the parent with a centred pivot.
    const Vec2 anchorMin = rect ? rect->anchorMin : Vec2{0, 0};
    const Vec2 anchorMax = rect ? rect->anchorMax : Vec2{1, 1};
    const Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
    const Vec2 anchored = rect ? rect->anchoredPosition : Vec2{0, 0};
    const Vec2 sizeDelta = rect ? rect->sizeDelta : Vec2{0, 0};
    const Vec2 psize = parent.size();
    const Vec2 amin = parent.rectMin + Vec2::scale(psize, anchorMin);
    const Vec2 amax = parent.rectMin + Vec2::scale(psize, anchorMax);
    const Vec2 span = amax - amin;
    // With a parent 800 wide, anchors 0 and 1 and sizeDelta -40, the span is 800 and the size 760.
    // A centred pivot then leaves 20 units free on each side.
    const Vec2 size = span + sizeDelta;
    const Vec3 lp = t.localPosition();
    const Vec2 pivotPos = amin + Vec2::scale(span, pivot) + anchored + Vec2{lp.x, lp.y};

    const Quat& q = t.localRotation();
    const Vec3& s = t.localScale();
    UiFrame out;
    if (q == Quat::identity()) {
        out.toScreen = parent.toScreen * Affine2::basis({s.x, 0}, {0, s.y}, pivotPos);
    } else {
        // Dropping z projects the turned axes flat onto the canvas, so a turn about x or y shows
        // as foreshortening.
        const Vec3 xAxis = q * Vec3{s.x, 0, 0};
        const Vec3 yAxis = q * Vec3{0, s.y, 0};
        out.toScreen = parent.toScreen * Affine2::basis({xAxis.x, xAxis.y}, {yAxis.x, yAxis.y}, pivotPos);
    }
    // Puts the pivot at the origin: size 100 with pivot 0.25 runs from -25 to 75.
    out.rectMin = -Vec2::scale(size, pivot);
    out.rectMax = out.rectMin + size;
    return out;
}

Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (Canvas* c = uiFind<Canvas>(*o)) found = c;
    return found;
}

std::optional<UiFrame> uiFrameOf(const SceneObject& object) {
    // Walk up to the root canvas, then lay the chain out from the top.
    std::vector<const SceneObject*> chain;
    const SceneObject* root = nullptr;
    Canvas* canvas = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
        if (Canvas* c = uiFind<Canvas>(*o)) {
            canvas = c;
            root = o;
        }
    }
    if (!canvas) return std::nullopt;
    while (chain.back() != root) chain.pop_back();
    UiFrame f = canvas->frame();
    // Skips the root, whose frame comes from the canvas itself. Nested canvases are laid out like
    // ordinary children, and for the root canvas object the loop does not run.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        f = childFrame(f, uiFind<RectTransform>(**it), (*it)->transform());
    return f;
}

}  // namespace cs

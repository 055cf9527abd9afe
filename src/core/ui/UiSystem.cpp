/*
 * Flattens the scene's active root canvases into one list of graphics in drawing order, which is
 * walked forwards to draw and backwards to find what lies under a pointer. Frames are passed down
 * from parent to child on each walk, so drawing and hit tests share one layout rule. A press
 * creates a record per pointer id, moves update it and a release erases it; its Refs remember
 * which objects take the later events. Generated shape pictures are cached between draws and aged
 * by the count of drawn frames.
 */
#include "core/ui/UiSystem.h"

#include <algorithm>

#include "core/render/Overlay2D.h"
#include "core/ui/Canvas.h"
#include "core/ui/Graphic.h"
#include "core/ui/ShapeSprites.h"
#include "core/ui/UiCast.h"

namespace cs {

namespace {

// `o` is active in the hierarchy: the walk only enters active children.
void collect(SceneObject& o, const UiFrame& frame, std::vector<UiSystem::Element>& out) {
    // An object's own graphics precede those of its children, so children draw over their parent
    // and later siblings over earlier ones. The backward hit tests depend on this order.
    for (const auto& c : o.components())
        if (c->enabled())
            if (auto* g = uiCast<Graphic>(c.get())) out.push_back({&o, g, frame});
    for (const auto& child : o.children())
        if (child->activeSelf()) collect(*child, childFrame(frame, uiFind<RectTransform>(*child), child->transform()), out);
}

// The nearest object at or above `from` with an active, enabled component of handler type H.
template <class H>
SceneObject* handlerObject(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (uiIsA<H>(c.get()) && c->isActiveAndEnabled()) return o;
        // Tested after the object's own components, so a handler on the root canvas object itself
        // is still found. A nested canvas does not stop the climb.
        if (Canvas* c = uiFind<Canvas>(*o); c && c->isRootCanvas()) break;  // nothing above a canvas is interface
    }
    return nullptr;
}

// Calls `f` on every active, enabled handler of type H on `target`. Handlers may destroy or hide
// things, so the list is taken first and each one checked before its call.
template <class H, class F>
void send(SceneObject* target, F&& f) {
    // Null is accepted, so callers can pass a failed lookup or an empty Ref straight in.
    if (!target || !target->activeInHierarchy()) return;
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target->components())
        if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& r : handlers) {
        Component* c = r.get();
        if (c && c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
    }
}

// Whether `o` ends the path "A/B/C" (its name is C, its parent's B, and so on).
bool endsPath(const SceneObject& o, std::string_view path) {
    const SceneObject* at = &o;
    // For "LevelPanel/CloseButton", the first pass compares "CloseButton" with the object and cuts
    // the path to "LevelPanel"; the second compares that with the parent and, finding no slash
    // left, succeeds. Running out of parents first means no match.
    while (true) {
        const size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!at || at->name() != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        at = at->parent();
    }
}

// Active objects below a root canvas, in drawing order, with their frames.
void collectFrames(SceneObject& o, const UiFrame& frame, std::vector<std::pair<SceneObject*, UiFrame>>& out) {
    // Unlike collect, this lists objects without a graphic too, so a plain container can be found
    // by name.
    out.emplace_back(&o, frame);
    for (const auto& child : o.children())
        if (child->activeSelf()) collectFrames(*child, childFrame(frame, uiFind<RectTransform>(*child), child->transform()), out);
}

// Descends into inactive children as well, which lets centreOf tell a hidden object from a name
// that does not exist.
bool anyNamed(const SceneObject& o, std::string_view path) {
    if (endsPath(o, path)) return true;
    for (const auto& child : o.children())
        if (anyNamed(*child, path)) return true;
    return false;
}

}  // namespace

std::optional<Vec2> UiSystem::centreOf(std::string_view namePath, std::string& error) const {
    std::vector<std::pair<SceneObject*, UiFrame>> all;
    for (Canvas* c : canvases()) collectFrames(c->object(), c->frame(), all);
    // Backwards, so that among objects sharing the name the one drawn last, on top, is taken.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!endsPath(*it->first, namePath)) continue;
        const UiFrame& f = it->second;
        const Vec2 size = f.size();
        // The negated form refuses a NaN size as well as zero and negative ones.
        if (!(size.x > 0 && size.y > 0)) {
            error = "the interface object of that name has no size to tap";
            return std::nullopt;
        }
        return f.toScreenPoint((f.rectMin + f.rectMax) * 0.5f);
    }
    bool exists = false;
    for (const auto& root : scene_.roots()) exists = exists || anyNamed(*root, namePath);
    error = "no active interface object of that name in the scene \"" + scene_.name() + "\"" +
            (exists ? " (there is one, but it or a parent is inactive, or it is not on an active canvas)" : " (no object has that name)");
    return std::nullopt;
}

void UiSystem::addCanvas(Canvas& canvas) {
    // Removing first keeps a canvas from being listed twice when it is added again.
    removeCanvas(canvas);
    canvases_.emplace_back(&canvas);
}

void UiSystem::removeCanvas(Canvas& canvas) {
    // Entries whose canvas is gone are dropped on the same pass.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &canvas; });
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    // Disabled and nested canvases are only skipped here; they stay registered and count again
    // once they qualify.
    for (const Ref<Canvas>& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Equal sorting orders fall back to the enable serial, so the canvas with the higher serial
    // lies on top. Orders 0, 1, 0 with serials 5, 2, 3 come out as serials 3, 5, 2.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial() < b->enableSerial();
    });
    return out;
}

std::vector<UiSystem::Element> UiSystem::elements() const {
    std::vector<Element> out;
    for (Canvas* c : canvases()) collect(c->object(), c->frame(), out);
    return out;
}

SceneObject* UiSystem::raycast(Vec2 position) const {
    const std::vector<Element> all = elements();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->graphic->isRaycastTarget() && it->frame.contains(position)) return it->object;
    return nullptr;
}

std::vector<SceneObject*> UiSystem::raycastAll(Vec2 position) const {
    std::vector<SceneObject*> out;
    const std::vector<Element> all = elements();
    // The list holds one entry per graphic, so an object with two raycast-target graphics under
    // the point appears twice.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->graphic->isRaycastTarget() && it->frame.contains(position)) out.push_back(it->object);
    return out;
}

bool UiSystem::isPointerOverUi() const { return lastPosition_ && isPointerOverUi(*lastPosition_); }

SceneObject* UiSystem::pointerHit(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.hit.get();
}

// `previous` is passed in because callers have already moved p.position to the new place; without
// it the delta would be zero.
PointerEvent UiSystem::makeEvent(int id, const Pointer& p, Vec2 previous) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = p.position;
    e.delta = p.position - previous;
    e.pressPosition = p.pressPosition;
    e.hit = p.hit.get();
    return e;
}

void UiSystem::pointerDown(int id, Vec2 position) {
    // A second press with an id that is still down first ends the old one at its last position, so
    // its handler gets a pointer-up but no click.
    if (pointers_.count(id)) release(id, pointers_[id].position, false);
    lastPosition_ = position;
    Pointer p;
    p.position = p.pressPosition = position;
    SceneObject* hit = raycast(position);
    p.hit = hit;
    // A down handler anywhere up the chain takes precedence; only without one does the nearest
    // click handler become the pressed object. Drag is looked up separately and may belong to a
    // different object.
    SceneObject* press = handlerObject<PointerDownHandler>(hit);
    if (!press) press = handlerObject<PointerClickHandler>(hit);
    p.press = press;
    p.drag = handlerObject<PointerDragHandler>(hit);
    // Stored before the handlers run, so one that calls pointerHit already finds this press.
    pointers_[id] = p;
    const PointerEvent e = makeEvent(id, p, position);
    send<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::pointerMove(int id, Vec2 position) {
    lastPosition_ = position;
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;  // hovering without a press: nothing listens to that
    Pointer& p = it->second;
    const Vec2 previous = p.position;
    p.position = position;
    // Only the hit follows the pointer. The press and drag objects stay as chosen on pointer-down,
    // so a drag goes on after the pointer leaves its element.
    p.hit = raycast(position);
    // The event is a separate value, so it stays valid if a handler ends this press and erases the
    // record behind `p`.
    const PointerEvent e = makeEvent(id, p, previous);
    send<PointerDragHandler>(p.drag.get(), [&](PointerDragHandler& h) { h.OnPointerDrag(e); });
}

void UiSystem::pointerUp(int id, Vec2 position) {
    lastPosition_ = position;
    release(id, position, true);
}

void UiSystem::pointerCancel(int id) {
    auto it = pointers_.find(id);
    if (it != pointers_.end()) release(id, it->second.position, false);
}

// Shared ending for pointer-up, cancel and a repeated press; only pointer-up allows a click. The
// click also needs the nearest click handler above the release point to be the pressed object, so
// pressing a button's label and lifting over its background still counts.
void UiSystem::release(int id, Vec2 position, bool allowClick) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);  // handlers may start new presses
    const Vec2 previous = p.position;
    p.position = position;
    SceneObject* hit = raycast(position);
    p.hit = hit;
    const PointerEvent e = makeEvent(id, p, previous);
    SceneObject* press = p.press.get();
    send<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    if (allowClick && press && press->activeInHierarchy() && handlerObject<PointerClickHandler>(hit) == press)
        send<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

void UiSystem::lateFrame() {
    // Nobody sees a headless frame: its geometry would be built only to be thrown away. Layout and
    // hit tests do not depend on drawing, so pointers still reach the controls.
    if (!scene_.presented()) return;
    draw(scene_.system<Overlay2D>());
}

void UiSystem::draw(Overlay2D& overlay) {
    // Counts drawn frames, not elapsed ones, so shapes do not age while nothing is presented.
    ++frames_;
    UiDrawContext ctx{overlay, *this, 1.0f};
    for (const Element& e : elements()) e.graphic->drawUi(e.frame, ctx);
    // Shapes nobody has drawn for a few seconds go, unless an element still holds them.
    if (frames_ % 60 == 0)
        std::erase_if(shapes_, [&](const auto& kv) { return kv.second.image.use_count() == 1 && frames_ - kv.second.lastUsed > 180; });
}

std::shared_ptr<const Image2D> UiSystem::shape(const ShapeRequest& request) {
    const auto key = request.key();
    auto it = shapes_.find(key);
    if (it == shapes_.end()) it = shapes_.emplace(key, CachedShape{renderShape(request), frames_}).first;
    // Stamped on hits as well as misses, so a shape requested on every draw does not grow old.
    it->second.lastUsed = frames_;
    return it->second.image;
}

}  // namespace cs

/*
 * Turns pointer events on the preview into edits of a working copy, layout_, which reaches the
 * store only through done(). A press picks the control under the pointer and remembers its
 * placement. Drags are measured from that press, and the release keeps the result or puts the
 * start back with the reason on the message line. grab_, pinch_ and pointers_ hold the gesture in
 * progress, and refresh() redraws the preview after each change to layout_.
 */
#include "settings/TouchLayoutEditor.h"

#include <algorithm>
#include <cmath>

#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/Text.h"

namespace cs {

namespace {

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The rim of a control the player is holding where it cannot stay.
constexpr Color kRefused{0.95f, 0.25f, 0.2f, 1};

}  // namespace

void TouchLayoutEditor::describe(Fields<TouchLayoutEditor>& f) { f.add("hint", &TouchLayoutEditor::hint); }

void TouchLayoutEditor::OnCreate() {
    controls_ = object().find("Controls");
    if (SceneObject* m = object().find("Message/Text")) message_ = m->getComponent<Text>();
    auto bind = [this](const char* name, void (TouchLayoutEditor::*method)()) {
        SceneObject* o = object().find(name);
        if (Button* b = o ? o->getComponent<Button>() : nullptr) b->onClick.addListener(*this, [this, method] { (this->*method)(); });
    };
    bind("DoneButton", &TouchLayoutEditor::done);
    bind("CancelButton", &TouchLayoutEditor::cancel);
    bind("DefaultButton", &TouchLayoutEditor::showDefault);
}

// Hidden with the settings window: what was not saved is dropped, and the editor stays shut when
// the window opens again.
void TouchLayoutEditor::OnDisable() {
    open_ = false;
    grab_.reset();
    pinch_.reset();
    pointers_.clear();
}

void TouchLayoutEditor::OnFrame() {
    // open_ starts false and OnDisable clears it, so an object made active by anything but open()
    // hides itself here.
    if (!open_) object().setActive(false);
}

void TouchLayoutEditor::open(int controlType) {
    object().setActive(true);
    open_ = true;
    layout_ = TouchLayout::load(controlType);
    grab_.reset();
    pinch_.reset();
    pointers_.clear();
    say(hint);
    refresh();
}

void TouchLayoutEditor::done() {
    // Stored before the event, because a listener such as TouchLayoutPage::refresh loads the
    // layout from the store again.
    layout_.store();
    onLayoutChanged.invoke();
    close();
}

void TouchLayoutEditor::cancel() { close(); }

void TouchLayoutEditor::showDefault() {
    // Only the working copy changes, so cancel() still leaves the stored layout as it was. The
    // grab is dropped because its start placement belongs to the layout just replaced.
    layout_ = TouchLayout::shipped(layout_.controlType());
    grab_.reset();
    pinch_.reset();
    say("DEFAULT LAYOUT - DONE KEEPS IT");
    refresh();
}

void TouchLayoutEditor::close() {
    open_ = false;
    object().setActive(false);
}

const std::string& TouchLayoutEditor::message() const {
    static const std::string none;
    return message_ ? message_->getText() : none;
}

void TouchLayoutEditor::say(const std::string& text) {
    if (message_) message_->setText(text);
}

void TouchLayoutEditor::refresh() {
    if (!controls_) return;
    // Empty both when nothing is held and when the held control fits, so neither case turns a rim
    // red.
    const std::string held = grab_ ? layout_.problem(grab_->control) : std::string();
    for (const auto& child : controls_->children()) {
        SceneObject& o = *child;
        const TouchPlacement* p = nullptr;
        for (const TouchPlacement& q : layout_.placements())
            if (o.name() == TouchLayout::nameOf(q.control)) p = &q;
        // A child without a placement is hidden, such as LEFT under tilt steering.
        o.setActive(p != nullptr);
        if (!p) continue;
        TouchLayout::place(o, *p, TouchLayout::shippedSize(p->control));
        // The held control's rim turns red while it stands where it cannot stay.
        if (SceneObject* rim = o.find("Rim"))
            if (Image* image = rim->getComponent<Image>()) {
                const bool refused = grab_ && grab_->control == p->control && !held.empty();
                // Remembered before the first write to the colour, so red can never be taken for
                // the authored one.
                if (!rimColours_.contains(&o)) rimColours_[&o] = image->color;
                image->color = refused ? kRefused : rimColours_[&o];
            }
    }
}

Vec2 TouchLayoutEditor::canvasPoint(Vec2 screen) const {
    const Canvas* canvas = rootCanvasOf(object());
    return canvas ? canvas->screenToCanvas(screen) : screen;
}

Vec2 TouchLayoutEditor::canvasSize() const {
    const Canvas* canvas = rootCanvasOf(object());
    return canvas ? canvas->size() : TouchLayout::kReference;
}

// The control under the pointer and whether it is its corner handle.
std::optional<std::pair<TouchControl, bool>> TouchLayoutEditor::controlAt(const SceneObject* hit) const {
    bool handle = false;
    // Climbs from the object hit to the direct child of Controls, noting a Handle on the way:
    // GAS/Handle gives GAS and true, GAS/Rim gives GAS and false. A hit outside Controls runs out
    // of parents and gives nothing.
    for (const SceneObject* o = hit; o && controls_; o = o->parent()) {
        if (o->name() == "Handle") handle = true;
        if (o->parent() != controls_) continue;
        for (const TouchPlacement& p : layout_.placements())
            if (o->name() == TouchLayout::nameOf(p.control)) return std::make_pair(p.control, handle);
        return std::nullopt;
    }
    return std::nullopt;
}

void TouchLayoutEditor::OnPointerDown(const PointerEvent& e) {
    if (!open_) return;
    const Vec2 at = canvasPoint(e.position);
    // Recorded before the hit test, since a pinching finger need not be on a control.
    pointers_[e.pointerId] = at;
    if (grab_) {
        // A second finger while one holds a control: pinch it.
        if (!pinch_ && e.pointerId != grab_->pointer && pointers_.contains(grab_->pointer)) {
            const float d = length(at - pointers_[grab_->pointer]);
            // The distance is the divisor in OnPointerDrag, so fingers 1 unit or less apart start
            // no pinch.
            if (d > 1) pinch_ = Pinch{e.pointerId, d, layout_.find(grab_->control)->size};
        }
        return;
    }
    const auto target = controlAt(e.hit);
    if (!target) return;
    // controlAt names only controls that layout_ places, so find has a result to dereference.
    grab_ = Grab{e.pointerId, target->first, target->second, *layout_.find(target->first), at};
    refresh();
}

void TouchLayoutEditor::resizeTo(float scale, const Grab& g, Vec2 startSize) {
    const Vec2 shipped = TouchLayout::shippedSize(g.control);
    const Vec2 shippedFraction{shipped.x / TouchLayout::kReferenceSafe.x, shipped.y / TouchLayout::kReferenceSafe.y};
    // Uniform, so the icons and captions keep their shape, within the sizes a thumb can use.
    const float now = startSize.x / shippedFraction.x;
    // The scale applies to the size at the start of the gesture, not to the current one. A control
    // at 1.2 times its shipped width, pinched from 100 to 150 units apart, wants 1.2 × 1.5 = 1.8
    // and gets 1.6.
    const float wanted = std::clamp(now * scale, TouchLayout::kMinScale, TouchLayout::kMaxScale);
    TouchPlacement p = *layout_.find(g.control);
    p.size = shippedFraction * wanted;
    layout_.set(p);
}

void TouchLayoutEditor::OnPointerDrag(const PointerEvent& e) {
    if (!open_ || !grab_) return;
    const Vec2 at = canvasPoint(e.position);
    pointers_[e.pointerId] = at;
    const Grab& g = *grab_;
    if (pinch_) {
        // Either finger's move resizes, but both positions must be known.
        if (!pointers_.contains(g.pointer) || !pointers_.contains(pinch_->pointer)) return;
        resizeTo(length(pointers_[g.pointer] - pointers_[pinch_->pointer]) / pinch_->distance, g, pinch_->size);
    } else if (e.pointerId == g.pointer && g.resize) {
        const Vec2 centre = TouchLayout::toCanvas(g.start.centre, canvasSize());
        const float from = length(g.press - centre);
        // The ratio of the pointer's distances from the centre, now and at the press: 50 units
        // growing to 60 gives 1.2.
        if (from > 1) resizeTo(length(at - centre) / from, g, g.start.size);
    } else if (e.pointerId == g.pointer) {
        TouchPlacement p = g.start;
        // The pointer's travel is in canvas units, so the centre is converted, moved and converted
        // back. Adding the travel keeps the finger on the spot it pressed.
        p.centre = TouchLayout::toFraction(TouchLayout::toCanvas(g.start.centre, canvasSize()) + (at - g.press), canvasSize());
        layout_.set(p);
    }
    refresh();
}

void TouchLayoutEditor::OnPointerUp(const PointerEvent& e) {
    pointers_.erase(e.pointerId);
    if (!open_ || !grab_) return;
    if (pinch_ && e.pointerId == pinch_->pointer) {
        // The first finger still holds the control; whether it fits is checked when that finger
        // lifts.
        pinch_.reset();
        return;
    }
    if (e.pointerId != grab_->pointer) return;
    // Copied because the start placement is needed after the reset, and reset before refresh() so
    // the rim gets its own colour back.
    const Grab g = *grab_;
    grab_.reset();
    pinch_.reset();
    if (const std::string why = layout_.problem(g.control); !why.empty()) {
        layout_.set(g.start);
        say(why);
    } else {
        say(hint);
    }
    refresh();
}

}  // namespace cs

/*
 * Turns queued device and script events into a per-frame picture of keys, mouse, touches, pads,
 * actions, axes and tilt. Everything lives in one State; push() only queues, and beginFrame()
 * applies the queue and derives the rest, so the getters answer the same throughout a frame. The
 * derivation runs in a fixed order, because actions read the trigger states, axes read the actions
 * and published touches, and tilt reads an axis. Edges such as "went down" last from one
 * beginFrame() to the next, so it has to run once per frame. Scripted input joins the same queue
 * and takes the same path as real events.
 */
#include "core/input/Input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <vector>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/input/ScriptedInput.h"
#include "core/scene/Time.h"

namespace cs {

namespace {

constexpr int kMouseButtons = 3;
// The mouse's touch has a source id no touch device hands out.
constexpr std::int64_t kMouseTouchSource = -0x4d4f555345;  // "MOUSE"
// Pointer axes read pixels of drag per frame times this: a 10 px drag reads 1.
constexpr float kPointerAxisSensitivity = 0.1f;
// Bytes of a scripted click's name that a message shows; the paths of the game's interface are shorter.
constexpr size_t kLongestEchoedName = 120;

// Pairs the public touch with the source id by which events find it. A source may start a new
// touch while its ended one is still being reported, so lookups go by `live` as well as by source.
struct TouchRecord {
    Touch touch;
    std::int64_t source = 0;
    bool live = true;                        // still down; an ended touch stays for one frame
    std::optional<TouchPhase> pendingEnd;    // began and ended in one frame: report the end next frame
};

// keyValue and scripted carry over from frame to frame: the first because it ramps, the second
// because it holds until the next AxisValue event for this axis. The values the getters read are
// derived from them in updateAxis.
struct AxisState {
    AxisSettings settings;
    float keyValue = 0;      // smoothed key / button value
    float scripted = 0;      // held by an AxisValue event
    float value = 0;         // what getAxis reads this frame
    float raw = 0;           // what getAxisRaw reads this frame
    float analog = 0;        // what getAxisAnalog reads this frame
};

// `held` doubles as last frame's state while updateActions works out the two edges, so it is
// overwritten last.
struct ActionState {
    ActionBinding binding;
    bool held = false, wentDown = false, wentUp = false;
};

// Pad buttons and the first PadControls share their order: PadControl n is GamepadButton n − 1.
static_assert(static_cast<int>(PadControl::DpadRight) == kGamepadButtonCount, "PadControl lists every GamepadButton first");

struct State {
    std::vector<InputEvent> queue;
    std::array<bool, kKeyCount> held{}, wentDown{}, wentUp{};
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    std::vector<TouchRecord> records;
    // The snapshot that touchCount(), getTouch() and touches() read. It is copied from `records`
    // once the frame's events are applied, so bookkeeping on the records does not show until the
    // next frame.
    std::vector<Touch> published;
    Vec2 pointer;
    bool pointerKnown = false;
    Vec2 mouseDrag;        // mouse movement with a button held, this frame
    std::vector<AxisState> axes;
    std::set<std::string, std::less<>> warnedAxes;
    std::array<GamepadState, Input::kMaxGamepads> pads{};
    // Each pad's triggers as buttons (left, right), with the hysteresis of kTriggerPress/Release.
    std::array<std::array<bool, 2>, Input::kMaxGamepads> triggerHeld{}, triggerDown{};
    std::vector<ActionState> actions;
    std::optional<Vec3> reading;   // last accelerometer or scripted reading, g
    bool sensorPresent = false;
    float emulatedTiltX = 0;
    Vec2 screen{1280, 720};
    std::shared_ptr<ScriptedInput> script;
    float scriptClock = 0;
    InputSettings settings;
    std::function<bool(float, float, int)> rumble;
    Input::ClickResolver clickResolver;
    std::map<std::int64_t, Vec2> clickPositions;   // finger → where its scripted click went down
    std::string scriptError;
};

// Built on first use, so input can be queued or configured before anything has set it up
// explicitly.
State& s() {
    static State state;
    return state;
}

// Kept apart from the live bindings in State::actions, so defaultAction() can still give the
// built-in binding after bindAction() has replaced the live one.
const std::vector<ActionBinding>& builtInActions() {
    static const std::vector<ActionBinding> list = {
        {"Accelerate", {Key::W, Key::Up}, {PadControl::RightTrigger}},
        {"Brake", {Key::S, Key::Down}, {PadControl::LeftTrigger}},
        {"Left", {Key::A, Key::Left}, {PadControl::DpadLeft}},
        {"Right", {Key::D, Key::Right}, {PadControl::DpadRight}},
        {"HandBrake", {Key::Space}, {PadControl::South}},
        {"Camera", {Key::V}, {PadControl::North}},
        {"Pause", {Key::Escape, Key::Back}, {PadControl::Start}},
    };
    return list;
}

void addDefaultAxes(State& st) {
    // The steering and pedal axes take their keys and pad buttons from the actions, so a remapped
    // key moves them and the old one no longer does.
    AxisSettings h;
    h.name = "Horizontal";
    h.positiveAction = "Right";
    h.negativeAction = "Left";
    h.usePadAxis = true;
    h.padAxis = GamepadAxis::LeftX;
    st.axes.push_back(AxisState{h});

    // Starts as a copy of Horizontal, so it keeps usePadAxis and the same ramp settings; only what
    // differs is set below.
    AxisSettings v = h;
    v.name = "Vertical";
    v.positiveAction = "Accelerate";
    v.negativeAction = "Brake";
    // The D-pad steers Horizontal through the Left and Right actions, but Accelerate and Brake are
    // bound to triggers, so the vertical D-pad buttons have to be named here.
    v.usePadButtons = true;
    v.padPositive = GamepadButton::DpadUp;
    v.padNegative = GamepadButton::DpadDown;
    v.padAxis = GamepadAxis::LeftY;
    st.axes.push_back(AxisState{v});

    // With a pointer set, updateAxis takes its drag branch and returns before it looks at keys,
    // actions or pads.
    for (auto [name, pointer] : {std::pair{"Mouse X", AxisSettings::Pointer::X}, std::pair{"Mouse Y", AxisSettings::Pointer::Y}}) {
        AxisSettings m;
        m.name = name;
        m.pointer = pointer;
        m.sensitivity = kPointerAxisSensitivity;
        st.axes.push_back(AxisState{m});
    }
}

void addDefaultActions(State& st) {
    for (const ActionBinding& b : builtInActions()) st.actions.push_back(ActionState{b});
}

// Null when there is no such action. The pointer refers into the vector, so adding an action can
// invalidate it.
ActionState* findActionState(std::string_view name) {
    for (ActionState& a : s().actions)
        if (a.binding.name == name) return &a;
    return nullptr;
}

// Triggers are answered from the thresholded states that updateTriggers keeps per slot, which is
// why the slot is passed along with the pad. Other controls index the button array one below their
// own value: control 1 is held[0], and a value of 0 gives −1 and reads as not held.
bool padControlHeld(const GamepadState& pad, size_t slot, PadControl c) {
    if (c == PadControl::LeftTrigger || c == PadControl::RightTrigger)
        return s().triggerHeld[slot][c == PadControl::RightTrigger ? 1 : 0];
    const int b = static_cast<int>(c) - 1;
    return b >= 0 && b < kGamepadButtonCount && pad.held[b];
}

bool padControlWentDown(const GamepadState& pad, size_t slot, PadControl c) {
    if (c == PadControl::LeftTrigger || c == PadControl::RightTrigger)
        return s().triggerDown[slot][c == PadControl::RightTrigger ? 1 : 0];
    const int b = static_cast<int>(c) - 1;
    return b >= 0 && b < kGamepadButtonCount && pad.wentDown[b];
}

// Triggers become buttons: pressed past kTriggerPress, let go below kTriggerRelease, so a trigger
// resting near one threshold does not chatter. A disconnected pad holds nothing.
void updateTriggers(State& st) {
    for (size_t slot = 0; slot < st.pads.size(); ++slot) {
        const GamepadState& pad = st.pads[slot];
        for (int i = 0; i < 2; ++i) {
            const float v = pad.connected ? pad.axis(i == 0 ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger) : 0.0f;
            bool& held = st.triggerHeld[slot][static_cast<size_t>(i)];
            // Remembered before the thresholds are applied, because the press edge below is the
            // change from this to the new state.
            const bool was = held;
            if (!held && v > kTriggerPress) held = true;
            else if (held && v < kTriggerRelease) held = false;
            st.triggerDown[slot][static_cast<size_t>(i)] = held && !was;
        }
    }
}

// An action is held while at least one of its keys or pad controls is. Its edges come from
// comparing that with the previous frame, so pressing a second bound key while the first is down
// gives no new press. It needs this frame's trigger states, so updateTriggers has to run first.
void updateActions(State& st) {
    for (ActionState& a : st.actions) {
        bool held = false;
        for (Key k : a.binding.keys) held = held || (k != Key::None && k < Key::Count && st.held[static_cast<size_t>(k)]);
        for (size_t slot = 0; slot < st.pads.size(); ++slot) {
            if (!st.pads[slot].connected) continue;
            for (PadControl c : a.binding.pad) held = held || padControlHeld(st.pads[slot], slot, c);
        }
        // A key pressed and let go within one frame (a tap, the browser's back) still counts.
        bool tapped = false;
        for (Key k : a.binding.keys) tapped = tapped || (k != Key::None && k < Key::Count && st.wentDown[static_cast<size_t>(k)]);
        // For a tap within one frame, held is false and tapped is true, so wentDown and wentUp are
        // both set in that frame while held stays false.
        a.wentDown = !a.held && (held || tapped);
        a.wentUp = !held && (a.held || tapped);
        a.held = held;
    }
}

AxisState* findAxisState(std::string_view name) {
    for (AxisState& a : s().axes)
        if (a.settings.name == name) return &a;
    return nullptr;
}

// Skips touches that have ended but are still being reported, so late moves and ups for them
// change nothing.
TouchRecord* liveTouch(std::int64_t source) {
    for (TouchRecord& r : s().records)
        if (r.live && r.source == source) return &r;
    return nullptr;
}

// Ended touches keep their id until startNewFrame retires them, so a new finger cannot take over
// an id whose end is still being read. With ids 0 and 2 in use, the next touch gets 1.
int lowestFreeFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const TouchRecord& r : s().records) used = used || r.touch.fingerId == id;
        if (!used) return id;
    }
}

void touchDown(std::int64_t source, Vec2 pos) {
    State& st = s();
    if (TouchRecord* r = liveTouch(source)) {
        // A down without the up before it (an event was lost): carry on with the same touch.
        r->touch.deltaPosition += pos - r->touch.position;
        r->touch.position = pos;
        return;
    }
    // Records of ended touches count towards the limit until they are retired. A touch refused
    // here leaves no record, so its later moves and up find nothing and are ignored.
    if (static_cast<int>(st.records.size()) >= Input::kMaxTouches) return;
    TouchRecord r;
    r.source = source;
    r.touch.fingerId = lowestFreeFingerId();
    r.touch.phase = TouchPhase::Began;
    r.touch.position = r.touch.startPosition = pos;
    st.records.push_back(r);
    st.pointer = pos;
    st.pointerKnown = true;
}

void touchMove(std::int64_t source, Vec2 pos) {
    TouchRecord* r = liveTouch(source);
    if (!r) return;
    const Vec2 d = pos - r->touch.position;
    if (d.x == 0.0f && d.y == 0.0f) return;
    // Adds up all moves of the frame: 3 px and then 4 px the same way read as a delta of 7 px.
    r->touch.deltaPosition += d;
    r->touch.position = pos;
    // A touch that began this frame stays Began even if it has already moved, so readers do not
    // miss its start.
    if (r->touch.phase == TouchPhase::Stationary) r->touch.phase = TouchPhase::Moved;
    s().pointer = pos;
    s().pointerKnown = true;
}

// Ends the touch without removing its record, which startNewFrame does later. A cancel carries no
// position, so usePos is false there and the touch stays where it was last seen.
void touchEnd(std::int64_t source, Vec2 pos, bool usePos, TouchPhase how) {
    TouchRecord* r = liveTouch(source);
    if (!r) return;
    if (usePos) {
        r->touch.deltaPosition += pos - r->touch.position;
        r->touch.position = pos;
    }
    r->live = false;
    // Overwriting Began here would hide the touch's start. The end waits instead: the touch reads
    // Began this frame, Ended or Canceled the next, and is gone in the one after.
    if (r->touch.phase == TouchPhase::Began) r->pendingEnd = how;
    else r->touch.phase = how;
}

// Acts only on a change, so repeated downs from a held key make no new press edge. Down and up in
// one frame leave both edges set with the key no longer held, which updateActions relies on to see
// taps.
void setKey(Key key, bool down) {
    State& st = s();
    const auto k = static_cast<size_t>(key);
    if (key == Key::None || k >= st.held.size()) return;
    if (down && !st.held[k]) {
        st.held[k] = true;
        st.wentDown[k] = true;
    } else if (!down && st.held[k]) {
        st.held[k] = false;
        st.wentUp[k] = true;
    }
}

void setMouseButton(int button, bool down, Vec2 pos) {
    State& st = s();
    if (button < 0 || button >= kMouseButtons) return;
    const auto b = static_cast<size_t>(button);
    if (down == st.mouseHeld[b]) return;
    st.mouseHeld[b] = down;
    (down ? st.mouseDown : st.mouseUp)[b] = true;
    st.pointer = pos;
    st.pointerKnown = true;
    // Only the first button drives the mouse's touch. The other buttons still count for mouseDrag,
    // and so for the pointer axes.
    if (button == 0 && st.settings.mouseActsAsTouch) {
        if (down) touchDown(kMouseTouchSource, pos);
        else touchEnd(kMouseTouchSource, pos, true, TouchPhase::Ended);
    }
}

void setPadButton(int slot, GamepadButton button, bool down) {
    if (slot < 0 || slot >= Input::kMaxGamepads) return;
    GamepadState& pad = s().pads[static_cast<size_t>(slot)];
    const int b = static_cast<int>(button);
    // A report that repeats the current state is dropped, so it raises no edge.
    if (b < 0 || b >= kGamepadButtonCount || pad.held[b] == down) return;
    pad.held[b] = down;
    (down ? pad.wentDown : pad.wentUp)[b] = true;
}

// Goes through the ordinary setters, so whatever was down also gets its release edge this frame
// instead of silently vanishing.
void releaseEverything() {
    State& st = s();
    for (int k = 0; k < kKeyCount; ++k) setKey(static_cast<Key>(k), false);
    // Comes before the touches: letting go of the first button finishes the mouse's touch as
    // Ended, and the loop below then cancels only what is still live.
    for (int b = 0; b < kMouseButtons; ++b) setMouseButton(b, false, st.pointer);
    for (TouchRecord& r : st.records)
        if (r.live) touchEnd(r.source, {}, false, TouchPhase::Canceled);
}

void apply(const InputEvent& e) {
    State& st = s();
    using T = InputEvent::Type;
    switch (e.type) {
        case T::TouchDown: touchDown(e.source, e.position); break;
        case T::TouchMove: touchMove(e.source, e.position); break;
        case T::TouchUp: touchEnd(e.source, e.position, true, TouchPhase::Ended); break;
        case T::TouchCancel: touchEnd(e.source, {}, false, TouchPhase::Canceled); break;
        case T::PointerMove: {
            // Has to come before the pointer is overwritten, since the drag is the distance from
            // its old position.
            if (st.mouseHeld[0] || st.mouseHeld[1] || st.mouseHeld[2]) st.mouseDrag += e.position - st.pointer;
            st.pointer = e.position;
            st.pointerKnown = true;
            if (st.mouseHeld[0] && st.settings.mouseActsAsTouch) touchMove(kMouseTouchSource, e.position);
            break;
        }
        case T::MouseButton: setMouseButton(e.code, e.down, e.position); break;
        case T::KeyChange: setKey(e.key, e.down); break;
        case T::AxisValue:
            // The value stays in force until another event for this axis replaces it; one that is
            // not finite counts as 0, which lets the axis go.
            if (AxisState* a = findAxisState(e.name)) a->scripted = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
            else Log::warning("Input", "a value for the unknown axis " + format::quoted(e.name) + " was ignored");
            break;
        case T::Acceleration:
            // Once a reading has arrived, acceleration() returns it in place of the emulated tilt
            // until reset().
            if (e.vector.isFinite()) st.reading = e.vector;
            break;
        case T::GamepadConnected:
            if (e.code >= 0 && e.code < Input::kMaxGamepads) {
                GamepadState& pad = st.pads[static_cast<size_t>(e.code)];
                // Starts from a blank state so that nothing from a pad that used this slot before
                // carries over.
                pad = GamepadState{};
                pad.connected = true;
                pad.name = e.name;
            }
            break;
        case T::GamepadDisconnected:
            if (e.code >= 0 && e.code < Input::kMaxGamepads) {
                // Released one by one so that each held button leaves a wentUp edge; clearing the
                // array directly would lose them.
                for (int b = 0; b < kGamepadButtonCount; ++b) setPadButton(e.code, static_cast<GamepadButton>(b), false);
                GamepadState& pad = st.pads[static_cast<size_t>(e.code)];
                pad.connected = false;
                std::fill(std::begin(pad.axes), std::end(pad.axes), 0.0f);
            }
            break;
        case T::GamepadButtonChange: setPadButton(e.code, e.button, e.down); break;
        case T::GamepadAxisValue:
            if (e.code >= 0 && e.code < Input::kMaxGamepads && static_cast<int>(e.axis) < kGamepadAxisCount && std::isfinite(e.value))
                st.pads[static_cast<size_t>(e.code)].axes[static_cast<int>(e.axis)] = std::clamp(e.value, -1.0f, 1.0f);
            break;
        case T::ScreenSize:
            // An empty size is ignored and the last usable one stays, so screenSize() has no zero
            // side after such an event.
            if (e.position.x > 0 && e.position.y > 0) st.screen = e.position;
            break;
        case T::ReleaseAll: releaseEverything(); break;
        case T::NamedClick: break;  // resolved into touches when the script releases it
    }
}

// A scripted click becomes a touch at the named object's centre. One that names nothing tappable
// ends the script: whatever came after it was written for a screen the run never reached.
void releaseScripted(const InputEvent& e) {
    State& st = s();
    if (e.type != InputEvent::Type::NamedClick) {
        st.queue.push_back(e);
        return;
    }
    if (!e.down) {
        auto it = st.clickPositions.find(e.source);
        // A release with no remembered press belongs to a click that did not resolve, so there is
        // no touch to end.
        if (it == st.clickPositions.end()) return;
        // Uses the spot stored at the press, so the finger lifts where it went down even if the
        // named object has moved or gone since.
        st.queue.push_back(InputEvent::touch(InputEvent::Type::TouchUp, e.source, it->second));
        st.clickPositions.erase(it);
        return;
    }
    std::string why;
    std::optional<Vec2> at;
    if (st.clickResolver) at = st.clickResolver(e.name, why);
    else why = "nothing resolves interface names in this run";
    if (!at) {
        // Only the first failure is kept and logged. beginFrame sees the text once releaseDue
        // returns and drops the script; other events due in that same call still pass through.
        if (st.scriptError.empty()) {
            st.scriptError = "input script at " + format::fixed(st.scriptClock, 2) +
                             " s: click " + format::quoted(e.name, kLongestEchoedName) + ": " + why;
            Log::error("Input", st.scriptError + "; the script stops here");
        }
        return;
    }
    st.clickPositions[e.source] = *at;
    st.queue.push_back(InputEvent::touch(InputEvent::Type::TouchDown, e.source, *at));
}

// Clears last frame's edges and retires the touches that ended.
void startNewFrame() {
    State& st = s();
    st.wentDown.fill(false);
    st.wentUp.fill(false);
    st.mouseDown.fill(false);
    st.mouseUp.fill(false);
    st.mouseDrag = {};
    for (GamepadState& pad : st.pads) {
        std::fill(std::begin(pad.wentDown), std::end(pad.wentDown), false);
        std::fill(std::begin(pad.wentUp), std::end(pad.wentUp), false);
    }
    // Retires touches whose end was already readable for a frame. Those with a pendingEnd are
    // spared, as their end has not been reported yet.
    std::erase_if(st.records, [](const TouchRecord& r) {
        return !r.pendingEnd && (r.touch.phase == TouchPhase::Ended || r.touch.phase == TouchPhase::Canceled);
    });
    for (TouchRecord& r : st.records) {
        r.touch.deltaPosition = {};
        if (r.pendingEnd) {
            r.touch.phase = *r.pendingEnd;
            r.pendingEnd.reset();
        } else {
            // The resting state for a touch that stays down; touchMove turns it into Moved if this
            // frame's events move it.
            r.touch.phase = TouchPhase::Stationary;
        }
    }
}

float applyDeadZone(float v, float dead) {
    const float m = std::fabs(v);
    if (m <= dead) return 0.0f;
    // Stretches what lies beyond the dead zone back over 0..1, so the output grows from 0 at its
    // edge without a jump. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5 and full deflection
    // still gives 1.
    const float scaled = dead < 1.0f ? (m - dead) / (1.0f - dead) : 0.0f;
    return std::copysign(std::min(scaled, 1.0f), v);
}

Vec2 pointerDrag() {
    State& st = s();
    // The first touch wins over mouse movement. This frame's snapshot must already be published,
    // or the drag would be a frame late; mouseDrag covers drags that make no touch, such as with
    // the second button.
    if (!st.published.empty()) return st.published.front().deltaPosition;
    return st.mouseDrag;
}

void updateAxis(AxisState& a, float dt) {
    State& st = s();
    const AxisSettings& c = a.settings;
    if (c.pointer != AxisSettings::Pointer::None) {
        const Vec2 d = pointerDrag();
        // Look axes read y positive upwards; positions grow downwards.
        const float px = c.pointer == AxisSettings::Pointer::X ? d.x : -d.y;
        // Not scaled by dt, ramped or clamped: the drag is already a distance per frame, so a fast
        // one reads beyond 1.
        a.raw = a.value = px * c.sensitivity * (c.invert ? -1.0f : 1.0f);
        return;
    }
    auto held = [&](Key k) { return k != Key::None && st.held[static_cast<size_t>(k)]; };
    // Looked up by name each frame, so a binding changed by bindAction() takes effect at once. An
    // empty or unknown name counts as not held.
    auto actionHeld = [](const std::string& action) {
        const ActionState* bound = action.empty() ? nullptr : findActionState(action);
        return bound && bound->held;
    };
    bool pos = held(c.positiveKey) || held(c.altPositiveKey) || actionHeld(c.positiveAction);
    bool neg = held(c.negativeKey) || held(c.altNegativeKey) || actionHeld(c.negativeAction);
    // The scripted value competes with the pads' sticks and the largest magnitude wins; they are
    // not added together.
    float analog = a.scripted;
    for (const GamepadState& pad : st.pads) {
        if (!pad.connected) continue;
        if (c.usePadButtons) {
            pos = pos || pad.button(c.padPositive);
            neg = neg || pad.button(c.padNegative);
        }
        if (c.usePadAxis) {
            const float v = applyDeadZone(pad.axis(c.padAxis), c.deadZone);
            if (std::fabs(v) > std::fabs(analog)) analog = v;
        }
    }
    // Opposite directions held together cancel to 0, and the key value then falls back at the
    // gravity rate as if nothing were held.
    const float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
    if (target != 0.0f) {
        // With snap, reversing starts from the centre: at 0.8 with target −1 the product is
        // negative, so the value drops to 0 before moving the other way instead of first unwinding
        // 0.8.
        if (c.snap && a.keyValue * target < 0.0f) a.keyValue = 0.0f;
        // Sensitivity is in units per second: 3 with a 0.02 s frame moves the value by 0.06.
        a.keyValue = mathf::moveTowards(a.keyValue, target, c.sensitivity * dt);
    } else {
        a.keyValue = mathf::moveTowards(a.keyValue, 0.0f, c.gravity * dt);
    }
    const float sign = c.invert ? -1.0f : 1.0f;
    // The stronger of stick and keys is read, with the ramped key value here and the unramped
    // target in raw. With a key just pressed (keyValue 0.06, target 1) and a stick at 0.5, value
    // reads 0.5 and raw reads 1.
    a.value = sign * (std::fabs(analog) > std::fabs(a.keyValue) ? analog : a.keyValue);
    a.raw = sign * (std::fabs(analog) > std::fabs(target) ? analog : target);
    a.analog = sign * analog;
}

// Stands in for a tilt sensor by easing towards the tilt axis's raw value times emulatedTiltMax.
// With emulation off or no such axis the target is 0, so the tilt levels out at the same rate
// instead of jumping.
void updateEmulatedTilt(float dt) {
    State& st = s();
    float target = 0.0f;
    if (st.settings.emulateTilt)
        if (const AxisState* a = findAxisState(st.settings.tiltEmulationAxis)) target = std::clamp(a->raw, -1.0f, 1.0f) * st.settings.emulatedTiltMax;
    st.emulatedTiltX = mathf::moveTowards(st.emulatedTiltX, target, st.settings.emulatedTiltRate * dt);
}

}  // namespace

void Input::beginFrame() { beginFrame(Time::unscaledDeltaTime()); }

void Input::beginFrame(float dt) {
    State& st = s();
    // The negated comparison also catches NaN, which would otherwise spread into the ramped values
    // and the script clock and stay there.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    if (st.axes.empty()) addDefaultAxes(st);
    if (st.actions.empty()) addDefaultActions(st);
    if (st.script) {
        // Runs before the queue is taken, so scripted events act in the same frame. The clock
        // advances afterwards, which lets events due at time 0 go out in the script's first frame.
        st.script->releaseDue(st.scriptClock, releaseScripted);
        if (!st.scriptError.empty()) st.script.reset();
        else st.scriptClock += dt;
    }
    // Old edges must be cleared before the new events are applied, or the edges those events set
    // would be wiped.
    startNewFrame();
    // Events applied by a handler may not queue more for this frame: take the batch first.
    std::vector<InputEvent> batch;
    batch.swap(st.queue);
    for (const InputEvent& e : batch) apply(e);

    st.published.clear();
    for (const TouchRecord& r : st.records) st.published.push_back(r.touch);
    if (!st.published.empty()) st.pointer = st.published.front().position;
    updateTriggers(st);
    updateActions(st);
    for (AxisState& a : st.axes) updateAxis(a, dt);
    updateEmulatedTilt(dt);
}

void Input::push(InputEvent event) { s().queue.push_back(std::move(event)); }

// Drops queued events, the running script, settings, custom axes and rebound actions. Only the
// rumble handler, the click resolver and the sensor flag survive, and they are moved or copied out
// before the state is overwritten.
void Input::reset() {
    State& st = s();
    auto rumble = std::move(st.rumble);
    auto resolver = std::move(st.clickResolver);
    const bool sensor = st.sensorPresent;
    st = State{};
    st.rumble = std::move(rumble);
    st.clickResolver = std::move(resolver);
    st.sensorPresent = sensor;
    addDefaultAxes(st);
    addDefaultActions(st);
}

bool Input::getKey(Key key) { return key != Key::None && key < Key::Count && s().held[static_cast<size_t>(key)]; }
bool Input::getKeyDown(Key key) { return key != Key::None && key < Key::Count && s().wentDown[static_cast<size_t>(key)]; }
bool Input::getKeyUp(Key key) { return key != Key::None && key < Key::Count && s().wentUp[static_cast<size_t>(key)]; }
// Counts mouse buttons as keys; touches and pad buttons do not count, except that the mouse button
// behind a mouse touch does.
bool Input::anyKey() {
    const State& st = s();
    return std::find(st.held.begin(), st.held.end(), true) != st.held.end() ||
           std::find(st.mouseHeld.begin(), st.mouseHeld.end(), true) != st.mouseHeld.end();
}
bool Input::anyKeyDown() {
    const State& st = s();
    return std::find(st.wentDown.begin(), st.wentDown.end(), true) != st.wentDown.end() ||
           std::find(st.mouseDown.begin(), st.mouseDown.end(), true) != st.mouseDown.end();
}
bool Input::getMouseButton(int b) { return b >= 0 && b < kMouseButtons && s().mouseHeld[static_cast<size_t>(b)]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && s().mouseDown[static_cast<size_t>(b)]; }
bool Input::getMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && s().mouseUp[static_cast<size_t>(b)]; }

int Input::touchCount() { return static_cast<int>(s().published.size()); }
const Touch& Input::getTouch(int index) {
    assert(index >= 0 && index < touchCount() && "Input::getTouch: index out of range; check Input::touchCount() first");
    return s().published[static_cast<size_t>(std::clamp(index, 0, std::max(0, touchCount() - 1)))];
}
// A view of the frame's snapshot, so it must not be kept past the next beginFrame() or reset().
std::span<const Touch> Input::touches() { return s().published; }
Vec2 Input::pointerPosition() { return s().pointer; }
bool Input::pointerKnown() { return s().pointerKnown; }

float Input::getAxis(std::string_view name) {
    if (s().axes.empty()) addDefaultAxes(s());
    if (const AxisState* a = findAxisState(name)) return a->value;
    // insert() reports whether the name is new, so an unknown axis read every frame warns once and
    // not each time.
    if (s().warnedAxes.insert(std::string(name)).second)
        Log::warning("Input", "no input axis named \"" + std::string(name) + "\"; it reads 0");
    return 0.0f;
}

float Input::getAxisRaw(std::string_view name) {
    if (s().axes.empty()) addDefaultAxes(s());
    if (const AxisState* a = findAxisState(name)) return a->raw;
    // An unknown name goes through getAxis() for its 0 and its one-time warning.
    return getAxis(name);
}

// The stick or scripted part alone, without keys or buttons. An unknown name reads 0 without a
// warning.
float Input::getAxisAnalog(std::string_view name) {
    if (s().axes.empty()) addDefaultAxes(s());
    const AxisState* a = findAxisState(name);
    return a ? a->analog : 0.0f;
}

void Input::defineAxis(AxisSettings axis) {
    // The defaults go in first: they are added only while the list is empty, so a custom axis put
    // in before them would keep them out for good.
    if (s().axes.empty()) addDefaultAxes(s());
    if (AxisState* a = findAxisState(axis.name)) {
        // Only the settings change; the ramped and scripted values carry on, so redefining an axis
        // in use does not make it jump to 0.
        a->settings = std::move(axis);
        return;
    }
    s().axes.push_back(AxisState{std::move(axis)});
}

const AxisSettings* Input::findAxis(std::string_view name) {
    if (s().axes.empty()) addDefaultAxes(s());
    const AxisState* a = findAxisState(name);
    // Points into the axis list, so a later defineAxis() that adds an axis may invalidate it.
    return a ? &a->settings : nullptr;
}

// An unknown action reads false without a warning, as does every action until the list is filled
// by beginFrame(), bindAction(), findAction() or reset().
bool Input::getAction(std::string_view name) {
    const ActionState* a = findActionState(name);
    return a && a->held;
}
bool Input::getActionDown(std::string_view name) {
    const ActionState* a = findActionState(name);
    return a && a->wentDown;
}
bool Input::getActionUp(std::string_view name) {
    const ActionState* a = findActionState(name);
    return a && a->wentUp;
}

void Input::bindAction(ActionBinding binding) {
    State& st = s();
    // As with axes, the defaults must be in place before the first custom action, or they would
    // not be added later.
    if (st.actions.empty()) addDefaultActions(st);
    if (ActionState* a = findActionState(binding.name)) {
        a->binding = std::move(binding);
        return;
    }
    st.actions.push_back(ActionState{std::move(binding)});
}

const ActionBinding* Input::findAction(std::string_view name) {
    if (s().actions.empty()) addDefaultActions(s());
    const ActionState* a = findActionState(name);
    return a ? &a->binding : nullptr;
}

const ActionBinding* Input::defaultAction(std::string_view name) {
    for (const ActionBinding& b : builtInActions())
        if (b.name == name) return &b;
    return nullptr;
}

bool Input::getPadControl(PadControl control) {
    const State& st = s();
    for (size_t slot = 0; slot < st.pads.size(); ++slot)
        if (st.pads[slot].connected && padControlHeld(st.pads[slot], slot, control)) return true;
    return false;
}

bool Input::getPadControlDown(PadControl control) {
    const State& st = s();
    for (size_t slot = 0; slot < st.pads.size(); ++slot)
        if (st.pads[slot].connected && padControlWentDown(st.pads[slot], slot, control)) return true;
    return false;
}

Vec3 Input::acceleration() {
    const State& st = s();
    if (st.reading) return *st.reading;
    const float x = st.emulatedTiltX;
    // Completes the vector to length 1 as a sensor at rest would read: a tilt of 0.6 gives z =
    // −0.8. The max keeps the root real if the tilt goes beyond 1.
    return {x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x))};
}

// A reading from a script or a push() also counts, even if no sensor was announced.
bool Input::hasAccelerometer() { return s().sensorPresent || s().reading.has_value(); }
void Input::setAccelerometerPresent(bool present) { s().sensorPresent = present; }

int Input::gamepadCount() {
    int n = 0;
    for (const GamepadState& p : s().pads) n += p.connected ? 1 : 0;
    return n;
}

const GamepadState& Input::gamepad(int slot) {
    static const GamepadState none;
    // An invalid slot gets a blank, disconnected pad, so callers can read the result without
    // checking the slot first.
    if (slot < 0 || slot >= kMaxGamepads) return none;
    return s().pads[static_cast<size_t>(slot)];
}

bool Input::rumble(float low, float high, int ms) {
    // False means nothing was asked of a device: either no handler is set or the duration is not
    // positive.
    if (!s().rumble || ms <= 0) return false;
    return s().rumble(std::clamp(low, 0.0f, 1.0f), std::clamp(high, 0.0f, 1.0f), ms);
}

void Input::setRumbleHandler(std::function<bool(float, float, int)> handler) { s().rumble = std::move(handler); }

Vec2 Input::screenSize() { return s().screen; }

// Starts the script from its beginning and forgets the last one's error and pending clicks, so an
// old release cannot pair with a new press. A null script just stops the current one.
void Input::play(std::shared_ptr<ScriptedInput> script) {
    s().script = std::move(script);
    s().scriptClock = 0.0f;
    s().scriptError.clear();
    s().clickPositions.clear();
    if (s().script) s().script->rewind();
}

// Also false after a script failed, because beginFrame drops it; scriptError() is non-empty in
// that case and tells the two apart.
bool Input::scriptRunning() { return s().script && !s().script->finished(); }
const std::string& Input::scriptError() { return s().scriptError; }
void Input::setClickResolver(ClickResolver resolver) { s().clickResolver = std::move(resolver); }
InputSettings& Input::settings() { return s().settings; }

}  // namespace cs

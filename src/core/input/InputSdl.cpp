// SDL events → Input events. Mouse events that SDL makes up from touches (and touches made up from
// the mouse) are dropped, so each finger or click counts once.

#include "core/input/InputSdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/foundation/Log.h"
#include "core/input/Input.h"

namespace cs::input {

namespace {

// One game-pad slot. A null controller marks the slot free, and instance is meaningful only while
// controller is set; SDL's button, axis and removal events carry that instance id.
struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
};

// The state shared by the start, stop and feed functions. A pad's index in pads is the slot number
// sent as InputEvent::code, so a pad must keep its place for as long as it is connected. The
// subsystems flag is true only between a successful startSdlDevices and the next stopSdlDevices.
struct Devices {
    bool subsystems = false;
    std::array<Pad, Input::kMaxGamepads> pads{};
    SDL_Sensor* accelerometer = nullptr;
    SDL_SensorID accelerometerId = -1;
};

// The one Devices instance, built on first use, so feedSdlEvent finds valid, empty slots even when
// startSdlDevices never ran.
Devices& devices() {
    static Devices d;
    return d;
}

Key keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the number row 1..9, 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_GRAVE: return Key::Grave;
        case SDL_SCANCODE_AC_BACK: return Key::Back;
        default: return Key::None;
    }
}

// Writes out only when it returns true, so a caller must check the result before reading the
// button. SDL's A, B, X and Y become positions: A is South, X is West.
bool padButton(Uint8 b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
        case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
        case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
        case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
        default: return false;
    }
}

// Finds the slot holding an instance id, or −1. The controller check keeps free slots, whose
// instance is −1, from matching.
int slotOf(SDL_JoystickID instance) {
    const Devices& d = devices();
    for (int i = 0; i < Input::kMaxGamepads; ++i)
        if (d.pads[static_cast<size_t>(i)].controller && d.pads[static_cast<size_t>(i)].instance == instance) return i;
    return -1;
}

// Window points → framebuffer pixels for the window under the event (they differ on high-DPI screens).
Vec2 pixelScale(Uint32 windowId) {
    // Window id 0 means that no window is tied to the event; that case and an id SDL no longer
    // knows both leave the coordinates unscaled.
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) return {1, 1};
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
    SDL_GetWindowSize(w, &ww, &wh);
    // Guards the division below against a window without a size. With 1600 pixels over 800 points
    // the factor is 2, so a mouse x of 100 becomes pixel 200.
    if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return {1, 1};
    return {static_cast<float>(pw) / static_cast<float>(ww), static_cast<float>(ph) / static_cast<float>(wh)};
}

// SDL gives finger positions as fractions of the window, so they are multiplied by its pixel size:
// 0.5 across 1920 pixels is 960. Without a usable window the screen size held by Input stands in.
Vec2 fingerPixels(const SDL_TouchFingerEvent& f) {
    Vec2 size = Input::screenSize();
    if (SDL_Window* w = f.windowID ? SDL_GetWindowFromID(f.windowID) : nullptr) {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(w, &pw, &ph);
        if (pw > 0 && ph > 0) size = {static_cast<float>(pw), static_cast<float>(ph)};
    }
    return {f.x * size.x, f.y * size.y};
}

std::int64_t fingerSource(const SDL_TouchFingerEvent& f) {
    // Touch devices number their fingers separately; fold the device in so two screens never collide.
    return static_cast<std::int64_t>(f.fingerId) ^ (static_cast<std::int64_t>(f.touchId) << 20);
}

// Takes SDL's device index, which is valid only for the added event; afterwards the pad is known
// by its instance id. Does nothing until startSdlDevices has succeeded.
void padAdded(int deviceIndex) {
    Devices& d = devices();
    if (!d.subsystems || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::warning("Input", std::string("a game pad could not be opened: ") + SDL_GetError());
        return;
    }
    // The instance id is read from the opened controller, which is why the pad is opened before
    // the check for duplicates.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (slotOf(id) >= 0) {  // SDL reports pads present at start-up twice at times
        // SDL counts how often a controller is opened, so this close undoes only the second open
        // and the slot's own handle stays usable.
        SDL_GameControllerClose(c);
        return;
    }
    // The lowest free slot wins: with slots 0 and 2 taken, a new pad becomes 1. The slot is filled
    // before the event is pushed, so later button and axis events can find it.
    for (int i = 0; i < Input::kMaxGamepads; ++i) {
        Pad& p = d.pads[static_cast<size_t>(i)];
        if (p.controller) continue;
        p.controller = c;
        p.instance = id;
        // SDL may return null for a pad it has no name for, and a std::string must not be built
        // from null, hence the fallback name below.
        const char* name = SDL_GameControllerName(c);
        InputEvent e;
        e.type = InputEvent::Type::GamepadConnected;
        e.code = i;
        e.name = name ? name : "Game pad";
        Log::info("Input", "game pad connected: " + e.name);
        Input::push(std::move(e));
        return;
    }
    Log::info("Input", "a fifth game pad is ignored");
    // No slot took the handle, so it is closed here; a later removal event for this pad finds no
    // slot and is ignored.
    SDL_GameControllerClose(c);
}

// Takes an instance id, unlike padAdded. Clearing the slot makes it free for the next pad, and the
// slot number is kept in a local because the event still has to report it.
void padRemoved(SDL_JoystickID instance) {
    const int slot = slotOf(instance);
    if (slot < 0) return;
    Pad& p = devices().pads[static_cast<size_t>(slot)];
    SDL_GameControllerClose(p.controller);
    p = Pad{};
    InputEvent e;
    e.type = InputEvent::Type::GamepadDisconnected;
    e.code = slot;
    Log::info("Input", "game pad disconnected");
    Input::push(std::move(e));
}

// Installed as Input's rumble handler by startSdlDevices. low and high must lie in 0..1, as they
// are scaled to SDL's 16-bit strengths (0.5 becomes 32767); ms must not be negative. Returns true
// if at least one pad accepted the rumble.
bool rumblePads(float low, float high, int ms) {
    bool any = false;
    for (const Pad& p : devices().pads) {
        if (!p.controller) continue;
        const auto lo = static_cast<Uint16>(low * 65535.0f);
        const auto hi = static_cast<Uint16>(high * 65535.0f);
        // The rumble call stands left of the || so that it runs for each connected pad; with any
        // first, the pads after the first success would be skipped.
        any = SDL_GameControllerRumble(p.controller, lo, hi, static_cast<Uint32>(ms)) == 0 || any;
    }
    return any;
}

// Reads the orientation of display 0. An unknown orientation counts as Portrait, which leaves the
// sensor's axes unturned.
DisplayOrientation currentOrientation() {
    switch (SDL_GetDisplayOrientation(0)) {
        case SDL_ORIENTATION_LANDSCAPE: return DisplayOrientation::Landscape;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return DisplayOrientation::LandscapeFlipped;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: return DisplayOrientation::PortraitFlipped;
        default: return DisplayOrientation::Portrait;
    }
}

}  // namespace

DisplayOrientation orientationFromScreenAngle(int degrees) {
    // C++ keeps the sign in %, so 360 is added to bring negative angles into 0..359: −90 becomes
    // 270.
    const int turned = ((degrees % 360) + 360) % 360;
    // Adding 45 before the division rounds to the nearest quarter turn: 44 gives 0, 45 gives 1 and
    // 270 gives 3, LandscapeFlipped. The final % 4 brings 315..359 back to 0, since (350 + 45) /
    // 90 is 4.
    const int quarter = ((turned + 45) / 90) % 4;
    switch (quarter) {
        case 1: return DisplayOrientation::Landscape;
        case 2: return DisplayOrientation::PortraitFlipped;
        case 3: return DisplayOrientation::LandscapeFlipped;
        default: return DisplayOrientation::Portrait;
    }
}

// Flips the sign and divides by standard gravity, then turns x and y into screen axes; z points
// out of the screen and is the same in each orientation. Held upright in portrait, a reading of
// (0, 9.80665, 0) becomes (0, −1, 0). In Landscape the same pull arrives on the device's x axis,
// and the swap again yields (0, −1, 0).
Vec3 accelerationFromSensor(const float values[3], DisplayOrientation orientation) {
    // SDL reads +g away from the earth; the game's convention reads the pull of gravity (face up: z −1).
    const float x = -values[0] / SDL_STANDARD_GRAVITY;
    const float y = -values[1] / SDL_STANDARD_GRAVITY;
    const float z = -values[2] / SDL_STANDARD_GRAVITY;
    switch (orientation) {
        // Right side up: the device's +x points to the screen's top, its +y to the screen's left.
        case DisplayOrientation::Landscape: return {-y, x, z};
        case DisplayOrientation::LandscapeFlipped: return {y, -x, z};
        case DisplayOrientation::PortraitFlipped: return {-x, -y, z};
        case DisplayOrientation::Portrait: break;
    }
    return {x, y, z};
}

// Repeated calls return true without another SDL_InitSubSystem. SDL counts these calls, so the
// flag keeps one init matched by the one quit in stopSdlDevices. After a failure the flag stays
// false and a later call tries again.
bool startSdlDevices() {
    Devices& d = devices();
    if (d.subsystems) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
        Log::info("Input", std::string("no game pads or sensors: ") + SDL_GetError());
        return false;
    }
    d.subsystems = true;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        // Only the first accelerometer in SDL's list is tried; the loop ends there whether or not
        // it opens. Its instance id is kept because sensor events name their sensor by that id.
        if ((d.accelerometer = SDL_SensorOpen(i))) {
            d.accelerometerId = SDL_SensorGetInstanceID(d.accelerometer);
            Input::setAccelerometerPresent(true);
            Log::info("Input", "accelerometer found: tilt steering reads it");
        }
        break;
    }
    Input::setRumbleHandler(rumblePads);
    return true;
}

// Closes the handles before SDL_QuitSubSystem, because they belong to the subsystems being shut.
// Input is told that the accelerometer and rumble are gone, and the cleared state lets
// startSdlDevices run again. A second call does nothing.
void stopSdlDevices() {
    Devices& d = devices();
    if (!d.subsystems) return;
    for (Pad& p : d.pads) {
        if (p.controller) SDL_GameControllerClose(p.controller);
        p = Pad{};
    }
    if (d.accelerometer) SDL_SensorClose(d.accelerometer);
    d.accelerometer = nullptr;
    d.accelerometerId = -1;
    Input::setAccelerometerPresent(false);
    Input::setRumbleHandler({});
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    d.subsystems = false;
}

// raw must point to a complete SDL_Event and is read only during the call. Each case converts its
// event and hands it to Input::push, where it waits for the next Input::beginFrame.
void feedSdlEvent(const void* raw) {
    if (!raw) return;
    const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) return;  // held keys are state, not a stream of presses
            const Key k = keyFromScancode(ev.key.keysym.scancode);
            if (k != Key::None) Input::push(InputEvent::keyChange(k, ev.type == SDL_KEYDOWN));
            return;
        }
        case SDL_MOUSEMOTION: {
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            // SDL reports the mouse in window points while InputEvent positions are framebuffer
            // pixels, so both coordinates are scaled here and in the button case.
            const Vec2 s = pixelScale(ev.motion.windowID);
            InputEvent e;
            e.type = InputEvent::Type::PointerMove;
            e.position = {static_cast<float>(ev.motion.x) * s.x, static_cast<float>(ev.motion.y) * s.y};
            Input::push(std::move(e));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return;
            int code = -1;
            if (ev.button.button == SDL_BUTTON_LEFT) code = 0;
            else if (ev.button.button == SDL_BUTTON_RIGHT) code = 1;
            else if (ev.button.button == SDL_BUTTON_MIDDLE) code = 2;
            // Other buttons, such as the side buttons of a mouse, have no code in InputEvent and
            // are dropped.
            if (code < 0) return;
            const Vec2 s = pixelScale(ev.button.windowID);
            InputEvent e;
            e.type = InputEvent::Type::MouseButton;
            e.code = code;
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            e.position = {static_cast<float>(ev.button.x) * s.x, static_cast<float>(ev.button.y) * s.y};
            Input::push(std::move(e));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            using T = InputEvent::Type;
            const T t = ev.type == SDL_FINGERDOWN ? T::TouchDown : ev.type == SDL_FINGERUP ? T::TouchUp : T::TouchMove;
            Input::push(InputEvent::touch(t, fingerSource(ev.tfinger), fingerPixels(ev.tfinger)));
            return;
        }
        // The which field changes meaning: a device index when a pad is added, an instance id when
        // it is removed. The two must not be swapped.
        case SDL_CONTROLLERDEVICEADDED: padAdded(ev.cdevice.which); return;
        case SDL_CONTROLLERDEVICEREMOVED: padRemoved(ev.cdevice.which); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int slot = slotOf(ev.cbutton.which);
            GamepadButton b;
            // The order matters for b, which has no value until padButton returns true. Events
            // from pads without a slot and buttons without a GamepadButton end here.
            if (slot < 0 || !padButton(ev.cbutton.button, b)) return;
            InputEvent e;
            e.type = InputEvent::Type::GamepadButtonChange;
            e.code = slot;
            e.button = b;
            e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            Input::push(std::move(e));
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int slot = slotOf(ev.caxis.which);
            // The upper bound on the axis also serves the switch below, whose default case can
            // then only be the right trigger.
            if (slot < 0 || ev.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return;
            InputEvent e;
            e.type = InputEvent::Type::GamepadAxisValue;
            e.code = slot;
            // SDL's axis range is −32768..32767, so the lowest value would give slightly less than
            // −1 without the clamp.
            float v = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
            switch (ev.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: e.axis = GamepadAxis::LeftX; break;
                case SDL_CONTROLLER_AXIS_LEFTY: e.axis = GamepadAxis::LeftY; v = -v; break;  // SDL's y points down
                case SDL_CONTROLLER_AXIS_RIGHTX: e.axis = GamepadAxis::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: e.axis = GamepadAxis::RightY; v = -v; break;
                // Triggers report 0..1, so anything below zero is cut to 0.
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: e.axis = GamepadAxis::LeftTrigger; v = std::max(v, 0.0f); break;
                default: e.axis = GamepadAxis::RightTrigger; v = std::max(v, 0.0f); break;
            }
            e.value = v;
            Input::push(std::move(e));
            return;
        }
        case SDL_SENSORUPDATE: {
            const Devices& d = devices();
            // Accepts only the accelerometer opened by startSdlDevices; readings of another sensor
            // would otherwise be taken for tilt.
            if (!d.accelerometer || ev.sensor.which != d.accelerometerId) return;
            Input::push(InputEvent::acceleration(accelerationFromSensor(ev.sensor.data, currentOrientation())));
            return;
        }
        case SDL_WINDOWEVENT: {
            // Once the window loses focus, the release of a held key may go to another window, so
            // everything is let go now rather than staying pressed.
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
                ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                InputEvent e;
                e.type = InputEvent::Type::ReleaseAll;
                Input::push(std::move(e));
            } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_SHOWN) {
                // The size is asked for in pixels because the event itself carries window points,
                // which differ on high-DPI screens. A window that is already gone sends nothing.
                if (SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID)) {
                    int pw = 0, ph = 0;
                    SDL_GetWindowSizeInPixels(w, &pw, &ph);
                    InputEvent e;
                    e.type = InputEvent::Type::ScreenSize;
                    e.position = {static_cast<float>(pw), static_cast<float>(ph)};
                    Input::push(std::move(e));
                }
            }
            return;
        }
        // Sent on mobile systems just before the app leaves the foreground, after which a finger's
        // or key's release may not arrive.
        case SDL_APP_WILLENTERBACKGROUND: {
            InputEvent e;
            e.type = InputEvent::Type::ReleaseAll;
            Input::push(std::move(e));
            return;
        }
        default: return;
    }
}

}  // namespace cs::input

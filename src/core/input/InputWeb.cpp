// The browser's input that SDL does not bring (web/loader.js calls these): the device's motion
// sensor for tilt steering, and the browser's back gesture as the game's back (Escape). Keys, mouse,
// touches and game pads arrive through SDL as natively.

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <cmath>

#include "core/foundation/Log.h"
#include "core/input/Input.h"
#include "core/input/InputSdl.h"
#include "core/input/Key.h"

extern "C" {

/// A reading of the device's acceleration including gravity (m/s², the device's axes, as the
/// browser's devicemotion event gives it) with the screen's orientation angle in degrees.
EMSCRIPTEN_KEEPALIVE void countersteer_web_motion(double x, double y, double z, int screenAngle) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    if (!cs::Input::hasAccelerometer()) cs::Log::info("Input", "the device's motion sensor steers by tilt");
    cs::Input::setAccelerometerPresent(true);
    // The browser's axes and sign are the ones SDL reads from a phone's sensor: at rest the
    // reading points away from the earth.
    const float values[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    cs::Input::push(cs::InputEvent::acceleration(
        cs::input::accelerationFromSensor(values, cs::input::orientationFromScreenAngle(screenAngle))));
}

/// The browser's back (gesture, button or key): the game's back, as a press of the system back
/// button, which goes back whatever key the player gave the pause.
EMSCRIPTEN_KEEPALIVE void countersteer_web_back() {
    cs::Input::push(cs::InputEvent::keyChange(cs::Key::Back, true));
    cs::Input::push(cs::InputEvent::keyChange(cs::Key::Back, false));
}

}

#endif

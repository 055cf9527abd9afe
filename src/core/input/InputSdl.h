#pragma once
// The SDL back-end of Input. Nothing of SDL shows here: events arrive as `const SDL_Event*` passed
// as `const void*`. The app wires it like this:
//
//     cs::input::startSdlDevices();                       // after SDL's video is up
//     window->setEventListener([](const void* e) { cs::input::feedSdlEvent(e); });
//     engine.pollInput = [] { cs::Input::beginFrame(); };
//     ...
//     cs::input::stopSdlDevices();                        // before SDL quits

#include "core/foundation/Vec.h"

namespace cs::input {

/// Opens SDL's game-controller and sensor subsystems, the accelerometer if the device has one, and
/// installs game-pad rumble. Pads already plugged in arrive as device-added events. Returns false
/// (with one log line) when the subsystems are unavailable; keys, mouse and touch still work.
bool startSdlDevices();
/// Closes the pads and the sensor and shuts the subsystems opened by startSdlDevices.
void stopSdlDevices();

/// Turns one SDL event into input events (keys, mouse, fingers, game pads, the accelerometer, focus
/// and window size). Events of other kinds are ignored. Safe to call without startSdlDevices.
void feedSdlEvent(const void* sdlEvent);

/// Display orientations as the accelerometer mapping needs them.
enum class DisplayOrientation { Portrait, PortraitFlipped, Landscape, LandscapeFlipped };

/// An accelerometer reading of SDL (m/s², device axes in the natural orientation, at rest pointing away
/// from the earth) as Input::acceleration reports it: g, screen axes as the player holds the device,
/// lying face up reads (0, 0, −1). `Landscape` is the right side of the portrait device up.
[[nodiscard]] Vec3 accelerationFromSensor(const float values[3], DisplayOrientation orientation);

/// The orientation a browser reports as the screen's angle (degrees counter-clockwise from the
/// device's natural portrait: 90 is the right side up). Angles off the quarter turns round to the
/// nearest one; negative angles (older browsers report −90) count as the same turn.
[[nodiscard]] DisplayOrientation orientationFromScreenAngle(int degrees);

}  // namespace cs::input

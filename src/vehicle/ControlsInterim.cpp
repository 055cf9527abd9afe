// Interim definitions of the canvas pedals, control switch and car input, so the car links before
// their full versions land (they replace this file).

#include "vehicle/Accelerate.h"
#include "vehicle/CarInputController.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/HandBrake.h"

namespace cs {

void Accelerate::describe(Fields<Accelerate>&) {}
// Clears only the flag; acc keeps its value until the next start or stop call.
void Accelerate::OnStart() { pressed = false; }
// Pointer events use the same start and stop methods that other code can call, so both routes
// leave the same state.
void Accelerate::OnPointerDown(const PointerEvent&) { OnStartAcceleration(); }
void Accelerate::OnPointerUp(const PointerEvent&) { OnStopAcceleration(); }
void Accelerate::OnStartAcceleration() { pressed = true; acc = 1; }
// No holders are counted here: the first release ends the press, even with another finger still
// down.
void Accelerate::OnStopAcceleration() { pressed = false; acc = 0; }

void Decelerate::describe(Fields<Decelerate>&) {}
void Decelerate::OnStart() { pressed = false; }
void Decelerate::OnPointerDown(const PointerEvent&) { OnStartDeceleration(); }
void Decelerate::OnPointerUp(const PointerEvent&) { OnStopDeceleration(); }
// Braking is the negative direction: dcc goes straight to -1 and acc to 1, with no ramp in
// between.
void Decelerate::OnStartDeceleration() { pressed = true; dcc = -1; }
void Decelerate::OnStopDeceleration() { pressed = false; dcc = 0; }

void HandBrake::describe(Fields<HandBrake>&) {}
void HandBrake::OnPointerDown(const PointerEvent&) { press(); }
void HandBrake::OnPointerUp(const PointerEvent&) { release(); }
// The hand brake is a plain on/off flag with no axis value.
void HandBrake::press() { hb = true; }
void HandBrake::release() { hb = false; }

void ControlChange::describe(Fields<ControlChange>&) {}
void ControlChange::OnStart() {}
// Nothing to undo, since OnStart above subscribes to nothing.
void ControlChange::OnDisable() {}

void CarInputController::describe(Fields<CarInputController>&) {}
void CarInputController::OnCreate() {}
void CarInputController::OnStart() {}
void CarInputController::OnFrame() {}

}  // namespace cs

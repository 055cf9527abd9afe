/*
 * Keeps the pulled state of the hand brake for several holders at once. hold() and letGo()
 * maintain the set of holders and call press() and release() when it fills or empties; those two
 * set hb, switch the brake lights and, on a moving car, start the sound. OnFrame draws the button
 * from hb.
 */
#include "vehicle/HandBrake.h"

#include "audio/CarSoundController.h"
#include "garage/CarSetup.h"
#include "level/Game.h"
#include "vehicle/CarInputController.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

DriftController* playerCar() { return Game::ins ? Game::ins->getPlayerCar() : nullptr; }

void setBrakeLights(DriftController& car, bool on) {
    if (auto* input = car.getComponent<CarInputController>()) {
        on ? input->brakeLightsON() : input->brakeLightsOFF();
    } else if (CarSetup* setup = car.getCarSetup()) {
        on ? setup->brakeLightsON() : setup->brakeLightsOFF();
    }
}

}  // namespace

void HandBrake::describe(Fields<HandBrake>&) {}

void HandBrake::OnFrame() { showHeld(transform(), hb); }

void HandBrake::press() {
    // Set before the car is looked up, so the button shows as held even without a car.
    hb = true;
    DriftController* car = playerCar();
    if (!car) return;
    setBrakeLights(*car, true);
    // The squeal only when the tyres actually slide: a parked car pulls its hand brake silently.
    if (car->getCurrentSpeed() > 1.0f) {
        CarSoundController* sound = car->carSoundController ? car->carSoundController.get() : car->getComponent<CarSoundController>();
        if (sound) sound->playHandBrakeSound();
    }
}

void HandBrake::release() {
    hb = false;
    if (DriftController* car = playerCar()) setBrakeLights(*car, false);
}

void HandBrake::hold(int source) {
    const bool wasFree = holders_.empty();
    holders_.add(source);
    // The second test pulls the brake again when release() was called directly while holders
    // remained.
    if (wasFree || !hb) press();
}

void HandBrake::letGo(int source) {
    if (holders_.remove(source) && hb) release();
}

}  // namespace cs

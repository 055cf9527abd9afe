#pragma once
// Makes a car's light flares flicker: fast and without end on request (the hazard-light buttons of
// the level shop and the garage), or by itself for 10 s, at most every 30 s, when the camera looks
// into the lights from 50 to 150 m away. The flares sit under `lightsParent`, whose object is
// switched off and on; it must not be this component's own object.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "garage/HazardLights.h"

namespace cs {

class LensFlareBlink : public Component, public HazardLights {
public:
    static void describe(Fields<LensFlareBlink>& f);

    void OnStart() override;
    void OnPhysicsStep() override;

    /// Starts or stops the forced flicker; the lights are left on. True when it now flickers.
    bool toggleBlink() override;
    /// Ends the forced flicker with the lights on.
    void stopBlink() override;
    /// Flickers for `dur` seconds, unless a flicker sequence already runs.
    void blinkLights(float dur);

    [[nodiscard]] bool isForceBlinking() const { return forceBlink; }
    [[nodiscard]] bool isBlinkAnimationRunning() const { return blinkAnimationStarted; }
    [[nodiscard]] bool lightsOn() const;

    bool blinkAnimation = false;     // flicker by itself when seen from afar
    Ref<SceneObject> lightsParent;   // holds the flares; switched on and off

private:
    Sequence blinkSequence(float length);
    void setLights(bool on);
    void invertLights();

    float nextBlinkTime = 0;  // game time, s
    bool blinkAnimationStarted = false;
    bool forceBlink = false;
};

}  // namespace cs

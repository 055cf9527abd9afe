#pragma once
// A car's hazard-light flicker as the showroom's blink button drives it. The effects folder
// implements it (effects/LensFlareBlink); the showroom finds it among the shown car's objects.

namespace cs {

class HazardLights {
public:
    /// Flips the flicker, switches the lights on; returns whether it now flickers.
    virtual bool toggleBlink() = 0;
    /// Ends the flicker with the lights on.
    virtual void stopBlink() = 0;

protected:
    HazardLights() = default;
    HazardLights(const HazardLights&) = default;
    HazardLights& operator=(const HazardLights&) = default;
    ~HazardLights() = default;
};

}  // namespace cs

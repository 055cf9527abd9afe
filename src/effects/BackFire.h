#pragma once
// An exhaust flame: plays the particle system on this object while the car's back-fire flag is
// up (the drive train raises it in short flashes on gear changes), stops it otherwise.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DriftController;
class ParticleSystem;

class BackFire : public Component {
public:
    static void describe(Fields<BackFire>& f);

    void OnStart() override;
    void OnFrame() override;

    Ref<DriftController> driftController;  // the car at the transform root, found on start

private:
    ParticleSystem* flame = nullptr;
};

}  // namespace cs

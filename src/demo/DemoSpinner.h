#pragma once
// The "Demo" scene's turntable: turns its object and logs, every `reportEvery` seconds, the game
// time, its yaw and the physics steps counted so far, so a headless run of that scene shows the
// loop, the physics steps and a timed sequence at work.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DemoSpinner : public Component {
public:
    static void describe(Fields<DemoSpinner>& f);

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override { ++physicsSteps_; }

    float degreesPerSecond = 90.0f;  // deg/s
    float reportEvery = 1.0f;        // s

private:
    Sequence reportSequence();
    long long physicsSteps_ = 0;
};

}  // namespace cs

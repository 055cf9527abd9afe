#pragma once
// Re-paints the car held by this object at random every 0.2 s, from 1 s after start: a showcase
// car cycling through looks. Nothing is saved.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSetup;

class RandomizeVisuals : public Component {
public:
    static void describe(Fields<RandomizeVisuals>& f);

    void OnStart() override;
    void OnFrame() override;

private:
    float randomizeTime = 0;  // game time of the next new look
    CarSetup* cs = nullptr;
};

}  // namespace cs

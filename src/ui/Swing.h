#pragma once
// Moves its object back and forth along one of its own axes, reversing every `duration` seconds,
// while the level has not ended. The first reversal is at its start, so with direction +1 it first
// moves towards the negative axis.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Swing : public Component {
public:
    static void describe(Fields<Swing>& f);

    void OnStart() override;
    void OnFrame() override;

    float speed = 1;         // units/s
    int direction = 1;       // current direction, +1 or −1
    std::string axis = "x";  // own axis: "x" right, "y" up, "z" forward
    float duration = 1;      // s between reversals

private:
    float swingTime = 0;        // game time of the next reversal, s
    bool reportedAxis = false;  // a wrong axis is logged once, not every frame
};

}  // namespace cs

#pragma once
// The data of one level template, on the template's root.

#include <string>

#include "core/scene/Component.h"
#include "core/foundation/Vec.h"
#include "core/scene/Fields.h"

namespace cs {

class Level : public Component {
public:
    static void describe(Fields<Level>& f);

    std::string levelName;         // also the prefix of the level's best-lap key
    int lapCount = 1;              // laps of a race
    float nextNodeThreshold = 12;  // m; handed to the computer driver
    float recklessness = 1;        // the computer driver's multiplier on every speed limit (difficulty)
    float bendThrottleFrom = 0;    // 0..0.95: the driver lifts in bends only above this share of the limit (0: always)
    int levelXP = 10;              // experience paid on completion
    bool freeRide = false;         // no opponent, no countdown; ends at the track exit
    // The opponent of this track: a car index of the gameplay scene's car list (-1: the player's
    // own car), and its paint (alpha 0: random paint, as everywhere else).
    int opponentCar = -1;
    Color opponentPaint{0, 0, 0, 0};
};

}  // namespace cs

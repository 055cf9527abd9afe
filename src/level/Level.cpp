/*
 * Registers the level template's authored fields, each text key paired with its member; a field
 * left out here is not known to the Fields table.
 */
#include "level/Level.h"

namespace cs {

void Level::describe(Fields<Level>& f) {
    f.add("levelName", &Level::levelName);
    f.add("lapCount", &Level::lapCount);
    f.add("nextNodeThreshold", &Level::nextNodeThreshold);
    f.add("recklessness", &Level::recklessness);
    f.add("bendThrottleFrom", &Level::bendThrottleFrom);
    f.add("levelXP", &Level::levelXP);
    f.add("freeRide", &Level::freeRide);
    f.add("opponentCar", &Level::opponentCar);
    f.add("opponentPaint", &Level::opponentPaint);
}

}  // namespace cs

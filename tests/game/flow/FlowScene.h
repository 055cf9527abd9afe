#pragma once
// A small gameplay scene for the flow tests: the interface names the game flow looks for, a game
// with `levels` level templates and `cars` car templates. Level n has n laps, two spawn points, a
// route of `routeMarkers` markers, and a "TrackFinish" and a "TrackExit" trigger; the levels listed
// in `freeRides` are free rides.

#include <set>
#include <string>

namespace cs::test {

std::string flowScene(int levels = 3, int cars = 4, const std::set<int>& freeRides = {}, int routeMarkers = 20);

}  // namespace cs::test

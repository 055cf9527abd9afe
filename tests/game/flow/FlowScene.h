#pragma once
// A small gameplay scene for the flow tests: the interface names the game flow looks for, a game
// with `levels` level templates (each with two spawn points; the ones listed in `freeRides` are
// free rides) and `cars` car templates.

#include <set>
#include <string>

namespace cs::test {

std::string flowScene(int levels = 3, int cars = 4, const std::set<int>& freeRides = {});

}  // namespace cs::test

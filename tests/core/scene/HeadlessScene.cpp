/*
 * Holds the one list that test components append their hooks to, and empties it whenever a fixture
 * is constructed.
 */
#include "core/scene/HeadlessScene.h"

#include "core/scene/TestComponents.h"

namespace cs::test {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

std::vector<std::string> journalWith(const std::string& prefix) {
    std::vector<std::string> out;
    // Searching back from position 0 can match only at the start, which makes this a prefix test.
    for (const std::string& e : journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

HeadlessScene::HeadlessScene() {
    registerTestComponents();
    journal().clear();
}

}  // namespace cs::test

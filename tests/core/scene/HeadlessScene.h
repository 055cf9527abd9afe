#pragma once
// The scene tests' fixture: the shared engine fixture with the test components registered and the
// journal of their hooks cleared.

#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace cs::test {

/// Every hook of every Probe appends "name:Hook" here.
std::vector<std::string>& journal();
/// Entries of the journal that start with `prefix`.
std::vector<std::string> journalWith(const std::string& prefix);

class HeadlessScene : public EngineFixture {
protected:
    HeadlessScene();
};

}  // namespace cs::test

#pragma once
// Every store a kill during a deal can leave behind, for checking that a deal reaches the disk
// whole or not at all. While it lives, the game writes to a store on a simulated disk holding the
// installed store's values; it records that store as the deal found it, and again after each
// commit. A kill between two commits leaves the last one; a kill (or a power cut) within a commit
// leaves the one before, which the store's own power-cut tests prove. So the stores recorded are
// exactly the ones the next start can find.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/PreferenceStore.h"

namespace cs::test {

class SimulatedDisk;

class KillPoints {
public:
    KillPoints();
    ~KillPoints();
    KillPoints(const KillPoints&) = delete;
    KillPoints& operator=(const KillPoints&) = delete;

    /// [0]: before the deal; then one per commit, in order.
    [[nodiscard]] const std::vector<std::unique_ptr<PreferenceStore>>& stores() const { return stores_; }
    [[nodiscard]] const PreferenceStore& last() const { return *stores_.back(); }
    [[nodiscard]] int commits() const { return static_cast<int>(stores_.size()) - 1; }
    /// Fails the test once for each recorded store for which `problem` says what is wrong (an
    /// empty answer: the store is consistent).
    void expectEach(const std::function<std::string(const PreferenceStore&)>& problem) const;

private:
    void record();

    std::unique_ptr<SimulatedDisk> disk_;
    std::unique_ptr<PreferenceStore> store_;
    PreferenceStore* previous_;
    std::vector<std::unique_ptr<PreferenceStore>> stores_;
};

}  // namespace cs::test

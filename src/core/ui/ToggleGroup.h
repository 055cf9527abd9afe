#pragma once
// Keeps at most one of its toggles on (exactly one, unless allowSwitchOff). Toggles join it through
// their `group` field while they are enabled.

#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Ref.h"

namespace cs {

class Toggle;

class ToggleGroup : public Component {
public:
    void OnStart() override;
    static void describe(Fields<ToggleGroup>& f);

    [[nodiscard]] std::vector<Toggle*> activeToggles() const;
    [[nodiscard]] std::vector<Toggle*> toggles() const;
    /// Every toggle off, even without allowSwitchOff.
    void setAllTogglesOff(bool notify = true);
    /// With allowSwitchOff false, turns the first toggle on if none is; with several on, keeps the first.
    void ensureValidState();

    // Called by Toggle.
    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);
    void notifyToggleOn(Toggle& on, bool notify);

    bool allowSwitchOff = false;

private:
    friend class Toggle;
    std::vector<Ref<Toggle>> toggles_;
    bool forcingOff_ = false;
};

}  // namespace cs

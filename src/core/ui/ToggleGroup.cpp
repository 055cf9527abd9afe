/*
 * Keeps a group's toggles exclusive by switching members off, with the list held in order of
 * registration. The loops that switch toggles run over a fresh vector of pointers, so a listener
 * that joins or leaves the group does not disturb the iteration. The check at start settles
 * whatever mix of states the scene began with.
 */
#include "core/ui/ToggleGroup.h"

#include <algorithm>

#include "core/ui/Toggle.h"

namespace cs {

void ToggleGroup::describe(Fields<ToggleGroup>& f) { f.add("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void ToggleGroup::OnStart() { ensureValidState(); }

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : toggles_)
        if (Toggle* t = r.get()) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn) out.push_back(t);
    return out;
}

void ToggleGroup::registerToggle(Toggle& t) {
    for (const Ref<Toggle>& r : toggles_)
        if (r.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::unregisterToggle(Toggle& t) {
    // Entries whose toggle is gone are dropped here too.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
    for (Toggle* t : toggles())
        if (t != &on && t->isOn) t->set(false, notify);
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    forcingOff_ = true;
    for (Toggle* t : toggles()) t->set(false, notify);
    forcingOff_ = false;
}

void ToggleGroup::ensureValidState() {
    std::vector<Toggle*> all = toggles();
    if (all.empty()) return;
    std::vector<Toggle*> on = activeToggles();
    if (on.empty()) {
        if (!allowSwitchOff) all.front()->setIsOn(true);
        return;
    }
    // With the first, third and fourth toggles on, this switches off the third and fourth.
    for (size_t i = 1; i < on.size(); ++i) on[i]->set(false, true);
}

}  // namespace cs

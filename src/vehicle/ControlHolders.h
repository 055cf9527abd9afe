#pragma once
// Who is holding one of the shared driving controls: each finger on it, and the keys and the game
// pad of the player's car input. A control lets go only when its last holder does, so a key and a
// finger never release each other.

#include <algorithm>
#include <vector>

namespace cs {

class Transform;

/// A held control shrinks a little under the finger, as a pressed pedal gives way.
inline constexpr float kHeldScale = 0.92f;
/// Shows `held` on the control's own element.
void showHeld(Transform& control, bool held);

/// Holder ids besides the pointers (fingers and the mouse use their pointer id, 0 and up).
namespace holder {
/// The player's bound keys and pad buttons, through the input's actions: an action stays down
/// while any of its keys or buttons is held, so W and Up, or a key and a trigger, never release
/// each other.
inline constexpr int kLetterKeys = -1;
}  // namespace holder

class ControlHolders {
public:
    /// True when `source` was not holding yet.
    bool add(int source) {
        if (holds(source)) return false;
        sources_.push_back(source);
        return true;
    }
    /// True when, after `source` let go, nobody holds the control (also when `source` never held
    /// it: a key that went down before the scene started still releases an idle control).
    bool remove(int source) {
        std::erase(sources_, source);
        return sources_.empty();
    }
    [[nodiscard]] bool holds(int source) const { return std::find(sources_.begin(), sources_.end(), source) != sources_.end(); }
    [[nodiscard]] bool empty() const { return sources_.empty(); }

private:
    std::vector<int> sources_;
};

}  // namespace cs

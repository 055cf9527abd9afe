#pragma once
// Where the player's car is, for the opponents' sounds to fade with their distance to it. The level
// folder implements it (level/Game) and publishes itself in `current` while it lives.

#include <optional>

#include "core/foundation/Vec.h"

namespace cs {

class PlayerCarPosition {
public:
    static inline PlayerCarPosition* current = nullptr;

    /// The player's car's position; none while the level has no player's car.
    [[nodiscard]] virtual std::optional<Vec3> playerCarPosition() const = 0;

protected:
    PlayerCarPosition() = default;
    PlayerCarPosition(const PlayerCarPosition&) = default;
    PlayerCarPosition& operator=(const PlayerCarPosition&) = default;
    ~PlayerCarPosition() = default;
};

}  // namespace cs

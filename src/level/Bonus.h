#pragma once
// A pick-up on a track: it spins in place and, when the player's car drives through its trigger,
// flies off towards the top of the screen and pays its amount in coins (Game::collectBonus). It
// pays once: the trigger is switched off the moment it is touched.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Bonus : public Component {
public:
    static void describe(Fields<Bonus>& f);
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    void startPickupAnimation();

    // Authored.
    int amount = 5;              // coins
    float rotationSpeed = 2;     // x 60 deg/s
    bool randomRotation = true;  // start at a random heading

    // State.
    bool pickupAnimation = false;

    /// Metres the pick-up rises on its way off before it is removed.
    static constexpr float kFlyAwayHeight = 20.0f;

private:
    float flyFrom_ = 0;  // height where the fly-away started, m
};

}  // namespace cs

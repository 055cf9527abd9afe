#pragma once
// A tyre's skid mark, its smoke and, on the player's car, the drift reward. The mark is the first
// trail renderer on this object or below it, black with an alpha that follows the rear-right
// wheel's slip; the smoke is the first particle system, fed by distance while the tyre slides. A
// sustained slide of the player's car pays every 0.1 s, times a multiplier that climbs from 1 by
// one for every 5 s of sliding (faster with the hand brake) up to X5, shown as "X2" to "X5".
// A chain, a slide whose multiplier has been shown, ends where the multiplier goes back to 1 or
// falls below 2, and its last score is shown once more with the reason under it ("X3" over
// "straightened").
//
// The object follows the contact patch of wheel `markWheel` (when set), so each rear tyre draws
// its own mark on the road while all of them read the rear-right wheel's slip.

#include <string>

#include "core/physics/WheelFrictionCurve.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSoundController;
class DriftController;
class HandBrake;
class ParticleSystem;
class RigidBody;
class TrailRenderer;

/// What the car's rear tyres did in one physics step, as the skid mark reads it.
struct SkidInput {
    bool grounded = false;   // the rear-right wheel touches the ground
    float sideways = 0;      // |sideways slip| of the rear-right wheel
    float forward = 0;       // |forward slip|
    bool rearDown = false;   // both rear wheels touch the ground
    float speedMph = 0;
    bool handBrake = false;  // the car's hand-brake control is held
    bool aiCar = false;
    int controlType = 0;     // the settings' control type
    float dt = 0.02f;        // s
    float now = 0;           // game time, s
};

/// Why a drift chain ended: each is one of the places where the multiplier goes back to 1 or
/// falls below 2 while its score is shown.
enum class DriftChainEnd {
    None,
    Straightened,   // the rear tyre gripped again
    LeftTheGround,  // the rear-right wheel came off the road
    TooSlow,        // below 15 mph the multiplier decayed under 2
    MaxedOut,       // X5 was reached and the multiplier starts over
};

/// What one step asks of the mark, the smoke, the car audio and the level's money.
struct SkidOutcome {
    float markAlpha = 0;      // the mark's start colour is black with this alpha
    bool clearMark = false;   // the mark faded out: remove its points
    float smokeRate = 0;      // particles per metre
    bool startSmoke = false;
    bool squeal = false;      // playSkidSound
    int money = 0;            // added to the level's earned money
    int multiplier = 0;       // shown as "X" and this when 2 or more
    DriftChainEnd chainEnd = DriftChainEnd::None;  // a chain ended in this step, and why
    int chainScore = 0;       // the multiplier the ended chain showed last
    bool refreshMoney = false;  // the earned-money display is refreshed
};

class Skidmark : public Component {
public:
    static void describe(Fields<Skidmark>& f);

    void OnStart() override;
    void OnPhysicsStep() override;

    /// Advances the mark, smoke and drift reward by one step (OnPhysicsStep feeds it the car).
    SkidOutcome advance(const SkidInput& in);

    /// The mark's alpha a slide aims for: (forward + sideways slip) × 0.2, within 0.05..0.3.
    [[nodiscard]] static float targetAlpha(float forwardSlip, float sidewaysSlip);
    /// The feedback message of a step: "X" and the multiplier, with the reason on a second line
    /// when a chain ended; empty when the step shows nothing.
    [[nodiscard]] static std::string feedbackMessage(const SkidOutcome& out);
    /// A chain's end reason as the player reads it, one to three words.
    [[nodiscard]] static const char* reasonText(DriftChainEnd why);
    /// Sideways slip above which the tyre counts as sliding: 0.01 with tilt steering, else 0.05.
    [[nodiscard]] static float slipThreshold(int controlType);

    [[nodiscard]] float getSkidTime() const { return skidTime; }
    [[nodiscard]] TrailRenderer* getTrail() const { return trail; }
    [[nodiscard]] ParticleSystem* getSmoke() const { return skidSmoke; }

    float skidSensitivity = 1;  // 0..2; read by the particle variant only
    float maxSmokeRate = 25;    // particles per metre at the most
    int markWheel = -1;         // the wheel whose contact patch the mark follows; −1: stays put

private:
    void followContactPatch();
    void apply(const SkidOutcome& out);
    void endChain(SkidOutcome& out, DriftChainEnd why);

    TrailRenderer* trail = nullptr;
    ParticleSystem* skidSmoke = nullptr;
    DriftController* dc = nullptr;
    RigidBody* rb = nullptr;
    ParticleSystem* ps = nullptr;
    WheelHit hit;
    HandBrake* mobilHandBrake = nullptr;
    CarSoundController* carSoundController = nullptr;
    float smokeRate = 0;  // particles per metre
    float moneyTime = 0;  // game time of the next reward tick
    float skidTime = 1;   // multiplier accumulator
    int shownMultiplier = 0;  // the multiplier this chain showed last; 0: no chain
    float markAlpha = 0;
};

}  // namespace cs

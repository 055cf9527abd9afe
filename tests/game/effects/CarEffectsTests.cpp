// Brake lights, exhaust flames, rim blur, counter-steer smoke and the scene helpers, on the
// shipped car templates.

#include <vector>

#include "core/input/Input.h"
#include "core/physics/WheelCollider.h"
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "effects/BackFire.h"
#include "effects/BlurTyre.h"
#include "effects/BrakeLights.h"
#include "effects/Movement.h"
#include "effects/ParticleManager.h"
#include "effects/RandomizeVisuals.h"
#include "effects/SmokeTrail.h"
#include "garage/CarSetup.h"
#include "game/vehicle/DriveScene.h"
#include "vehicle/CarBody.h"
#include "vehicle/Decelerate.h"
#include "vehicle/HandBrake.h"

namespace cs::test {
namespace {

// The player's on-screen brake and hand brake, as the gameplay canvas has them.
constexpr const char* kControls = R"(, {"name": "Decelerate", "components": [{"type": "Decelerate"}]},
    {"name": "HandBrake", "components": [{"type": "HandBrake"}]})";

// Adds to the driving scene a way to hold keys and to read the tail lights. Effects are judged by
// what they leave on the car, such as a material's name, a texture or a playing particle system,
// rather than by their internal state.
class CarEffects : public DriveScene {
protected:
    // A pushed event is taken up by a frame, so one is run before returning. The key stays down
    // until a second call releases it.
    void key(Key k, bool down) {
        Input::push(InputEvent::keyChange(k, down));
        frames(1);
    }
    // Lit and unlit are two different materials put into the body's BrakeLights slot, so the name
    // in that slot tells the state.
    static std::string tailMaterial(const DriftController& car) {
        const CarBody* body = car.object().getComponentInChildren<CarBody>();
        return body->object().getComponent<MeshRenderer>()->sharedMaterial(CarBody::BrakeLights)->name;
    }
};

TEST_F(CarEffects, BrakeLightsFollowThePlayersBrakeSpaceAndHandBrakeOnEveryCar) {
    DriftController& player = spawn("Coupe.json", true, 0, kControls);
    // The second car is a copy of the template, switched on only after it has been made an
    // opponent and moved 10 m aside. Its components therefore start in that role and clear of the
    // player's car.
    SceneObject& other = scene().instantiate(*scene().findIncludingInactive("Holder/Car"));
    other.getComponent<DriftController>()->setAICar();
    other.transform().setPosition({10, 0.05f, 0});
    other.setActive(true);
    frames(2);
    const DriftController& opponent = *other.getComponent<DriftController>();
    auto& brake = *scene().find("Decelerate")->getComponent<Decelerate>();
    auto& handBrake = *scene().find("HandBrake")->getComponent<HandBrake>();
    EXPECT_EQ(tailMaterial(player), "tail lights off");

    struct Case {
        const char* name;
        std::function<void(bool)> hold;
    };
    // Each control is held in its own way: the brake pedal reads -1 while pressed and 0 when
    // released, Space goes through the input queue, and the hand brake is a flag.
    for (const Case& c : {Case{"brake", [&](bool on) { brake.dcc = on ? -1.0f : 0.0f; frames(1); }},
                          Case{"Space", [&](bool on) { key(Key::Space, on); }},
                          Case{"hand brake", [&](bool on) { handBrake.hb = on; frames(1); }}}) {
        SCOPED_TRACE(c.name);
        c.hold(true);
        // One more frame, so that the check does not hang on the order in which the control, the
        // cars and the lights update.
        frames(1);
        EXPECT_EQ(tailMaterial(player), "tail lights on");
        EXPECT_EQ(tailMaterial(opponent), "tail lights on") << "the controls are the player's";
        c.hold(false);
        frames(1);
        EXPECT_EQ(tailMaterial(player), "tail lights off");
    }
    // The throttle alone never lights them, nor does the opponent's own braking.
    drive(player, 0.5f, 1.0f);
    EXPECT_EQ(tailMaterial(player), "tail lights off");
    auto& ai = *other.getComponent<DriftController>();
    // Both inputs are set again before every frame, so that they are up whatever the car's own
    // step does to them.
    for (int i = 0; i < 20; ++i) {
        ai.verticalInput = -1;
        ai.isBreaking = true;
        frames(1);
    }
    EXPECT_EQ(tailMaterial(opponent), "tail lights off");
}

TEST_F(CarEffects, ExhaustFlamesBurnExactlyWhileTheBackFireFlagIsUp) {
    DriftController& car = spawn("Coupe.json");
    std::vector<BackFire*> flames = car.object().getComponentsInChildren<BackFire>();
    ASSERT_EQ(flames.size(), 2u);
    // Counts the playing flames afresh at each call, so the same check serves before, during and
    // after a back-fire.
    auto burning = [&] {
        int n = 0;
        for (BackFire* f : flames) n += f->getComponent<ParticleSystem>()->isPlaying() ? 1 : 0;
        return n;
    };
    frames(2);
    EXPECT_EQ(burning(), 0);
    car.backfire = true;
    frames(2);
    EXPECT_EQ(burning(), 2);
    // Playing alone would not show a flame; there must be live particles as well.
    EXPECT_GT(flames[0]->getComponent<ParticleSystem>()->particleCount(), 0);
    car.backfire = false;
    frames(1);
    EXPECT_EQ(burning(), 0);

    // A shift's back-fire sequence: on, off, on again within about 0.3 s, then out.
    car.backFire();
    frames(1);
    EXPECT_EQ(burning(), 2);
    // Longer than the whole sequence of about 0.3 s, so its last flame has gone out too.
    step(0.4f);
    EXPECT_EQ(burning(), 0);
}

TEST_F(CarEffects, ExhaustFlamesSitAtTheTailPipesOfEachBody) {
    for (const char* file : {"Coupe.json", "Hatch.json", "Pickup.json"}) {
        SCOPED_TRACE(file);
        DriftController& car = spawn(file);
        const CarBody& body = *car.object().getComponentInChildren<CarBody>();
        int lit = 0;
        for (BackFire* f : car.object().getComponentsInChildren<BackFire>()) {
            ++lit;
            // Taken into the body's own space, so the limits below hold wherever the car stands
            // and however it is turned.
            const Vec3 at = body.transform().inverseTransformPoint(f->transform().position());
            // Half the length behind the body's origin is the tail, with 10 cm of allowance: a
            // body 4 m long needs a z below -1.9.
            EXPECT_LT(at.z, -0.5f * body.length + 0.1f) << "behind the tail";
            EXPECT_LT(at.y, 0.5f);
            // Opposite directions give -1; the limit of -0.99 lets the flame point about 8 degrees
            // off straight back.
            EXPECT_LT(Vec3::dot(f->transform().forward(), body.transform().forward()), -0.99f) << "blowing backwards";
        }
        // Flames stop at two however many pipes the body has: one pipe gives one flame, four would
        // give two.
        EXPECT_EQ(lit, std::min(body.exhausts, 2)) << "one flame per pipe";
    }
}

TEST(BlurTyre, RimTextureBySpeedBands) {
    struct Case {
        float v, T;
        bool braking;
        int expected;
    };
    // With T at 10 the bands are below 5, from 5 to 10 and above 10, giving textures 0, 1 and 2.
    // Exactly 5 and exactly 10 belong to no band and give -1. Braking gives 0 at whatever speed.
    for (const Case& c : {Case{0, 10, false, 0}, Case{4.9f, 10, false, 0}, Case{5, 10, false, -1}, Case{5.1f, 10, false, 1},
                          Case{9.9f, 10, false, 1}, Case{10, 10, false, -1}, Case{10.1f, 10, false, 2},
                          Case{60, 10, false, 2}, Case{60, 10, true, 0}, Case{7, 10, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.v << " m/s of " << c.T << (c.braking ? " braking" : ""));
        EXPECT_EQ(BlurTyre::textureFor(c.v, c.T, c.braking), c.expected);
    }
}

TEST_F(CarEffects, RimsBlurWithSpeedOnThisCarOnlyAndSharpenUnderTheBrake) {
    DriftController& car = spawn("Hatch.json", true, 0, kControls);
    SceneObject& other = scene().instantiate(*scene().findIncludingInactive("Holder/Car"));
    other.getComponent<DriftController>()->setAICar();
    other.transform().setPosition({10, 0.05f, 0});
    other.setActive(true);
    frames(2);
    // Reads the first wheel only; the check at the end of the test shows that a rear wheel carries
    // the same material.
    auto veil = [](const DriftController& c) {
        const MeshRenderer* wheel = c.m_WheelMeshes[0]->getComponent<MeshRenderer>();
        return wheel->sharedMaterial(CarBody::RimBlur)->mainTexture();
    };
    const float T = car.SpeedThreshold;  // the assisted drift mode keeps the template's 8 m/s
    // The test speeds are multiples of T, so a threshold near zero would run all three cases
    // practically at a standstill.
    ASSERT_GT(T, 1.0f);
    struct Case {
        float speed;
        const char* texture;
    };
    // At a threshold of 8 m/s these are 2.4, 6 and 12 m/s: below half of it, between half and the
    // whole, and above it.
    for (const Case& c : {Case{0.3f * T, "spinBlurNone"}, Case{0.75f * T, "spinBlurSoft"}, Case{1.5f * T, "spinBlurStrong"}}) {
        SCOPED_TRACE(c.texture);
        // The speed is set again before each frame, since the car's own step may change it before
        // the blur is read.
        for (int i = 0; i < 3; ++i) {
            setSpeed(car, c.speed);
            frames(1);
        }
        EXPECT_EQ(veil(car)->name, c.texture);
        // The opponent comes from the same template, so this fails if the two cars share one blur
        // material and the player's texture shows on both.
        EXPECT_EQ(veil(*other.getComponent<DriftController>())->name, "spinBlurNone") << "the parked opponent stays sharp";
    }
    scene().find("Decelerate")->getComponent<Decelerate>()->dcc = -1;
    // Twice the threshold would give the strong blur, so a sharp rim here can only be the brake's
    // doing.
    setSpeed(car, 2 * T);
    frames(1);
    EXPECT_EQ(veil(car)->name, "spinBlurNone");
    const MeshRenderer* rear = car.m_WheelMeshes[3]->getComponent<MeshRenderer>();
    EXPECT_EQ(rear->sharedMaterial(CarBody::RimBlur), car.m_WheelMeshes[0]->getComponent<MeshRenderer>()->sharedMaterial(CarBody::RimBlur))
        << "all four wheels show the car's one veil";
}

TEST_F(CarEffects, CounterSteerSmokeThickensOnlyWhileFrontAndRearSteerApartAtSpeed) {
    DriftController& car = spawn("Hatch.json");
    car.setEnabled(false);  // the steer angles are the test's, not the car's step
    SmokeTrail* smoke = car.object().getComponentInChildren<SmokeTrail>();
    ASSERT_NE(smoke, nullptr);
    ParticleSystem* ps = smoke->getComponent<ParticleSystem>();
    // Writes the steer angles and the speed before every frame for the given time, at 60 frames a
    // second. The first front wheel and the first rear wheel stand for their axles.
    auto hold = [&](float front, float rear, float speed, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            car.m_WheelColliders[0]->steerAngle = front;
            car.m_WheelColliders[2]->steerAngle = rear;
            car.m_Rigidbody->setVelocity(car.transform().forward() * speed);
            frames(1);
        }
    };
    // Built from the car's own thresholds with 3 m/s to spare, so the test stays above the limit
    // if the template's values change.
    const float fast = car.SpeedThreshold + car.TractionThreshold / 5 + 3;
    // Front and rear are turned opposite ways, -20 against 5. Ten seconds at a 500th a second
    // bring the alpha to 0.02.
    hold(-20, 5, fast, 10.0f);
    EXPECT_NEAR(smoke->getAlpha(), 10.0f / 500.0f, 2e-3f) << "one 500th of alpha a second";
    EXPECT_EQ(ps->rateOverDistance, 25.0f);
    EXPECT_TRUE(ps->isPlaying());
    // The smoke's alpha has to reach the material that is drawn, not only the value the script
    // reports.
    EXPECT_NEAR(ps->drawMaterial()->getColor("_Color").a, smoke->getAlpha(), 1e-6f);
    hold(8, 5, fast, 0.5f);  // steered alike
    EXPECT_EQ(ps->rateOverDistance, 0.0f);
    // Steered apart just as in the first hold, so only the low speed can be what stops the smoke.
    hold(-20, 5, 2.0f, 0.5f);  // too slow
    EXPECT_EQ(ps->rateOverDistance, 0.0f);
    // The alpha does not stay where it was: it has thinned during the two holds without smoke.
    EXPECT_LT(smoke->getAlpha(), 10.0f / 500.0f);
}

TEST_F(CarEffects, ParticleManagerHidesItsConfettiUntilShownAndTimesItsEffects) {
    load(R"({"scene": "Test", "objects": [
      {"name": "Particles", "components": [{"type": "ParticleManager", "hitParticle": "@/Spark"}],
       "children": [{"name": "Confeties", "components": [{"type": "ParticleSystem"}]}]},
      {"name": "Spark", "active": false, "components": [{"type": "ParticleSystem"}, {"type": "AudioSource"}]}]})");
    ASSERT_EQ(ParticleManager::ins, scene().find("Particles")->getComponent<ParticleManager>());
    // The confetti is already hidden by now, so the lookup has to include inactive objects.
    SceneObject* confetti = scene().findIncludingInactive("Particles/Confeties");
    EXPECT_FALSE(confetti->activeSelf());
    ParticleManager::ins->showConfeties();
    EXPECT_TRUE(confetti->activeSelf());

    SceneObject* copy = ParticleManager::ins->createParticle(*ParticleManager::ins->hitParticle, {1, 2, 3}, Quat{}, 0.5f);
    ASSERT_NE(copy, nullptr);
    // The raw pointer must not be used once the object is destroyed; the reference turns false
    // then and can be tested.
    Ref<SceneObject> alive(copy);
    EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 3}));
    // The two steps bracket the half-second life: still there at 0.4 s, gone at 0.6 s.
    step(0.4f);
    EXPECT_TRUE(alive);
    step(0.2f);
    EXPECT_FALSE(alive) << "gone after its life";
}

TEST_F(CarEffects, RandomizedCarTakesANewLookEveryFifthOfASecondFromOneSecond) {
    float started = 0;  // the start frame's game time: spawn() runs it right after this
    // The component is added in the set-up callback, before the car's first frame, so it starts
    // together with the car and its clock can be compared with the time noted here.
    DriftController& car = spawn("Hatch.json", false, 0, "", [&started](DriftController& c) {
        c.object().addComponent<RandomizeVisuals>();
        started = Time::time() + 1.0f / 60.0f;
    });
    CarSetup* setup = car.getCarSetup();
    Color last = setup->getBodyColor();
    std::vector<float> looks;  // seconds after the start
    while (Time::time() - started < 1.9f) {  // short of the sixth look at 2 s, whichever frame it falls in
        frames(1);
        // A new look is recognised by its body colour, so the time is noted in the frame where the
        // colour first differs from the last one seen.
        if (!(setup->getBodyColor() == last)) {
            looks.push_back(Time::time() - started);
            last = setup->getBodyColor();
        }
    }
    // Each in the first frame at or past its time: a frame late at most.
    constexpr float kFrame = 1.0f / 60.0f + 1e-3f;
    ASSERT_FALSE(looks.empty());
    // Centred half a frame late with half a frame either side, the range runs from 1.0 s to one
    // frame after it, so a look that comes early fails.
    EXPECT_NEAR(looks.front(), 1.0f + kFrame / 2, kFrame / 2) << "the first look a second after start";
    // Either look of a pair may come up to a frame late, so the gap can be a frame longer or
    // shorter than 0.2 s.
    for (size_t i = 1; i < looks.size(); ++i) EXPECT_NEAR(looks[i] - looks[i - 1], 0.2f, kFrame) << i;
    EXPECT_EQ(looks.size(), 5u) << "1.0, 1.2 ... 1.8 s";
}

TEST_F(CarEffects, MovementMovesAtItsVelocityInGameTime) {
    load(R"({"scene": "Test", "objects": [{"name": "Cloud", "position": [1, 50, 0],
        "components": [{"type": "Movement", "movementVector": [2, 0, -1]}]}]})");
    step(3.0f);
    const Vec3 p = scene().find("Cloud")->transform().position();
    // From x = 1 at 2 m/s for 3 s gives 7, and z goes from 0 to -3 in the same time. The height
    // has no velocity and gets a much tighter tolerance.
    EXPECT_NEAR(p.x, 7.0f, 0.05f);
    EXPECT_NEAR(p.y, 50.0f, 1e-4f);
    EXPECT_NEAR(p.z, -3.0f, 0.05f);
}

}  // namespace
}  // namespace cs::test

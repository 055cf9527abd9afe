/*
 * Runs one car through a fixed manoeuvre and prints how it behaves, for tuning by hand.
 * Environment variables pick the template and override single handling values, and an unset
 * variable leaves the car's own value. The run has no expectations on the figures: it reports them
 * and does not judge them.
 */
#include <cmath>
#include <cstdlib>

#include "core/physics/WheelCollider.h"
#include "game/vehicle/DriveScene.h"

namespace cs::test {
namespace {

class Driving : public DriveScene {};

TEST_F(Driving, Experiment) {
    const char* file = std::getenv("CAR") ? std::getenv("CAR") : "Hatch.json";
    DriftController& car = spawn(file);
    // Three comma-separated numbers become the curve's values at 0, 1 and 3; a number left out
    // stays 0.
    if (std::getenv("FC")) {
        float a = 0, b = 0, c = 0;
        std::sscanf(std::getenv("FC"), "%f,%f,%f", &a, &b, &c);
        car.FrictionCurve = AnimationCurve({{0, a, 0, 0}, {1, b, 0, 0}, {3, c, 0, 0}});
    }
    if (std::getenv("CSO")) car.CounterSteerOffset = std::atof(std::getenv("CSO"));
    if (std::getenv("TT")) car.TractionThreshold = std::atof(std::getenv("TT"));
    if (std::getenv("DAA")) car.DriftAttackAngle = std::atof(std::getenv("DAA"));
    if (std::getenv("DT")) car.m_DriftType = static_cast<DriftController::DriftType>(std::atoi(std::getenv("DT")));
    drive(car, 9, 1);
    std::printf("straight kmh=%.1f x=%.2f\n", kmh(car), car.transform().position().x);
    auto report = [&](const char* what) {
        WheelHit l, r;
        car.m_WheelColliders[2]->GetGroundHit(l);
        car.m_WheelColliders[3]->GetGroundHit(r);
        const Vec3 v = car.m_Rigidbody->velocity();
        // Signed angle from the nose to the direction of travel, which is near 0 when the car runs
        // straight.
        const float slip = Vec3::signedAngle(car.transform().forward(), v, Vec3::up());
        std::printf("%s kmh=%.1f head=%.0f slipAngle=%.0f yawrate=%.0f off=%.2f sc=%.0f rear=%.2f,%.2f fsteer=%.0f rsteer=%.0f\n", what,
                    kmh(car), car.turnAngleY, slip, car.m_Rigidbody->angularVelocity().y * 57.3f, car.speedoffset,
                    car.steerControl, l.sidewaysSlip, r.sidewaysSlip, car.m_WheelColliders[0]->steerAngle,
                    car.m_WheelColliders[2]->steerAngle);
    };
    // One continuous run, each phase starting from the state the last one left: 0.6 s of full
    // steering on the hand brake, 3 s holding the slide, 2 s straightening at half throttle, then
    // 16 s flat out.
    for (int i = 0; i < 6; ++i) { drive(car, 0.1f, 1, 1, true); report("hb"); }
    for (int i = 0; i < 15; ++i) { drive(car, 0.2f, 1, 0.5f, false); report("hold"); }
    for (int i = 0; i < 10; ++i) { drive(car, 0.2f, 0.5f, 0, false); report("exit"); }
    for (int i = 0; i < 4; ++i) { drive(car, 4, 1, 0, false); report("top"); }
}

}  // namespace
}  // namespace cs::test

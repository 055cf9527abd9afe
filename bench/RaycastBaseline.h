#pragma once
// What the vehicle benchmarks compare against: a bumpy triangle-mesh ground, and Bullet's own
// ray-cast vehicle driving circles on it in a bare Bullet world (the same 4 × 0.005 s sub-steps as
// our physics world), with the chassis of a typical car.

#include <vector>

#include "Median.h"

#include "core/foundation/Vec.h"

namespace bench {

constexpr float kGroundSize = 400.0f;  // m
constexpr float kCell = 2.0f;          // m: 40,000 triangles
constexpr float kMass = 1350.0f;       // kg
constexpr float kRadius = 0.34f;       // m
constexpr float kSteerDegrees = 8.0f;  // about an 18 m circle
constexpr float kCruise = 14.0f;       // m/s

struct Ground {
    std::vector<cs::Vec3> vertices;
    std::vector<int> triangles;
};

/// 400 m square, gently rolling (±0.15 m), 2 m cells.
Ground makeGround();

/// Wheel positions on the chassis, front left, front right, rear left, rear right.
extern const cs::Vec3 kWheelMounts[4];

/// Rear-wheel torque that holds the cruise speed, N·m per wheel.
float cruiseTorque(float speed);

/// Runs one btRaycastVehicle per start position for `steps` steps of 0.02 s, each steering
/// kSteerDegrees and holding the cruise. Returns the seconds the steps took; `speed` is the first
/// vehicle's speed at the end, m/s.
double runRaycastVehicles(const Ground& ground, const std::vector<cs::Vec3>& starts, int steps, float& speed);

}  // namespace bench

#pragma once
// Designer-edited curves: keyframes with in and out tangents, cubic Hermite between keys, clamped
// to the first and last value outside the keyed range.

#include <string>
#include <vector>

namespace cs {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key, value units per time unit
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    /// A straight line from (t0, v0) to (t1, v1).
    [[nodiscard]] static AnimationCurve linear(float t0, float v0, float t1, float v1);
    [[nodiscard]] static AnimationCurve constant(float t0, float t1, float value);

    /// The curve's value at `time`; 0 with no keys.
    [[nodiscard]] float evaluate(float time) const;
    /// Adds a key, keeping the keys sorted by time. Returns its index.
    int addKey(const Keyframe& key);
    [[nodiscard]] const std::vector<Keyframe>& keys() const { return keys_; }
    [[nodiscard]] int length() const { return static_cast<int>(keys_.size()); }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace cs

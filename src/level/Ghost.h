#pragma once
// The player's best lap on one track with one car, as poses: the body's position and rotation and
// each wheel's steer, spin and height, at a fixed rate and interpolated between samples when drawn.
// Poses rather than inputs, since the physics only repeats itself exactly on the build that drove
// it. Kept as a record of the preference store (beside the best lap time it belongs with) in a
// small binary layout with its own format version and the handling version it was driven with.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "level/LapTrace.h"
#include "level/RaceGap.h"

namespace cs {

class PreferenceStore;

struct GhostWheel {
    float steer = 0;   // deg about the body's up axis, positive to the right
    float spin = 0;    // deg about the axle, unwrapped (it keeps counting past a turn)
    float height = 0;  // m of the wheel centre above its rest position in the body, negative when dropped
};

struct GhostPose {
    Vec3 position;
    Quat rotation;
    std::array<GhostWheel, 4> wheels{};  // front at 0 and 1, rear at 2 and 3
};

class Ghost {
public:
    /// The layout of the stored bytes; a ghost of any other layout is refused.
    static constexpr int kFormatVersion = 1;
    /// s between samples: 25 a second, the last one at the lap's end.
    static constexpr float kSampleInterval = 0.04f;
    /// Bytes per sample as stored.
    static constexpr size_t kSampleBytes = 12 + 16 + 4 * 8;

    /// The store's record name of the ghost of `car` on the level named `levelName`.
    [[nodiscard]] static std::string recordKey(std::string_view levelName, std::string_view car);

    // What the lap was.
    int level = 0;                 // the level's number, for listings
    std::string levelName;         // the level's name (the prefix of its best-lap key)
    std::string car;               // the car's name
    int physicsVersion = 0;        // the handling it was driven with
    float lapTime = 0;             // s; also the time of the last sample
    std::vector<GhostPose> samples;  // at k·kSampleInterval, the last at lapTime

    /// Whether it was driven with this build's handling.
    [[nodiscard]] bool currentPhysics() const;
    /// s of the sample `i`.
    [[nodiscard]] float sampleTime(size_t i) const;
    /// The pose at `t` s into the lap, between the samples either side; held at either end.
    [[nodiscard]] GhostPose poseAt(float t) const;

    /// The lap as the lap tools read it: distance along `loop` from where the lap began, time,
    /// speed and drift angle per sample.
    [[nodiscard]] LapTrace trace(const RouteLoop& loop) const;

    [[nodiscard]] std::string encode() const;
    /// Refuses bytes of another layout, cut short, of the wrong size for their samples or holding
    /// values no lap has (not finite, times out of order); `why` says which, in plain words.
    [[nodiscard]] static std::optional<Ghost> decode(std::string_view bytes, std::string& why);

    /// The ghost stored for `car` on `levelName`; nothing when there is none, and nothing with one
    /// log line naming it when the stored one is damaged.
    [[nodiscard]] static std::optional<Ghost> load(const PreferenceStore& store, std::string_view levelName,
                                                   std::string_view car);
    /// Puts this ghost in the store (written at its next save, with whatever else is pending).
    void store(PreferenceStore& store) const;
    /// One line per stored ghost: "ghost: level=L car=NAME lap=SECONDS samples=N physics=V", a
    /// ghost of other handling marked "(other physics)"; a damaged one says so instead.
    [[nodiscard]] static std::vector<std::string> list(const PreferenceStore& store);
};

/// The player's time against a ghost at the same place on the course: how many seconds later the
/// player reached the point of the course where they are than the ghost did. Positive behind the
/// ghost, negative ahead of it. The course is the ghost's own line, taken as a loop: the player is
/// placed at the nearest point of it, so a lap that follows the ghost reads the same time at every
/// point (a route of markers would cut the bends, and a car running round a bend would seem to
/// stand still on it while the ghost had passed it). A lap from the grid and a flying lap across
/// the line compare place for place.
class GhostDelta {
public:
    GhostDelta() = default;
    explicit GhostDelta(const Ghost& ghost);
    [[nodiscard]] bool valid() const { return line_.valid() && ghost_.started(); }
    /// The player's lap starts again (at the line, or on the grid).
    void startLap() { player_ = CourseProgress(); }
    /// The player is at `position`, `lapClock` s into their lap: the delta there.
    float sample(Vec3 position, float lapClock);
    /// m a car moves from where its lap began before it counts as under way.
    static constexpr float kUnderWay = 0.5f;

private:
    RouteLoop line_;
    CourseProgress ghost_, player_;
    float ghostLap_ = 0;
    float ghostAway_ = 0;     // s into its lap when the ghost got under way
    float playerStart_ = 0;   // m: where the player's lap began, on the course
};

}  // namespace cs

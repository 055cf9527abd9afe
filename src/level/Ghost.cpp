/*
 * Turns a recorded lap into a compact byte record and back, and answers questions about it: the
 * pose at a given time, a distance, speed and drift trace, and the gap to a player driving the
 * same course. encode and decode mirror each other field by field, and load, store and list reach
 * them through one record name in the preference store. GhostDelta makes a loop from the ghost's
 * own positions and runs the ghost along it once when constructed. Later calls place the player on
 * that same loop, so the two progress values can be compared.
 */
#include "level/Ghost.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "level/RaceGap.h"
#include "vehicle/PhysicsVersion.h"

namespace cs {

namespace {

// Writer and Reader copy values with memcpy and swap no bytes, so memory order is the stored
// order.
static_assert(std::endian::native == std::endian::little, "ghosts are stored little-endian as they lie in memory");

constexpr std::string_view kLog = "Ghost";
constexpr std::string_view kKeyPrefix = "Ghost/";
constexpr char kMagic[4] = {'C', 'S', 'G', 'H'};
// Wheel values as stored: steer in hundredths of a degree, height in tenths of a millimetre.
constexpr float kSteerUnit = 0.01f;    // deg
constexpr float kHeightUnit = 0.0001f;  // m
// Laps longer than this are not laps (and a count this large would be a damaged header).
constexpr float kLongestLap = 3600.0f;  // s

// Appends raw values to a growing byte string without padding. The width of each field is the
// width of the type passed in, which is why encode casts its integers explicitly.
class Writer {
public:
    template <class T>
    void put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    void text(std::string_view s) {
        // The length takes 16 bits, so a longer text is cut to 65535 bytes, and the length written
        // agrees with the bytes that follow.
        put(static_cast<std::uint16_t>(std::min<size_t>(s.size(), 0xffff)));
        out.append(s.substr(0, 0xffff));
    }
    std::string out;
};

// Walks over bytes it does not own, so the source must outlive it. The cursor never passes the
// end, which keeps the subtraction of unsigned sizes from wrapping.
class Reader {
public:
    explicit Reader(std::string_view b) : bytes(b) {}
    template <class T>
    bool get(T& v) {
        // A failed read leaves both the value and the cursor as they were.
        if (bytes.size() - at < sizeof(T)) return false;
        std::memcpy(&v, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool text(std::string& s) {
        std::uint16_t n = 0;
        // When the text itself is cut short, its two length bytes have already been consumed, so
        // the caller has to give up rather than read on.
        if (!get(n) || bytes.size() - at < n) return false;
        s.assign(bytes.substr(at, n));
        at += n;
        return true;
    }
    [[nodiscard]] size_t left() const { return bytes.size() - at; }
    std::string_view bytes;
    size_t at = 0;
};

// Rounds to the nearest step and saturates instead of wrapping. A steer of 12.34 deg is stored as
// 1234, and the limits are 327.67 deg for steer and 3.2767 m for height, either side of zero.
std::int16_t quantise(float v, float unit) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v / unit), -32767L, 32767L));
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::string Ghost::recordKey(std::string_view levelName, std::string_view car) {
    return std::string(kKeyPrefix) + std::string(levelName) + "/" + std::string(car);
}

bool Ghost::currentPhysics() const { return physicsVersion == kPhysicsVersion; }

float Ghost::sampleTime(size_t i) const {
    // The last interval is usually a short one. In a lap of 10.01 s, sample 250 is at 10.00 s and
    // sample 251, the last, is at 10.01 s rather than 10.04 s.
    if (!samples.empty() && i + 1 >= samples.size()) return lapTime;
    return static_cast<float>(i) * kSampleInterval;
}

GhostPose Ghost::poseAt(float t) const {
    if (samples.empty()) return {};
    if (t <= 0 || samples.size() == 1) return samples.front();
    if (t >= lapTime) return samples.back();
    // Capped at the last but one sample so that i + 1 exists even when rounding in the division
    // lands on the final index.
    const size_t i = std::min(static_cast<size_t>(t / kSampleInterval), samples.size() - 2);
    const float t0 = sampleTime(i), t1 = sampleTime(i + 1);
    // Divides by the real gap, not the nominal interval. With samples at 10.00 and 10.01 s, t =
    // 10.005 gives 0.5. Two samples at the same time give 1, the later pose, instead of a division
    // by zero.
    const float f = t1 > t0 ? std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f) : 1.0f;
    const GhostPose& a = samples[i];
    const GhostPose& b = samples[i + 1];
    GhostPose p;
    p.position = Vec3::lerpUnclamped(a.position, b.position, f);
    p.rotation = Quat::slerp(a.rotation, b.rotation, f);
    for (size_t w = 0; w < p.wheels.size(); ++w) {
        p.wheels[w].steer = a.wheels[w].steer + (b.wheels[w].steer - a.wheels[w].steer) * f;
        // A plain blend works because spin is unwrapped: 350 to 370 deg passes through 360 and
        // does not run backwards.
        p.wheels[w].spin = a.wheels[w].spin + (b.wheels[w].spin - a.wheels[w].spin) * f;
        p.wheels[w].height = a.wheels[w].height + (b.wheels[w].height - a.wheels[w].height) * f;
    }
    return p;
}

LapTrace Ghost::trace(const RouteLoop& loop) const {
    LapTrace trace;
    trace.courseLength = loop.length();
    // Without a usable loop or samples the trace carries the course length alone.
    if (!loop.valid() || samples.empty()) return trace;
    CourseProgress progress;
    float start = 0, furthest = 0;
    trace.samples.reserve(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        progress.sample(loop, samples[i].position, sampleTime(i));
        // Progress is measured along the loop, so the first value is subtracted to make the trace
        // begin at distance 0.
        if (i == 0) start = progress.progress();
        // A car that rolls back a little has not undone the distance: the trace only rises.
        furthest = std::max(furthest, progress.progress() - start);
        LapSample s;
        s.distance = furthest;
        s.time = sampleTime(i);
        // Velocity across the samples either side (one side at the ends), flat on the ground.
        const size_t lo = i > 0 ? i - 1 : i, hi = i + 1 < samples.size() ? i + 1 : i;
        // Inside the lap this normally spans two intervals, 0.08 s. A ghost with one sample has lo
        // equal to hi, and the zero dt then gives a speed of 0.
        const float dt = sampleTime(hi) - sampleTime(lo);
        Vec3 v = dt > 0 ? (samples[hi].position - samples[lo].position) / dt : Vec3::zero();
        // Taken before the vertical part is dropped, so speed includes climbing while the drift
        // angle below is measured on the ground plane.
        s.speed = v.magnitude();
        v.y = 0;
        Vec3 nose = samples[i].rotation * Vec3::forward();
        nose.y = 0;
        // Below walking pace the direction of travel is noise.
        if (v.magnitude() > 1.0f && nose.magnitude() > 0.1f) s.driftAngle = Vec3::angle(nose, v);
        trace.samples.push_back(s);
    }
    return trace;
}

// The order and widths here are the format: decode reads the same sequence, so a change to either
// needs the other changed and kFormatVersion raised.
std::string Ghost::encode() const {
    Writer w;
    w.out.reserve(64 + levelName.size() + car.size() + samples.size() * kSampleBytes);
    w.out.append(kMagic, sizeof kMagic);
    w.put(static_cast<std::uint16_t>(kFormatVersion));
    w.put(static_cast<std::uint16_t>(physicsVersion));
    w.put(static_cast<std::int32_t>(level));
    w.put(lapTime);
    w.put(kSampleInterval);
    w.put(static_cast<std::uint32_t>(samples.size()));
    w.text(levelName);
    w.text(car);
    // Each sample must come to kSampleBytes: seven floats take 28 bytes and four wheels 8 each, 60
    // in all. decode checks the total size against that figure.
    for (const GhostPose& p : samples) {
        for (float v : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
            w.put(v);
        for (const GhostWheel& wheel : p.wheels) {
            w.put(quantise(wheel.steer, kSteerUnit));
            w.put(quantise(wheel.height, kHeightUnit));
            w.put(wheel.spin);
        }
    }
    // A member of a local object is not moved implicitly on return, so without the move the whole
    // buffer would be copied.
    return std::move(w.out);
}

// Checks run from the outside in: magic, format, header, size, lap time, then each sample. Every
// refusal fills in why, and no partly read ghost is returned.
std::optional<Ghost> Ghost::decode(std::string_view bytes, std::string& why) {
    Reader r(bytes);
    char magic[4] = {};
    // Input shorter than four bytes leaves zeros in the rest of the array, so it fails the
    // comparison below.
    for (char& c : magic)
        if (!r.get(c)) break;
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        why = "not a ghost (" + std::to_string(bytes.size()) + " bytes without the ghost header)";
        return std::nullopt;
    }
    std::uint16_t format = 0, physics = 0;
    std::int32_t level = 0;
    std::uint32_t count = 0;
    float lapTime = 0, interval = 0;
    Ghost g;
    // Read and checked before the other fields, so that another layout is reported as a version
    // mismatch and not as a damaged header.
    if (!r.get(format)) {
        why = "cut short in its header";
        return std::nullopt;
    }
    if (format != kFormatVersion) {
        why = "format version " + std::to_string(format) + ", this build reads version " + std::to_string(kFormatVersion);
        return std::nullopt;
    }
    if (!r.get(physics) || !r.get(level) || !r.get(lapTime) || !r.get(interval) || !r.get(count) || !r.text(g.levelName) ||
        !r.text(g.car)) {
        why = "cut short in its header";
        return std::nullopt;
    }
    if (interval != kSampleInterval) {
        why = "samples " + format::fixed(interval, 4) + " s apart, this build reads " + format::fixed(kSampleInterval, 2) + " s";
        return std::nullopt;
    }
    // Comes before the resize so that a damaged count cannot ask for more memory than the bytes
    // justify, and it lets the sample reads below go unchecked. The product is 64 bits wide:
    // 71582789 samples of 60 bytes would wrap to 44 in 32 bits.
    if (r.left() != static_cast<std::uint64_t>(count) * kSampleBytes) {
        why = std::to_string(r.left()) + " bytes of samples where " + std::to_string(count) + " samples take " +
              std::to_string(static_cast<std::uint64_t>(count) * kSampleBytes) +
              (r.left() < static_cast<std::uint64_t>(count) * kSampleBytes ? " (cut short)" : "");
        return std::nullopt;
    }
    // The last sample is the lap's end, at most one interval after the one before it.
    const float slack = 1e-3f;
    // The count test comes first because count - 2 is unsigned and would wrap. For 252 samples the
    // lap must lie between 10.00 and 10.04 s, give or take the slack.
    if (count < 2 || !std::isfinite(lapTime) || lapTime <= 0 || lapTime > kLongestLap ||
        lapTime > static_cast<float>(count - 1) * interval + slack || lapTime < static_cast<float>(count - 2) * interval - slack) {
        why = "a lap of " + format::fixed(std::isfinite(lapTime) ? lapTime : -1.0f, 2) + " s does not fit its " +
              std::to_string(count) + " samples";
        return std::nullopt;
    }
    g.physicsVersion = physics;
    g.level = level;
    g.lapTime = lapTime;
    g.samples.resize(count);
    for (GhostPose& p : g.samples) {
        float v[7] = {};
        for (float& f : v) r.get(f);
        p.position = {v[0], v[1], v[2]};
        p.rotation = Quat(v[3], v[4], v[5], v[6]);
        const float norm = std::sqrt(Quat::dot(p.rotation, p.rotation));
        // One norm covers all four rotation parts, since a part that is not finite makes the norm
        // not finite. That needs its own test, as a NaN would pass the tolerance comparison.
        if (!finite(p.position) || !std::isfinite(norm) || std::abs(norm - 1.0f) > 0.01f) {
            why = "a sample that is no pose (a position not finite or a rotation not of unit length)";
            return std::nullopt;
        }
        for (GhostWheel& wheel : p.wheels) {
            std::int16_t steer = 0, height = 0;
            r.get(steer);
            r.get(height);
            r.get(wheel.spin);
            wheel.steer = steer * kSteerUnit;
            wheel.height = height * kHeightUnit;
            // Steer and height come from integers and are finite by construction, so spin is the
            // one wheel value to check.
            if (!std::isfinite(wheel.spin)) {
                why = "a wheel spin that is not finite";
                return std::nullopt;
            }
        }
    }
    return g;
}

// A ghost driven with another physics version still loads; currentPhysics is how a caller tells.
std::optional<Ghost> Ghost::load(const PreferenceStore& store, std::string_view levelName, std::string_view car) {
    const std::string key = recordKey(levelName, car);
    const std::string* bytes = store.record(key);
    if (!bytes) return std::nullopt;
    std::string why;
    std::optional<Ghost> g = decode(*bytes, why);
    if (!g) {
        Log::warning(kLog, "refused the ghost \"" + key + "\": " + why + "; the best lap time is kept");
        return std::nullopt;
    }
    return g;
}

// The name is built from the ghost's own levelName and car, so both must be set first and match
// what load will be asked for.
void Ghost::store(PreferenceStore& store) const { store.setRecord(recordKey(levelName, car), encode()); }

std::vector<std::string> Ghost::list(const PreferenceStore& store) {
    std::vector<std::string> lines;
    for (const std::string& key : store.recordKeys()) {
        // Searching from position 0 makes this a prefix test, passing over records of other kinds.
        if (key.rfind(kKeyPrefix, 0) != 0) continue;
        std::string why;
        const std::optional<Ghost> g = decode(*store.record(key), why);
        if (!g) {
            lines.push_back("ghost: \"" + key + "\" refused: " + why);
            continue;
        }
        std::string line = "ghost: level=" + std::to_string(g->level) + " car=" + g->car + " lap=" + format::fixed(g->lapTime, 2) +
                           " samples=" + std::to_string(g->samples.size()) + " physics=" + std::to_string(g->physicsVersion);
        if (!g->currentPhysics()) line += " (other physics: this build has " + std::to_string(kPhysicsVersion) + ")";
        lines.push_back(std::move(line));
    }
    return lines;
}

// The line is thinned, but every sample is then run along it, so the ghost's timing keeps its full
// rate.
GhostDelta::GhostDelta(const Ghost& ghost) : ghostLap_(ghost.lapTime) {
    // Points at least a couple of metres apart: where the ghost crawls (off the grid) its samples
    // lie millimetres apart, and a search near the last fix would not keep up with a car at speed.
    constexpr float kSpacing = 2.0f;  // m
    std::vector<Vec3> line;
    for (const GhostPose& p : ghost.samples)
        if (line.empty() || Vec3::distance(line.back(), p.position) >= kSpacing) line.push_back(p.position);
    line_ = RouteLoop(std::move(line));
    float start = 0;
    bool away = false;
    for (size_t i = 0; i < ghost.samples.size(); ++i) {
        ghost_.sample(line_, ghost.samples[i].position, ghost.sampleTime(i));
        if (i == 0) start = ghost_.progress();
        if (!away && ghost_.progress() > start + kUnderWay) {
            away = true;
            // The sample before the one that passed kUnderWay is the last at which the ghost still
            // counted as standing. If sample 30 is the first beyond 0.5 m, this is 29 intervals,
            // 1.16 s.
            ghostAway_ = ghost.sampleTime(i > 0 ? i - 1 : 0);
        }
    }
}

float GhostDelta::sample(Vec3 position, float lapClock) {
    if (!valid()) return 0;
    // Read before sampling, which starts the progress. startLap replaces player_, so the next call
    // records a new starting place.
    const bool first = !player_.started();
    player_.sample(line_, position, lapClock);
    if (first) playerStart_ = player_.progress();
    // Standing where the lap began, the player has not yet reached any place the ghost drove
    // through: they are behind by however long they have stood there past the ghost's own start.
    if (player_.progress() <= playerStart_ + kUnderWay) return std::max(0.0f, lapClock - ghostAway_);
    // Past the furthest point the ghost reached, it has finished: the player is at least that late.
    const float ghostTime = ghost_.timeAt(player_.progress()).value_or(ghostLap_);
    // If the ghost was here at 41.20 s and the player's clock reads 40.90 s, the result is -0.30,
    // ahead.
    return lapClock - ghostTime;
}

}  // namespace cs

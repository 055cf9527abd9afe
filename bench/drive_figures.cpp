// Drive figures of every car template on the proving ground, for tuning the cars: a program drives
// each car through the same tests with the player's own controls and prints what the car did.
//
//   accel    full throttle from rest down the straight: 0-100 km/h time, then the top speed (until
//            the speed stops rising, or the straight runs out)
//   brake    from 100 km/h, full brake to rest: the distance
//   circle   round the painted 40 m circle, a steering controller holding the radius while the
//            speed creeps up: the highest lateral acceleration held for a second
//   drift    in each drift mode: a run-up to 80 km/h towards the pad, full steer and hand brake for
//            0.6 s, then countersteer: peak drift amount, peak rear slip angles, heading change, and
//            whether the drift was caught (yaw rate back under 20 deg/s with no spin past 180 deg)
//   tailout  in the car's own drift mode, from rest and from a run-up to 45 km/h: full throttle
//            and full lock for 3 s, no hand brake: the peak slip angle, the peak tail slip (the rear
//            axle's velocity against the nose, which a tight turn alone leaves at 0), how long the
//            tail slid past 10 deg, and whether the car came straight within 3 s of letting go
//
// Every figure is a line "figure: NAME VALUE UNIT"; a table of all cars follows. Usage:
//
//   drive_figures [--car N|NAME]... [--test accel|brake|circle|drift|tailout]... [--set FIELD=VALUE]...
//                 [--telemetry DIR] [--content DIR]
//
// --set tries a tuning value on every car without editing the templates (for example
// --set m_SteerHelper=0). With --telemetry every test of every car also writes
// DIR/<car>_<test>.csv (the game's telemetry format), so a figure that looks wrong can be plotted.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/Audio.h"
#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "drive/DriveSession.h"
#include "level/Game.h"
#include "level/track/TrackBuilder.h"
#include "vehicle/DriftController.h"
#include "vehicle/TelemetryRecorder.h"

namespace {

using namespace cs;
using drive::Controls;
using drive::DriveSession;

constexpr float kDegrees = 57.29578f;
constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

// The proving ground's layout, read from the built level (tools/make_game_scene.py makes it): a
// paved pad centred on the origin with the painted circle, and the straight along +z from it.
struct Layout {
    float straightLast = 0;  // m of z where a full-throttle run stops, leaving room to brake before the exit
    float runUpStart = 0;    // m of z where the drift run-up starts, heading down −z towards the pad
    float padEdge = 0;       // m of z where the drift begins, well inside the pad
    float padHalf = 0;       // m from the centre to where a drift must stop short of the pad's walls
    float circleRadius = 0;  // m, from the painted dashes
};
Layout layout;

/// Reads the layout from a loaded proving ground; false (with a message) when it is not one.
bool readLayout(Scene& scene, std::string& error) {
    const TrackBuilder* track = scene.findObjectOfType<TrackBuilder>();
    SceneObject* circle = scene.find("Circle");
    if (!track || !track->path() || !circle || circle->children().empty() || !(track->lotSize.x > 0)) {
        error = "the scene is not the proving ground (a generated straight with a lot and a \"Circle\")";
        return false;
    }
    const Vec3 end = track->path()->samples().back().position;
    const float half = std::min(track->lotSize.x, track->lotSize.y) * 0.5f;
    layout.straightLast = end.z - 350.0f;
    layout.runUpStart = half + 530.0f;
    layout.padEdge = half - 30.0f;
    layout.padHalf = half - 8.0f;
    const Vec3 dash = circle->children().front()->transform().position();
    layout.circleRadius = std::sqrt(dash.x * dash.x + dash.z * dash.z);
    if (layout.straightLast < layout.runUpStart + 300.0f || layout.circleRadius < 10.0f || layout.circleRadius > half - 15.0f) {
        error = "the proving ground's straight is too short or its circle does not fit its pad";
        return false;
    }
    return true;
}

/// A tuning value tried without editing the templates: --set NAME=VALUE, applied to every car
/// before it starts (so it counts as the template's value, upgrades and presets still apply).
struct Override {
    std::string field;
    float value = 0;
};

using FloatField = float DriftController::*;
const std::map<std::string, FloatField>& floatFields() {
    static const std::map<std::string, FloatField> fields = {
        {"m_MaxTorque", &DriftController::m_MaxTorque},
        {"m_ReverseTorque", &DriftController::m_ReverseTorque},
        {"m_MaximumSteerAngle", &DriftController::m_MaximumSteerAngle},
        {"driftSensitivity", &DriftController::driftSensitivity},
        {"SpeedThreshold", &DriftController::SpeedThreshold},
        {"TractionThreshold", &DriftController::TractionThreshold},
        {"m_SteerHelper", &DriftController::m_SteerHelper},
        {"m_TractionControl", &DriftController::m_TractionControl},
        {"m_MaxHandbrakeTorque", &DriftController::m_MaxHandbrakeTorque},
        {"m_Downforce", &DriftController::m_Downforce},
        {"m_Topspeed", &DriftController::m_Topspeed},
        {"m_SlipLimit", &DriftController::m_SlipLimit},
        {"m_BrakeTorque", &DriftController::m_BrakeTorque},
        {"DriftAttackAngle", &DriftController::DriftAttackAngle},
        {"CounterSteerOffset", &DriftController::CounterSteerOffset},
    };
    return fields;
}

void apply(const std::vector<Override>& overrides, DriftController& car) {
    for (const Override& o : overrides) {
        if (auto it = floatFields().find(o.field); it != floatFields().end()) car.*(it->second) = o.value;
        else if (o.field == "m_DriftType") car.m_DriftType = static_cast<DriftController::DriftType>(static_cast<int>(o.value));
        else if (o.field == "m_CarDriveType") car.m_CarDriveType = static_cast<DriftController::CarDriveType>(static_cast<int>(o.value));
        else if (o.field == "m_Preset") car.m_Preset = static_cast<DriftController::SelectPreset>(static_cast<int>(o.value));
        else if (o.field == "NoOfGears") car.NoOfGears = static_cast<int>(o.value);
    }
}

/// Whether `value` may be given to `field`: a tuning float, or an enumeration value or gear count.
bool acceptable(const std::string& field, float value) {
    if (floatFields().count(field) > 0) return true;
    const bool whole = value == std::floor(value);
    if (field == "m_DriftType") return whole && value >= 0 && value <= 2;
    if (field == "m_CarDriveType") return whole && value >= 0 && value <= 1;
    if (field == "m_Preset") return whole && value >= 0 && value <= 3;
    if (field == "NoOfGears") return whole && value >= 1 && value <= 10;
    return false;
}

struct Options {
    std::filesystem::path content = COUNTERSTEER_CONTENT_DIR;
    std::vector<Override> overrides;
    std::vector<std::string> cars;   // empty: all
    std::vector<std::string> tests;  // empty: all
    std::filesystem::path telemetry;
};

float wrap180(float a) { return DriveSession::wrap180(a); }
float headingOf(const Vec3& v) { return DriveSession::headingOf(v); }
float flatSpeed(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// ---------------------------------------------------------------------------------------------
// One test run: a fresh scene with one car (so no test inherits another's gear, drift or wheel spin)

class Run {
public:
    Run(const Options& o, int car, const std::string& test, std::string& error,
        std::function<void(DriftController&)> beforeStart = {}) {
        drive::SessionOptions so;
        so.car = car;
        so.beforeStart = [&o, beforeStart = std::move(beforeStart)](DriftController& c) {
            apply(o.overrides, c);
            if (beforeStart) beforeStart(c);
        };
        session = DriveSession::open(o.content, so, error);
        if (!session) return;
        name = session->car().object().name();
        if (const size_t cut = name.find("_Player"); cut != std::string::npos) name.resize(cut);
        if (!o.telemetry.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(o.telemetry, ec);  // a folder that cannot be made: the file says why
            std::string lower = name;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            TelemetryRecorder& r = session->scene().createObject("TelemetryRecorder").addComponent<TelemetryRecorder>();
            r.file = TelemetryFile::open((o.telemetry / (lower + "_" + test + ".csv")).string());
            r.car = &session->car();
        }
        // The car was dropped onto the grid: let it settle on its springs.
        session->hold(Controls{}, 1.0f);
    }
    explicit operator bool() const { return session != nullptr; }
    DriveSession& s() { return *session; }
    DriftController& car() { return session->car(); }

    std::unique_ptr<DriveSession> session;
    std::string name;
};

/// Steering that keeps the car on the line through `origin` along `headingDeg`.
float holdLine(DriveSession& s, drive::Steering& steering, const Vec3& origin, float headingDeg) {
    const float h = headingDeg / kDegrees;
    const Vec3 dir{std::sin(h), 0, std::cos(h)};
    const Vec3 right{dir.z, 0, -dir.x};
    const Vec3 d = s.position() - origin;
    const float offset = d.x * right.x + d.z * right.z;  // m right of the line
    return steering.update(s, headingDeg - std::clamp(3.0f * offset, -20.0f, 20.0f));
}

/// Throttle on below the target, off above it.
bool holdSpeed(DriveSession& s, float kmh) { return s.speedKmh() < kmh; }

// ---------------------------------------------------------------------------------------------
// The tests

struct AccelResult {
    std::optional<float> zeroTo100;  // s
    std::optional<float> zeroTo60Mph;  // s, for players who read mph
    float topSpeed = 0;              // km/h
    bool plateau = false;            // false: the straight ran out while the speed still rose
    bool finite = true;
    float peakWheelSpin = 0;         // the largest forward slip of a rear wheel (0.1 is a grippy launch)
    float spinSeconds = 0;           // s a rear wheel spun with a forward slip above 1 (twice the ground speed)
};

constexpr float kSixtyMphKmh = 60.0f * 1.609344f;

AccelResult accelTest(Run& run) {
    DriveSession& s = run.s();
    AccelResult r;
    drive::Steering steering(run.car());
    const Vec3 origin = s.position();
    const float t0 = s.time();
    float prevSpeed = 0, prevTime = 0;
    std::vector<float> history;  // speed each second
    for (int i = 0; i < 60 * 50 * 3; ++i) {
        Controls c;
        c.throttle = true;
        c.steer = holdLine(s, steering, origin, 0);
        s.step(c);
        const float v = s.speedKmh(), t = s.time() - t0;
        if (!std::isfinite(v) || !s.position().isFinite()) {
            r.finite = false;
            break;
        }
        float spin = 0;
        for (size_t w = 2; w < 4; ++w) {
            WheelHit hit;
            if (run.car().m_WheelColliders[w] && run.car().m_WheelColliders[w]->GetGroundHit(hit)) spin = std::max(spin, hit.forwardSlip);
        }
        r.peakWheelSpin = std::max(r.peakWheelSpin, spin);
        if (spin > 1.0f) r.spinSeconds += kDt;
        // The moment a speed was crossed, between the two steps on either side of it.
        auto crossed = [&](float at) { return prevTime + (t - prevTime) * (at - prevSpeed) / std::max(v - prevSpeed, 1e-4f); };
        if (!r.zeroTo100 && v >= 100.0f) r.zeroTo100 = crossed(100.0f);
        if (!r.zeroTo60Mph && v >= kSixtyMphKmh) r.zeroTo60Mph = crossed(kSixtyMphKmh);
        r.topSpeed = std::max(r.topSpeed, v);
        prevSpeed = v;
        prevTime = t;
        if (i % 50 == 49) {
            history.push_back(v);
            // No longer rising: under 0.3 km/h gained over the last 3 s.
            if (history.size() > 4 && v - history[history.size() - 4] < 0.3f) {
                r.plateau = true;
                break;
            }
        }
        if (s.position().z > layout.straightLast) break;
    }
    return r;
}

struct BrakeResult {
    std::optional<float> distance;  // m from the moment the car passed 100 km/h
    std::optional<float> time;      // s
    bool straight = true;           // stayed within 5 m of its line and 20 deg of its heading
};

BrakeResult brakeTest(Run& run) {
    DriveSession& s = run.s();
    BrakeResult r;
    drive::Steering steering(run.car());
    const Vec3 origin = s.position();
    bool braking = false;
    Vec3 from;
    float fromTime = 0, prevSpeed = 0;
    Vec3 prevPos = s.position();
    for (int i = 0; i < 90 * 50; ++i) {
        Controls c;
        c.steer = holdLine(s, steering, origin, 0);
        if (!braking) c.throttle = true;
        else c.brake = true;
        s.step(c);
        const float v = s.speedKmh();
        if (!std::isfinite(v)) break;
        if (!braking && v >= 100.0f) {
            // Where it passed exactly 100 km/h, between the last two steps.
            const float f = (100.0f - prevSpeed) / std::max(v - prevSpeed, 1e-4f);
            from = prevPos + (s.position() - prevPos) * f;
            fromTime = s.time() - kDt * (1 - f);
            braking = true;
        } else if (braking) {
            const Vec3 d = s.position() - origin;
            if (std::fabs(d.x) > 5 || std::fabs(wrap180(s.yaw())) > 20) r.straight = false;
            if (v < 0.5f) {
                const Vec3 gone = s.position() - from;
                r.distance = flatSpeed(gone);
                r.time = s.time() - fromTime;
                break;
            }
        }
        prevSpeed = v;
        prevPos = s.position();
        if (s.position().z > layout.straightLast + 300) break;
    }
    return r;
}

struct CircleResult {
    float lateralG = 0;   // best one-second average of v²/r while steady on the circle
    float atSpeed = 0;    // km/h of that second
    float atRadius = 0;   // m of that second
};

/// The circle: a steering controller (a yaw rate from the radius, the distance from the line and the
/// course error; proportional and integral steering on that yaw rate) holds the radius while
/// the target speed creeps up by 0.5 km/h per second, only while the car holds the line. The figure
/// is the best second in which the car stayed within 3 m of the circle, its radius and speed steady.
CircleResult circleTest(Run& run, float radius) {
    DriveSession& s = run.s();
    CircleResult r;
    // Onto the circle on its west side, heading north: the centre is on the right.
    s.place({-radius, 0, 0}, 0);
    s.hold(Controls{}, 0.5f);
    drive::Steering steering(run.car());
    float target = 20.0f;
    struct Sample {
        float accel, speed, dist;
    };
    std::vector<Sample> window;
    int off = 0, stuck = 0;
    for (int i = 0; i < 300 * 50; ++i) {
        const Vec3 p = s.position();
        const Vec3 radial{p.x, 0, p.z};
        const float e = flatSpeed(radial) - radius;  // m outside the circle
        const float desired = headingOf(radial) + 90.0f;
        const Vec3 v = s.velocity();
        // The tangent's heading turned in towards the line, and the circle's own turn rate.
        Controls c;
        c.steer = steering.update(s, desired + std::clamp(e, -30.0f, 30.0f), flatSpeed(v) / radius * kDegrees);
        c.throttle = holdSpeed(s, target);
        s.step(c);
        if (!s.position().isFinite()) break;
        const bool onLine = std::fabs(e) < 1.5f;
        if (i > 150 && onLine) target += 0.5f * kDt;
        stuck = onLine ? 0 : stuck + 1;

        const Vec3 q = s.position();
        const float dist = flatSpeed(Vec3{q.x, 0, q.z});
        const float speed = flatSpeed(s.velocity());
        if (std::fabs(dist - radius) < 3.0f && i > 250) {
            window.push_back({speed * speed / std::max(dist, 1.0f), speed, dist});
            if (window.size() == 50) {
                float a = 0, vMin = 1e9f, vMax = 0, dMin = 1e9f, dMax = 0, vSum = 0, dSum = 0;
                for (const Sample& w : window) {
                    a += w.accel;
                    vSum += w.speed;
                    dSum += w.dist;
                    vMin = std::min(vMin, w.speed), vMax = std::max(vMax, w.speed);
                    dMin = std::min(dMin, w.dist), dMax = std::max(dMax, w.dist);
                }
                const float g = a / 50 / kG;
                if (dMax - dMin < 1.0f && (vMax - vMin) * DriftController::kKph < 4.0f && g > r.lateralG) {
                    r.lateralG = g;
                    r.atSpeed = vSum / 50 * DriftController::kKph;
                    r.atRadius = dSum / 50;
                }
                window.clear();
            }
        } else {
            window.clear();
        }
        // Pushed 4 m off the circle for two seconds, or unable to hold it for 20 s: past the limit.
        off = std::fabs(e) > 4.0f && i > 250 ? off + 1 : 0;
        if (off > 100 || stuck > 1000 || target > 160.0f) break;
    }
    return r;
}

struct DriftResult {
    float peakOffset = 0;      // speedoffset
    float peakRearSlip = 0;    // deg, the larger rear wheel's sideways slip
    DriftController::DriftType mode{};
    float headingPeak = 0;     // deg, the most the car turned from its heading at the start, signed (right +)
    float headingChange = 0;   // deg from the drift's start to the end of the test, signed
    float peakSlipAngle = 0;   // deg between nose and course
    bool caught = false;
    bool spun = false;
    float entryKmh = 0;
    bool finite = true;
};

DriftResult driftTest(Run& run, DriftController::DriftType mode) {
    DriveSession& s = run.s();
    DriftController& car = run.car();
    DriftResult r;
    r.mode = mode;
    // A run-up down the straight towards the pad, heading −z.
    drive::Steering steering(car);
    const Vec3 line{0, 0, layout.runUpStart};
    s.place(line, 180);
    s.hold(Controls{}, 0.5f);
    for (int i = 0; i < 60 * 50 && s.position().z > layout.padEdge; ++i) {
        Controls c;
        c.throttle = holdSpeed(s, 80.0f);
        c.brake = s.speedKmh() > 86.0f;  // a car whose wheels still spin keeps pulling without throttle
        c.steer = holdLine(s, steering, line, 180);
        s.step(c);
    }
    r.entryKmh = s.speedKmh();
    float heading = 0, prevYaw = s.yaw();
    auto track = [&] {
        const float y = s.yaw();
        heading += wrap180(y - prevYaw);
        prevYaw = y;
        if (std::fabs(heading) > std::fabs(r.headingPeak)) r.headingPeak = heading;
        r.peakOffset = std::max(r.peakOffset, car.speedoffset);
        for (size_t w = 2; w < 4; ++w) {
            WheelHit hit;
            if (car.m_WheelColliders[w] && car.m_WheelColliders[w]->GetGroundHit(hit))
                r.peakRearSlip = std::max(r.peakRearSlip, std::fabs(hit.sidewaysSlip) * kDegrees);
        }
        r.peakSlipAngle = std::max(r.peakSlipAngle, std::fabs(s.slipAngle()));
        if (std::fabs(heading) > 180.0f) r.spun = true;
        if (!s.position().isFinite() || !std::isfinite(car.speedoffset)) r.finite = false;
    };
    // Throw it in: full right and the hand brake for 0.6 s, throttle held.
    for (int i = 0; i < 30; ++i) {
        s.step(Controls{true, false, true, 1.0f});
        track();
    }
    // Countersteer against the slide and its rotation, holding some throttle; the drift counts as
    // caught once the yaw rate stays under 20 deg/s for half a second.
    int calm = 0;
    for (int i = 0; i < 5 * 50 && r.finite; ++i) {
        Controls c;
        c.throttle = holdSpeed(s, 60.0f);
        c.steer = std::clamp(-s.slipAngle() / 25.0f - s.yawRate() / 150.0f, -1.0f, 1.0f);
        s.step(c);
        track();
        calm = std::fabs(s.yawRate()) < 20.0f ? calm + 1 : 0;
        if (calm >= 25 && i > 25) {
            r.caught = !r.spun;
            break;
        }
        const Vec3 p = s.position();
        if (std::fabs(p.x) > layout.padHalf || p.z < -layout.padHalf) break;  // the pad's wall ahead
    }
    r.headingChange = heading;
    return r;
}

struct TailOutResult {
    float entryKmh = 0;
    float peakSlipAngle = 0;  // deg between nose and course
    float peakTailSlip = 0;   // deg between nose and the rear axle's velocity
    float slidingSeconds = 0; // s with the tail slip past 10 deg
    bool spun = false;        // the nose passed 90 deg off the course
    bool recovered = false;   // straight again (slip under 5 deg, yaw rate under 20 deg/s) after letting go
};

TailOutResult tailOutTest(Run& run, float entryKmh) {
    DriveSession& s = run.s();
    DriftController& car = run.car();
    TailOutResult r;
    drive::Steering steering(car);
    // A run-up from the pad's far side towards its middle, heading −z, then full lock to the right.
    const Vec3 line{-layout.padHalf * 0.5f, 0, layout.padHalf - 10.0f};
    s.place(line, 180);
    s.hold(Controls{}, 0.5f);
    for (int i = 0; i < 20 * 50 && s.speedKmh() < entryKmh; ++i) {
        Controls c;
        c.throttle = true;
        c.steer = holdLine(s, steering, line, 180);
        s.step(c);
    }
    r.entryKmh = s.speedKmh();
    auto tailSlip = [&] {
        Vec3 axle{};
        for (size_t w = 2; w < 4; ++w)
            if (car.m_WheelColliders[w]) axle += car.m_WheelColliders[w]->transform().position() * 0.5f;
        const Vec3 v = s.body().pointVelocity(axle);
        if (flatSpeed(v) < 1.0f) return 0.0f;
        return std::fabs(wrap180(s.yaw() - headingOf(v)));
    };
    for (int i = 0; i < 3 * 50; ++i) {
        s.step(Controls{true, false, false, 1.0f});
        const float slip = std::fabs(s.slipAngle()), tail = tailSlip();
        r.peakSlipAngle = std::max(r.peakSlipAngle, slip);
        r.peakTailSlip = std::max(r.peakTailSlip, tail);
        if (tail > 10.0f) r.slidingSeconds += kDt;
        if (slip > 90.0f) r.spun = true;
    }
    for (int i = 0; i < 3 * 50; ++i) {
        s.step(Controls{});
        if (std::fabs(s.slipAngle()) < 5.0f && std::fabs(s.yawRate()) < 20.0f) {
            r.recovered = true;
            break;
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Output

std::string fixed(float v, int decimals) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

struct CarFigures {
    std::string name;
    std::optional<AccelResult> accel;
    std::optional<BrakeResult> brake;
    std::optional<CircleResult> circle;
    std::map<int, DriftResult> drift;
    std::vector<TailOutResult> tailOut;
};

const char* modeName(int m) {
    switch (m) {
        case 0: return "automatic";
        case 1: return "assisted";
        default: return "manual";
    }
}

void figure(const std::string& car, const std::string& what, const std::string& value, const char* unit) {
    std::printf("figure: %s_%s %s %s\n", car.c_str(), what.c_str(), value.c_str(), unit);
    std::fflush(stdout);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool wanted(const std::vector<std::string>& list, const std::string& item) {
    return list.empty() || std::find(list.begin(), list.end(), item) != list.end();
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--car" && (v = value())) o.cars.push_back(lower(v));
        else if (a == "--test" && (v = value())) {
            const std::string t = v;
            if (t != "accel" && t != "brake" && t != "circle" && t != "drift" && t != "tailout") {
                std::fprintf(stderr, "drive_figures: --test takes accel, brake, circle, drift or tailout, not \"%s\"\n", v);
                return std::nullopt;
            }
            o.tests.push_back(t);
        } else if (a == "--set" && (v = value())) {
            const std::string text = v;
            const size_t eq = text.find('=');
            char* end = nullptr;
            const float number = eq == std::string::npos ? 0.0f : std::strtof(text.c_str() + eq + 1, &end);
            if (eq == std::string::npos || end == text.c_str() + eq + 1 || *end != '\0' || !std::isfinite(number) ||
                !acceptable(text.substr(0, eq), number)) {
                std::fprintf(stderr, "drive_figures: --set needs FIELD=NUMBER with a tuning field of the car and a value it takes, got \"%s\"\n", v);
                return std::nullopt;
            }
            o.overrides.push_back({text.substr(0, eq), number});
        } else if (a == "--telemetry" && (v = value())) o.telemetry = v;
        else if (a == "--content" && (v = value())) o.content = v;
        else {
            std::fprintf(stderr,
                         "usage: drive_figures [--car N|NAME]... [--test accel|brake|circle|drift|tailout]... [--set FIELD=VALUE]... "
                         "[--telemetry DIR] [--content DIR]\n");
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) return 2;
    const Options& o = *parsed;
    Log::setMinimumLevel(LogLevel::Warning);

    // The cars' names, from the scene's own list (the garage's order).
    std::vector<std::string> names;
    {
        std::string error;
        drive::SessionOptions so;
        std::unique_ptr<DriveSession> probe = DriveSession::open(o.content, so, error);
        if (!probe || !Game::ins || !readLayout(probe->scene(), error)) {
            std::fprintf(stderr, "drive_figures: %s\n", error.c_str());
            return 1;
        }
        for (const Ref<DriftController>& t : Game::ins->Cars) names.push_back(t ? t->object().name() : std::string("car"));
    }

    std::vector<CarFigures> all;
    int failures = 0;
    for (int index = 0; index < static_cast<int>(names.size()); ++index) {
        CarFigures f;
        f.name = names[static_cast<size_t>(index)];
        std::string error;
        auto open = [&](const std::string& test, std::function<void(DriftController&)> beforeStart = {}) {
            auto run = std::make_unique<Run>(o, index, test, error, std::move(beforeStart));
            if (!*run) {
                std::fprintf(stderr, "drive_figures: car %d, %s: %s\n", index, test.c_str(), error.c_str());
                ++failures;
                return std::unique_ptr<Run>();
            }
            return run;
        };
        const std::string id = lower(f.name);
        if (!o.cars.empty() && !wanted(o.cars, id) && !wanted(o.cars, std::to_string(index))) continue;

        if (wanted(o.tests, "accel"))
            if (auto run = open("accel")) {
                f.accel = accelTest(*run);
                const AccelResult& a = *f.accel;
                figure(id, "accel_0_100", a.zeroTo100 ? fixed(*a.zeroTo100, 2) : "none", "s");
                figure(id, "accel_0_60mph", a.zeroTo60Mph ? fixed(*a.zeroTo60Mph, 2) : "none", "s");
                figure(id, "top_speed", fixed(a.topSpeed, 1), "km/h");
                figure(id, "accel_peak_wheel_spin", fixed(a.peakWheelSpin, 1), "slip");
                figure(id, "accel_wheel_spin_time", fixed(a.spinSeconds, 2), "s");
                if (!a.plateau) std::fprintf(stderr, "drive_figures: %s: the straight ran out before the speed stopped rising\n", f.name.c_str());
                if (!a.finite) std::fprintf(stderr, "drive_figures: %s: NaN in the car's state on the straight\n", f.name.c_str());
            }
        if (wanted(o.tests, "brake"))
            if (auto run = open("brake")) {
                f.brake = brakeTest(*run);
                figure(id, "brake_100_0", f.brake->distance ? fixed(*f.brake->distance, 1) : "none", "m");
                if (!f.brake->straight) std::fprintf(stderr, "drive_figures: %s: the car left its line while braking\n", f.name.c_str());
            }
        if (wanted(o.tests, "circle"))
            if (auto run = open("circle")) {
                f.circle = circleTest(*run, layout.circleRadius);
                figure(id, "circle_lateral", fixed(f.circle->lateralG, 3), "g");
                figure(id, "circle_speed", fixed(f.circle->atSpeed, 1), "km/h");
                figure(id, "circle_radius", fixed(f.circle->atRadius, 1), "m");
            }
        if (wanted(o.tests, "drift"))
            for (int m = 0; m < 3; ++m)
                if (auto run = open(std::string("drift_") + modeName(m), [m](DriftController& car) {
                        // From the first step: the modes rewrite thresholds as they run.
                        car.m_DriftType = static_cast<DriftController::DriftType>(m);
                    })) {
                    const DriftResult d = driftTest(*run, static_cast<DriftController::DriftType>(m));
                    f.drift[m] = d;
                    const std::string p = std::string("drift_") + modeName(m) + "_";
                    figure(id, p + "entry_speed", fixed(d.entryKmh, 1), "km/h");
                    figure(id, p + "peak_speedoffset", fixed(d.peakOffset, 2), "count");
                    figure(id, p + "peak_rear_slip", fixed(d.peakRearSlip, 1), "deg");
                    figure(id, p + "peak_slip_angle", fixed(d.peakSlipAngle, 1), "deg");
                    figure(id, p + "heading_peak", fixed(d.headingPeak, 1), "deg");
                    figure(id, p + "heading_change", fixed(d.headingChange, 1), "deg");
                    figure(id, p + "caught", d.caught ? "1" : "0", "bool");
                    if (!d.finite) std::fprintf(stderr, "drive_figures: %s: NaN in the car's state in the drift\n", f.name.c_str());
                }
        if (wanted(o.tests, "tailout"))
            for (float entry : {0.0f, 45.0f})
                if (auto run = open("tailout_" + fixed(entry, 0))) {
                    const TailOutResult t = tailOutTest(*run, entry);
                    f.tailOut.push_back(t);
                    const std::string p = "tailout_" + fixed(entry, 0) + "_";
                    figure(id, p + "peak_slip_angle", fixed(t.peakSlipAngle, 1), "deg");
                    figure(id, p + "peak_tail_slip", fixed(t.peakTailSlip, 1), "deg");
                    figure(id, p + "sliding_time", fixed(t.slidingSeconds, 2), "s");
                    figure(id, p + "recovered", t.recovered ? "1" : "0", "bool");
                }
        all.push_back(std::move(f));
    }

    // The tables, for reading.
    bool straights = false;
    for (const CarFigures& f : all) straights = straights || f.accel || f.brake || f.circle;
    if (straights) std::printf("\n| car | 0-100 km/h s | top km/h | wheel spin peak (s over 1) | brake 100-0 m | circle g | at km/h |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const CarFigures& f : all) {
        if (!straights) break;
        const std::string top = f.accel ? fixed(f.accel->topSpeed, 1) + (f.accel->plateau ? "" : " (rising)") : "-";
        const std::string spin = f.accel ? fixed(f.accel->peakWheelSpin, 1) + " (" + fixed(f.accel->spinSeconds, 1) + ")" : "-";
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", f.name.c_str(),
                    f.accel && f.accel->zeroTo100 ? fixed(*f.accel->zeroTo100, 2).c_str() : "-", top.c_str(), spin.c_str(),
                    f.brake && f.brake->distance ? fixed(*f.brake->distance, 1).c_str() : "-",
                    f.circle ? fixed(f.circle->lateralG, 2).c_str() : "-", f.circle ? fixed(f.circle->atSpeed, 0).c_str() : "-");
    }
    bool drifts = false;
    for (const CarFigures& f : all) drifts = drifts || !f.drift.empty();
    if (drifts) {
        std::printf("\n| car | drift mode | entry km/h | peak speedoffset | peak rear slip deg | peak slip angle deg | "
                    "peak heading deg | end heading deg | caught |\n|---|---|---|---|---|---|---|---|---|\n");
        for (const CarFigures& f : all)
            for (const auto& [m, d] : f.drift)
                std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", f.name.c_str(), modeName(m),
                            fixed(d.entryKmh, 0).c_str(), fixed(d.peakOffset, 2).c_str(), fixed(d.peakRearSlip, 0).c_str(),
                            fixed(d.peakSlipAngle, 0).c_str(), fixed(d.headingPeak, 0).c_str(), fixed(d.headingChange, 0).c_str(),
                            !d.finite ? "NaN" : d.spun ? "spun" : d.caught ? "yes" : "no");
    }
    bool tailOuts = false;
    for (const CarFigures& f : all) tailOuts = tailOuts || !f.tailOut.empty();
    if (tailOuts) {
        std::printf("\n| car | full throttle + full lock from km/h | peak slip angle deg | peak tail slip deg | s past 10 deg | "
                    "after letting go |\n|---|---|---|---|---|---|\n");
        for (const CarFigures& f : all)
            for (const TailOutResult& t : f.tailOut)
                std::printf("| %s | %s | %s | %s | %s | %s |\n", f.name.c_str(), fixed(t.entryKmh, 0).c_str(),
                            fixed(t.peakSlipAngle, 0).c_str(), fixed(t.peakTailSlip, 0).c_str(), fixed(t.slidingSeconds, 2).c_str(),
                            t.spun ? (t.recovered ? "spun, then straight" : "spun") : t.recovered ? "straight" : "still sliding");
    }
    Audio::stop();
    return failures > 0 ? 1 : 0;
}

// Reference lap times of every race track: what a player driving well does, to tune the computer
// driver against. A program drives the player's car round the road's centre line with the player's
// own controls (no opponent on the track), looking ahead along the line for its heading and holding
// the speed a cornering grip allows (braking ahead of bends, flat out between them). Each track is
// driven at several grips and the fastest run that stays clean counts: all four wheels on the
// asphalt in 97% of the steps and never a speed drop of more than 5 km/h in one step (a barrier).
//
// Every figure is a line "figure: NAME VALUE UNIT"; a table follows. Usage:
//
//   race_reference [--level N]... [--laps N] [--car N] [--content DIR] [--verbose] [--seed S]...
//
// With --seed the track is also raced headless by two computer drivers (as --race --ai-only does)
// for every seed given, and a table sets the opponent's laps beside the reference.
//
// Without --level every race track is driven; --verbose tells how every run went. The lap times are those of the race clock: lap 1
// from the standing start on the grid, the later ones flying.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/Log.h"
#include "core/physics/Collider.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "drive/DriveSession.h"
#include "level/Game.h"
#include "harness/HeadlessRace.h"
#include "level/Level.h"
#include "level/track/TrackBuilder.h"
#include "level/track/TrackRoute.h"
#include "vehicle/DriftController.h"

namespace {

using namespace cs;
using drive::Controls;
using drive::DriveSession;

constexpr float kKmh = 3.6f;

struct Run {
    bool ok = false;          // the laps were driven (the car got round in time)
    bool clean = false;       // on the asphalt and never into a barrier
    float grip = 0;           // g of the speed profile driven to
    std::vector<float> laps;  // s
    float onRoad = 0;         // share of steps with four wheels on the road
    float worstDrop = 0;      // km/h in one step
    float length = 0;         // m of one lap of the centre line
    [[nodiscard]] float best() const { return laps.empty() ? 0.0f : *std::min_element(laps.begin(), laps.end()); }
    [[nodiscard]] float total() const {
        float t = 0;
        for (float l : laps) t += l;
        return t;
    }
};

/// Drives `laps` laps of `level` at a speed profile of `grip` g.
Run driveLaps(const std::filesystem::path& content, int level, int car, int laps, float grip, std::string& error) {
    Run run;
    run.grip = grip;
    drive::SessionOptions options;
    options.scene = "Game";
    options.level = level;
    options.car = car;
    // The race lasts as many laps as are driven (the cars read the count on start).
    options.beforeStart = [laps](DriftController&) {
        if (Game::ins && Game::ins->getLevel()) Game::ins->getLevel()->lapCount = laps;
    };
    std::unique_ptr<DriveSession> s = DriveSession::open(content, options, error);
    if (!s) return run;
    Scene& scene = s->scene();
    const TrackBuilder* track = scene.findObjectOfType<TrackBuilder>();
    SceneObject* road = scene.find("Road");
    if (!track || !track->path() || !track->path()->closed() || !road) {
        error = "level " + std::to_string(level) + " is not a circuit with a road";
        return run;
    }
    // The reference drives alone: the opponent would only get in its way.
    if (Game::ins && Game::ins->getAICar()) Game::ins->getAICar()->object().setActive(false);

    const TrackPath& path = *track->path();
    const Transform& frame = track->transform();
    const float length = path.length();
    run.length = length;
    // Top speed: a little under what the car reaches, so the profile ends in a cruise it can hold.
    const std::vector<float> profile = speedProfile(path, grip, 0.85f, 0.0f, 80.0f);
    auto profileAt = [&](float d) { return profile[static_cast<size_t>(path.indexAt(path.wrap(d)))]; };

    DriftController& c = s->car();
    drive::Steering steering(c);
    // Progress along the line, unwrapped: the grid stands just behind the line (a little below 0).
    float along = 0;
    {
        const Vec3 p = frame.inverseTransformPoint(s->position());
        float best = 1e9f;
        for (const TrackSample& t : path.samples()) {
            const float d = Vec3{t.position.x - p.x, 0, t.position.z - p.z}.magnitude();
            if (d < best) best = d, along = t.distance;
        }
        if (along > 0.5f * length) along -= length;
    }
    int steps = 0, onRoad = 0;
    float lapStart = 0;
    const int maxSteps = laps * 600 * 50;
    for (; steps < maxSteps && static_cast<int>(run.laps.size()) < laps; ++steps) {
        const float v = s->velocity().magnitude();
        const Vec3 p = frame.inverseTransformPoint(s->position());
        // Nearest point of the line a little behind to well ahead of the last one.
        float nearest = along, best = 1e9f;
        for (float d = along - 6.0f; d <= along + 30.0f; d += 0.5f) {
            const TrackSample t = path.at(path.wrap(d));
            const float e = Vec3{t.position.x - p.x, 0, t.position.z - p.z}.magnitude();
            if (e < best) best = e, nearest = d;
        }
        along = nearest;
        const float lookAhead = std::clamp(6.0f + 0.45f * v, 8.0f, 40.0f);
        const Vec3 aim = frame.transformPoint(path.at(path.wrap(along + lookAhead)).position);
        const Vec3 here = s->position();
        // The speed wanted a moment ahead (the pedals act with a lag).
        const float wanted = profileAt(along + 0.4f * v + 3.0f) * kKmh;
        Controls controls;
        controls.throttle = s->speedKmh() < wanted;
        controls.brake = s->speedKmh() > wanted + 4.0f;
        controls.steer = steering.update(*s, DriveSession::headingOf(Vec3{aim.x - here.x, 0, aim.z - here.z}));
        const float before = s->speedKmh();
        s->step(controls);
        run.worstDrop = std::max(run.worstDrop, before - s->speedKmh());
        if (!s->position().isFinite()) break;
        int wheels = 0;
        for (const Ref<WheelCollider>& w : c.m_WheelColliders) {
            WheelHit hit;
            if (w && w->GetGroundHit(hit) && hit.collider && &hit.collider->object() == road) ++wheels;
        }
        if (wheels == 4) ++onRoad;
        if (along >= length * static_cast<float>(run.laps.size() + 1)) {
            run.laps.push_back(s->time() - lapStart);
            lapStart = s->time();
        }
    }
    run.ok = static_cast<int>(run.laps.size()) == laps;
    run.onRoad = steps > 0 ? static_cast<float>(onRoad) / static_cast<float>(steps) : 0.0f;
    run.clean = run.ok && run.onRoad >= 0.97f && run.worstDrop <= 5.0f;
    return run;
}

std::string fixed(float v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(v));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = COUNTERSTEER_CONTENT_DIR;
    std::vector<int> levels;
    int laps = 3, car = 0;
    bool verbose = false;
    std::vector<unsigned long long> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--level" && more) levels.push_back(std::atoi(argv[++i]));
        else if (a == "--laps" && more) laps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--car" && more) car = std::atoi(argv[++i]);
        else if (a == "--content" && more) content = argv[++i];
        else if (a == "--verbose") verbose = true;
        else if (a == "--seed" && more) seeds.push_back(std::strtoull(argv[++i], nullptr, 10));
        else {
            std::fprintf(stderr, "usage: race_reference [--level N]... [--laps N] [--car N] [--content DIR] [--verbose] [--seed S]...\n");
            return 2;
        }
    }
    if (levels.empty()) levels = {1, 2, 3, 4, 5, 8, 9, 11};
    Log::setMinimumLevel(LogLevel::Error);

    struct Row {
        int level;
        Run run;
    };
    std::vector<Row> rows;
    int status = 0;
    for (int level : levels) {
        Run chosen;
        for (float grip : {0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}) {
            std::string error;
            Run r = driveLaps(content, level, car, laps, grip, error);
            if (!error.empty()) {
                std::fprintf(stderr, "race_reference: %s\n", error.c_str());
                status = 1;
                break;
            }
            if (verbose)
                std::fprintf(stderr, "level %d (%.0f m) grip %.1f: laps %zu best %.2f on road %.1f%% worst drop %.1f km/h\n", level,
                             static_cast<double>(r.length), static_cast<double>(grip), r.laps.size(), static_cast<double>(r.best()),
                             static_cast<double>(100 * r.onRoad), static_cast<double>(r.worstDrop));
            if (r.clean && (!chosen.clean || r.best() < chosen.best())) chosen = r;
        }
        if (!chosen.clean) {
            std::fprintf(stderr, "race_reference: no clean run of level %d\n", level);
            status = 1;
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "level%02d", level);
        std::printf("figure: reference_%s_best_lap %s s\n", name, fixed(chosen.best(), 2).c_str());
        std::printf("figure: reference_%s_total %s s\n", name, fixed(chosen.total(), 2).c_str());
        std::printf("figure: reference_%s_grip %s g\n", name, fixed(chosen.grip, 1).c_str());
        std::fflush(stdout);
        rows.push_back({level, chosen});
    }
    std::printf("\n| level | grip g | laps s | best s | total s | four wheels on road | worst drop km/h |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        std::string times;
        for (float l : row.run.laps) times += (times.empty() ? "" : " / ") + fixed(l, 2);
        std::printf("| %d | %s | %s | %s | %s | %s%% | %s |\n", row.level, fixed(row.run.grip, 1).c_str(), times.c_str(),
                    fixed(row.run.best(), 2).c_str(), fixed(row.run.total(), 2).c_str(), fixed(100 * row.run.onRoad, 1).c_str(),
                    fixed(row.run.worstDrop, 1).c_str());
    }
    if (seeds.empty()) return status;

    // The computer drivers on the same tracks: the opponent's laps against the reference.
    std::printf("\n| level | reference best s | seed | opponent laps s | best s | total s | respawns | finished | best vs reference |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        for (unsigned long long seed : seeds) {
            race::RaceOptions options;
            options.content = content;
            options.level = row.level;
            options.laps = laps;
            options.seed = seed;
            options.car = car;
            std::string error;
            const std::optional<race::RaceResult> result = race::runRace(options, error);
            if (!result) {
                std::fprintf(stderr, "race_reference: %s\n", error.c_str());
                status = 1;
                continue;
            }
            for (const race::CarResult& c : result->cars) {
                if (c.player) continue;
                std::string times;
                for (float l : c.lapTimes) times += (times.empty() ? "" : " / ") + fixed(l, 2);
                const float ratio = row.run.best() > 0 && c.best > 0 ? 100.0f * (c.best / row.run.best() - 1.0f) : 0.0f;
                std::printf("| %d | %s | %llu | %s | %s | %s | %d | %s | %+.1f%% |\n", row.level, fixed(row.run.best(), 2).c_str(),
                            seed, times.c_str(), fixed(c.best, 2).c_str(), fixed(c.total, 2).c_str(), c.respawns,
                            c.finished ? "yes" : "no", static_cast<double>(ratio));
                char name[48];
                std::snprintf(name, sizeof name, "level%02d_seed%llu", row.level, seed);
                std::printf("figure: opponent_%s_best_lap %s s\n", name, fixed(c.best, 2).c_str());
                std::printf("figure: opponent_%s_respawns %d count\n", name, c.respawns);
                if (!c.finished) status = 1;
            }
        }
    }
    return status;
}

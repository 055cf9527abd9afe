// Every shipped level template, built as the game builds it: its level data, triggers, start grid
// and route, and whether the route works with the lap rules for a quick player.

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/scene/Scene.h"
#include "game/level/track/TrackChecks.h"
#include "level/Bonus.h"
#include "level/Level.h"
#include "level/track/TrackBuilder.h"
#include "level/track/TrackPickups.h"
#include "level/SpawnPoint.h"

namespace cs::test {
namespace {

constexpr int kLevelCount = 11;
constexpr int kParkingLevel = 6;

std::string templateFile(int number) {
    return "templates/levels/level" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".json";
}

class LevelTemplates : public TrackScene {
protected:
    /// Builds level `number` from the shipped content, as the gameplay scene does.
    Scene& loadLevel(int number) {
        const std::string file = templateFile(number);
        std::ifstream in(std::string(COUNTERSTEER_CONTENT_DIR) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << file << " is missing";
        writeContent(file, text.str());
        return load(R"({"scene": "Test", "objects": [{"template": ")" + file + R"("}]})");
    }
};

/// Distance along the line of the sample nearest to `p`, and that sample.
const TrackSample& nearest(const TrackPath& path, const Vec3& p) {
    const TrackSample* best = &path.samples().front();
    float bestD = 1e18f;
    for (const TrackSample& s : path.samples()) {
        const float d = (s.position - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = &s;
        }
    }
    return *best;
}

/// The tightest radius of the line between distances a and b.
float tightest(const TrackPath& path, float a, float b) {
    float most = 0;
    for (float s = a; s <= b; s += path.step()) most = std::max(most, std::fabs(path.at(s).curvature));
    return most > 1e-6f ? 1.0f / most : 1e6f;
}

TEST_F(LevelTemplates, EveryTemplateBuildsAPlayableTrack) {
    std::set<std::string> names;
    int races = 0, freeRides = 0;
    int racesWithPickups = 0, freeRidesWithPickups = 0;
    for (int number = 1; number <= kLevelCount; ++number) {
        if (number == kParkingLevel) continue;  // the parking missions, not a track: ParkingTests
        SCOPED_TRACE(templateFile(number));
        LogCapture log;
        Scene& s = loadLevel(number);
        EXPECT_EQ(log.count("", LogLevel::Warning), 0) << "a shipped track builds without complaint";
        TrackBuilder* builder = s.findObjectOfType<TrackBuilder>();
        ASSERT_NE(builder, nullptr);
        ASSERT_NE(builder->path(), nullptr);
        SceneObject& root = builder->object();
        const TrackPath& path = *builder->path();
        const Level* level = root.getComponent<Level>();
        ASSERT_NE(level, nullptr);

        EXPECT_FALSE(level->levelName.empty());
        EXPECT_TRUE(names.insert(level->levelName).second) << "level names are distinct: " << level->levelName;
        EXPECT_GE(level->lapCount, 1);
        EXPECT_LE(level->lapCount, 3);
        EXPECT_GT(level->levelXP, 0);
        (level->freeRide ? freeRides : races) += 1;

        // The line trigger: a finish in a race, an exit in a free ride, directly below the level.
        const char* lineName = level->freeRide ? "TrackExit" : "TrackFinish";
        SceneObject* line = root.find(lineName);
        ASSERT_NE(line, nullptr) << lineName;
        EXPECT_EQ(line->parent(), &root);
        EXPECT_EQ(root.find(level->freeRide ? "TrackFinish" : "TrackExit"), nullptr);
        const BoxCollider* trigger = line->getComponent<BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger);
        EXPECT_GE(trigger->size.x, builder->width);

        // The route.
        SceneObject* route = root.find("AIPath");
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->parent(), &root);
        expectRouteInvariants(*route);
        std::vector<Vec3> markers;
        for (AINode* n : routeMarkers(*route)) markers.push_back(n->transform().position());
        // With a drivers' line of its own nobody drives by the route, whose hints are then planned
        // for the usual threshold.
        SceneObject* driversLine = root.find("AILine");
        const float threshold = driversLine ? RouteSettings{}.nextNodeThreshold : level->nextNodeThreshold;
        EXPECT_LT(widestCut(path, markers, threshold), builder->width * 0.5f)
            << "a driver cutting from marker to marker stays on the asphalt";
        if (driversLine) {
            SCOPED_TRACE("the drivers' line");
            EXPECT_FALSE(level->freeRide);
            expectRouteInvariants(*driversLine);
            EXPECT_GT(driversLine->childCount(), route->childCount()) << "closer together than the route's";
        }

        // Two active spawn points, side by side on the road, facing along it.
        const auto spawns = s.findObjectsOfType<SpawnPoint>();
        ASSERT_EQ(spawns.size(), 2u);
        EXPECT_GT(Vec3::distance(spawns[0]->transform().position(), spawns[1]->transform().position()), 3.0f);
        for (SpawnPoint* sp : spawns) {
            const Vec3 p = sp->transform().position();
            const TrackSample& at = nearest(path, p);
            EXPECT_LT(std::fabs(Vec3::dot(p - at.position, at.right)), builder->width * 0.5f - 1.0f) << "on the road";
            EXPECT_GT(Vec3::dot(sp->transform().forward(), at.forward), 0.98f) << "facing the driving direction";
        }

        // Pick-ups: as many as the template asks for, each on the asphalt at a car's shoulder height.
        const auto pickups = s.findObjectsOfType<Bonus>();
        EXPECT_EQ(static_cast<int>(pickups.size()), builder->pickups);
        if (!pickups.empty()) (level->freeRide ? freeRidesWithPickups : racesWithPickups) += 1;
        for (Bonus* b : pickups) {
            const Vec3 p = b->transform().position();
            const TrackSample& at = nearest(path, p);
            EXPECT_LT(std::fabs(Vec3::dot(p - at.position, at.right)), builder->width * 0.5f - 1.0f) << "on the road";
            EXPECT_NEAR(p.y - at.position.y, kPickupHeight, 0.3f);
            EXPECT_GT(Vec3::distance(p, spawns[0]->transform().position()), 20.0f) << "clear of the start";
        }

        // The road never runs into itself, and no bend is too tight for its barriers.
        const float reach = builder->width * 0.5f + builder->runoff;
        EXPECT_GE(path.minRadius(), reach + 2.0f);
        const auto& samples = path.samples();
        float closest = 1e9f;
        for (size_t i = 0; i < samples.size(); i += 2)
            for (size_t k = i + 1; k < samples.size(); k += 2) {
                float along = std::fabs(samples[k].distance - samples[i].distance);
                if (path.closed()) along = std::min(along, path.length() - along);
                const Vec3 d = samples[k].position - samples[i].position;
                if (along < 6 * reach || std::fabs(d.y) > 5.0f) continue;
                closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
            }
        EXPECT_GT(closest, 2 * reach + 2.0f) << "two stretches of road too close together";

        // Laps count for a quick player: course progress keeps up with the markers.
        if (!level->freeRide) {
            const float gridAt = path.length() - 10.0f;
            for (int credited : creditsAtFinish(path, markers, gridAt, 2))
                EXPECT_GE(credited, static_cast<int>(markers.size()) - 3);
        }
    }
    EXPECT_GE(races, 8);
    EXPECT_GE(freeRides, 2) << "two free-ride courses";
    EXPECT_GE(racesWithPickups, 3);
    EXPECT_GE(freeRidesWithPickups, 2);
}

TEST_F(LevelTemplates, SpeedLimitsAndHandBrakeFollowTheCurvatureAhead) {
    int handBrakes = 0;
    for (int number = 1; number <= kLevelCount; ++number) {
        if (number == kParkingLevel) continue;
        SCOPED_TRACE(templateFile(number));
        Scene& s = loadLevel(number);
        TrackBuilder* builder = s.findObjectOfType<TrackBuilder>();
        ASSERT_NE(builder, nullptr);
        const TrackPath& path = *builder->path();
        const float threshold = builder->getComponent<Level>()->nextNodeThreshold;
        // The hints the drivers read: those of their own line where the level has one.
        SceneObject* driven = s.find("AILine");
        const auto nodes = routeMarkers(driven ? *driven : *s.find("AIPath"));
        for (AINode* n : nodes) {
            SCOPED_TRACE("marker " + std::to_string(n->number));
            const NodeSettings& ns = n->nodeSettings;
            const float here = nearest(path, n->transform().position()).distance;
            const float prev = n->previousNode ? nearest(path, n->previousNode->transform().position()).distance : here - 20.0f;
            const float from = prev <= here ? prev - threshold : prev - threshold - path.length();
            const float radius = tightest(path, from, here);
            // A 40 m bend at 0.9 g is 18.8 m/s, 42 mph.
            if (radius < 40.0f) {
                EXPECT_GT(ns.speedLimit, 0.0f) << "a tight bend on the way to this marker (radius " << radius << ")";
                EXPECT_LE(ns.speedLimit, 43.0f) << "radius " << radius;
            }
            // Straight for 300 m ahead: nothing to slow down for.
            if (tightest(path, from, here + 300.0f) > 2000.0f && (path.closed() || here + 300.0f < path.length())) {
                EXPECT_EQ(ns.speedLimit, 0.0f);
            }
            if (ns.speedLimit > 0) {
                EXPECT_GE(ns.speedLimit, 15.0f);
                EXPECT_GT(ns.speedLimitDistance, 0.0f);
            }
            if (ns.handBrake) {
                ++handBrakes;
                EXPECT_LE(tightest(path, here - 30.0f, here + 30.0f), 35.0f) << "hand brake only at sharp turns";
                EXPECT_GT(ns.handBrakeDistance, threshold);
                EXPECT_GT(ns.handBrakeDuration, 0.0f);
            }
        }
    }
    EXPECT_GE(handBrakes, 4) << "the technical tracks have hairpins";
}

}  // namespace
}  // namespace cs::test

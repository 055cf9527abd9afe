/*
 * Loads small track descriptions written as JSON and checks what the track builder leaves in the
 * scene: meshes, colliders, the line trigger, start grid, route markers and lighting, or an error
 * and nothing built. Nearly all tests share one stadium-shaped circuit whose geometry is simple
 * enough that the expected positions, limits and distances can be worked out by hand. Its text
 * comes from one helper, which splices extra fields into the level or the builder component, and
 * the fixture turns that text into a scene. Tests that compare two builds copy the values out of
 * the first scene before loading the second.
 */
#include <cmath>
#include <string>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/Sky.h"
#include "core/scene/Scene.h"
#include "game/level/track/TrackChecks.h"
#include "level/Level.h"
#include "level/track/TrackBuilder.h"
#include "level/SpawnPoint.h"

namespace cs::test {
namespace {

using TrackGeneration = TrackScene;

// A stadium: two 500 m straights 40 m apart joined by hairpins of 20 m radius (left turns).
std::string stadium(const std::string& levelFields, const std::string& builderFields = "") {
    // Both arguments are spliced in directly after a value, so a non-empty one must begin with a
    // comma. The start point lies on the first straight and has radius 0. The other four are
    // corners rounded at 20 m, and since the straights are 40 m apart each pair of corners joins
    // into one half circle. The bends therefore begin 20 m short of the corner points: the
    // straights run from z 0 to z 500, the hairpins lie beyond. Tests below rely on these numbers.
    return R"({"scene": "Test", "objects": [{"name": "Track", "components": [
        {"type": "Level", "levelName": "Stadium")" + levelFields + R"(},
        {"type": "TrackBuilder", "trees": 20, "closed": true, "width": 12, "runoff": 3,
         "startDistance": 100, "radii": [0, 20, 20, 20, 20],
         "points": [[0,0,0], [0,0,520], [-40,0,520], [-40,0,-20], [0,0,-20]])" + builderFields + R"(}]}]})";
}

SceneObject& track(Scene& s) { return *s.find("Track"); }

TEST_F(TrackGeneration, SameDescriptionGivesTheSameMeshesAndMarkers) {
    // Holds copies, not pointers into the scene, so the first build can still be compared after
    // the second load.
    struct Snapshot {
        std::vector<Vec3> road, markers;
        std::vector<std::uint32_t> indices;
        std::vector<float> limits;
        std::vector<int> collision;
    };
    auto take = [&] {
        Scene& s = load(stadium(""));
        Snapshot out;
        const MeshRenderer* road = track(s).find("Road")->getComponent<MeshRenderer>();
        out.road = road->mesh->positions;
        for (const auto& sub : road->mesh->subMeshes) out.indices.insert(out.indices.end(), sub.begin(), sub.end());
        out.collision = track(s).find("Road")->getComponent<MeshCollider>()->triangles;
        for (AINode* n : routeMarkers(*track(s).find("AIPath"))) {
            out.markers.push_back(n->transform().position());
            // Two entries go in per marker, the speed limit and then the hand brake distance, so
            // one vector comparison covers both.
            out.limits.push_back(n->nodeSettings.speedLimit);
            out.limits.push_back(n->nodeSettings.handBrakeDistance);
        }
        return out;
    };
    const Snapshot a = take();
    const Snapshot b = take();
    // Two empty roads would compare equal, so the comparisons below mean something only once this
    // holds.
    ASSERT_FALSE(a.road.empty());
    // Compared exactly, without a tolerance: the same description must give bit-for-bit repeatable
    // positions.
    EXPECT_EQ(a.road, b.road);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.collision, b.collision);
    EXPECT_EQ(a.markers, b.markers);
    EXPECT_EQ(a.limits, b.limits);
}

TEST_F(TrackGeneration, BuildsRoadCollidersTriggerGridAndRouteAsChildrenOfTheLevel) {
    Scene& s = load(stadium(""));
    SceneObject& root = track(s);
    for (const char* name : {"Road", "Barriers", "Terrain", "Scenery", "TrackFinish", "AIPath", "StartGrid"}) {
        SCOPED_TRACE(name);
        SceneObject* o = root.find(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent(), &root) << "the game finds these by name directly below the level";
    }
    EXPECT_EQ(root.find("TrackExit"), nullptr) << "a race has a finish line, not an exit";
    EXPECT_GT(root.find("Road")->getComponent<MeshCollider>()->triangles.size(), 1000u);
    // A convex hull around a closed circuit would also cover the infield, so the road has to
    // collide as its actual triangles.
    EXPECT_FALSE(root.find("Road")->getComponent<MeshCollider>()->convex);
    EXPECT_NE(root.find("Barriers")->getComponent<MeshCollider>(), nullptr);
    const BoxCollider* finish = root.find("TrackFinish")->getComponent<BoxCollider>();
    ASSERT_NE(finish, nullptr);
    // A trigger reports cars passing through it; a solid box of this width would block the road.
    EXPECT_TRUE(finish->isTrigger);
    EXPECT_GE(finish->size.x, 12.0f) << "the line spans the whole road";
    expectRouteInvariants(*root.find("AIPath"));

    // The grid: two spawn points side by side behind the line, facing along the road.
    const auto spawns = s.findObjectsOfType<SpawnPoint>();
    ASSERT_EQ(spawns.size(), 2u);
    const Vec3 a = spawns[0]->transform().position(), b = spawns[1]->transform().position();
    // The two grid places are 0.45 of the 12 m road width apart, which is 5.4 m.
    EXPECT_NEAR(Vec3::distance(a, b), 12 * 0.45f, 0.1f);
    const Vec3 line = root.find("TrackFinish")->transform().position();
    const Vec3 ahead = root.find("TrackFinish")->transform().forward();
    for (SpawnPoint* sp : spawns) {
        // Projecting the offset onto the line's forward direction gives a signed distance along
        // the road. It is positive while the spawn point has yet to reach the line.
        EXPECT_GT(Vec3::dot(line - sp->transform().position(), ahead), 5.0f) << "behind the finish line";
        EXPECT_GT(Vec3::dot(sp->transform().forward(), ahead), 0.99f);
    }
    // Marker 1 lies just past the line, the last marker just before it.
    const auto nodes = routeMarkers(*root.find("AIPath"));
    // The route is open at both ends although the road is a loop, so its first and last markers
    // lie on either side of the line. The sign alone would also accept a last marker far back,
    // hence the distance check that follows.
    EXPECT_GT(Vec3::dot(nodes.front()->transform().position() - line, ahead), 0.0f);
    EXPECT_LT(Vec3::dot(nodes.back()->transform().position() - line, ahead), 0.0f);
    EXPECT_LT(Vec3::distance(nodes.back()->transform().position(), line), 10.0f);
}

TEST_F(TrackGeneration, AFreeRideGetsAnExitTriggerAndStartsPastIt) {
    Scene& s = load(stadium(R"(, "freeRide": true)"));
    SceneObject& root = track(s);
    EXPECT_EQ(root.find("TrackFinish"), nullptr);
    SceneObject* exit = root.find("TrackExit");
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->getComponent<BoxCollider>()->isTrigger);
    // The subtraction is the other way round from the race grid's check: positive now means the
    // spawn point is already beyond the line.
    for (SpawnPoint* sp : s.findObjectsOfType<SpawnPoint>())
        EXPECT_GT(Vec3::dot(sp->transform().position() - exit->transform().position(), exit->transform().forward()), 5.0f)
            << "starting past the exit line: the ride is a whole lap";
}

TEST_F(TrackGeneration, HairpinsGetLowLimitsAndTheHandBrakeStraightsNeither) {
    Scene& s = load(stadium(""));
    const TrackPath& path = *track(s).getComponent<TrackBuilder>()->path();
    const auto nodes = routeMarkers(*track(s).find("AIPath"));
    int hairpinBrakes = 0;
    for (AINode* n : nodes) {
        const Vec3 p = n->transform().position();
        const NodeSettings& ns = n->nodeSettings;
        SCOPED_TRACE("marker " + std::to_string(n->number) + " at z " + std::to_string(p.z));
        const bool inHairpin = p.z > 500 || p.z < 0;
        // Well clear of the last hairpin, with more than 240 m to the next: room to brake from top speed.
        const float toHairpin = p.x > -20 ? 500 - p.z : p.z;
        // Cars drive towards +z at x 0 and back towards -z at x -40, so the distance to the next
        // hairpin is 500 - z on the way out and z on the way back. The window of 240 to 440 m thus
        // covers z 60 to 260 outbound and z 240 to 440 on the return, which also keeps it 60 m
        // clear of the hairpin just left.
        const bool midStraight = !inHairpin && toHairpin > 240 && toHairpin < 440;
        if (inHairpin) {
            EXPECT_GT(ns.speedLimit, 0.0f);
            // The square root of 0.9 * 9.81 * 20 is 13.3 m/s, or 29.7 mph, so a bound of 40 leaves
            // a margin without accepting a limit meant for a wider bend.
            EXPECT_LE(ns.speedLimit, 40.0f) << "a 20 m hairpin at 0.9 g is about 30 mph";
            // The limit has to reach back past the marker before this one. Marker 1 has no
            // previous marker and is measured against itself, so there the distance need only be
            // above zero.
            EXPECT_GT(ns.speedLimitDistance, Vec3::distance(p, n->previousNode ? n->previousNode->transform().position() : p));
        }
        if (midStraight) {
            EXPECT_EQ(ns.speedLimit, 0.0f) << "no limit with a long straight ahead";
        }
        if (ns.handBrake) {
            EXPECT_TRUE(inHairpin) << "hand brake only in the hairpins";
            EXPECT_GT(ns.handBrakeDistance, 12.0f);
            EXPECT_GT(ns.handBrakeDuration, 0.0f);
            ++hairpinBrakes;
        }
    }
    EXPECT_EQ(hairpinBrakes, 2) << "one pull per hairpin";
    // Limits fall towards each hairpin: the markers before the far one are limited, decreasing.
    float previous = 1e9f;
    for (AINode* n : nodes) {
        const float z = n->transform().position().z;
        // Keeps only the outbound straight from z 200 up to the far hairpin, where markers come in
        // driving order.
        if (z < 200 || z > 500 || n->transform().position().x < -20) continue;
        // A stored limit of 0 means no limit, so it is replaced by a huge number to sort above
        // real ones. Unlimited markers pass at first (1e6 against the starting 1e9), but once a
        // limit such as 60 has been seen, a later marker without one fails.
        const float limit = n->nodeSettings.speedLimit > 0 ? n->nodeSettings.speedLimit : 1e6f;
        EXPECT_LE(limit, previous) << "braking zone at z " << z;
        previous = limit;
    }
    // Marker spacing lets a quick player's course progress keep up, lap after lap.
    std::vector<Vec3> local;
    for (AINode* n : nodes) local.push_back(n->transform().position());
    // The simulated drive starts 10 m short of the line and does not report its first crossing, so
    // the three counts belong to the laps after it.
    for (int credited : creditsAtFinish(path, local, path.length() - 10.0f, 3))
        EXPECT_GE(credited, static_cast<int>(nodes.size()) - 3);
}

TEST_F(TrackGeneration, ADriversLineIsPlannedBesideTheRouteAndTheOpponentDrivesByIt) {
    const std::string withLine = R"(, "aiMarkerSpacing": 10, "aiMarkerMaxSpacing": 40)";
    // The two loads differ in threshold, 12 here and 30 below, as well as in the drivers' line. If
    // either influenced the route, its markers would move and the comparison would fail.
    Scene& plain = load(stadium(R"(, "nextNodeThreshold": 12)"));
    std::vector<Vec3> before;
    for (AINode* n : routeMarkers(*track(plain).find("AIPath"))) before.push_back(n->transform().position());
    EXPECT_EQ(track(plain).find("AILine"), nullptr) << "no line unless asked for";

    Scene& s = load(stadium(R"(, "nextNodeThreshold": 30)", withLine));
    SceneObject* line = track(s).find("AILine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parent(), &track(s));
    expectRouteInvariants(*line);
    std::vector<Vec3> after;
    for (AINode* n : routeMarkers(*track(s).find("AIPath"))) after.push_back(n->transform().position());
    EXPECT_EQ(after, before) << "the route that paces the player's progress is planned for the usual threshold";

    // Close together in the hairpins, further apart on the straights, never beyond the maximum.
    const auto nodes = routeMarkers(*line);
    float closestInHairpin = 1e9f, widestOnStraight = 0;
    for (size_t i = 1; i < nodes.size(); ++i) {
        const Vec3 a = nodes[i - 1]->transform().position(), b = nodes[i]->transform().position();
        const float gap = Vec3::distance(a, b);
        // The configured maximum is 40 m; the extra half metre is tolerance.
        EXPECT_LE(gap, 40.5f);
        // Each gap is classed by the marker at its far end. The hairpin bounds sit 5 m inside the
        // bends, and the straight's window stays 150 m away from both of them.
        if (b.z > 505 || b.z < -5) closestInHairpin = std::min(closestInHairpin, gap);
        else if (b.z > 150 && b.z < 350) widestOnStraight = std::max(widestOnStraight, gap);
    }
    // A 10 m arc on a 20 m radius has a straight-line chord of 40 * sin(0.25), about 9.9 m, so
    // measuring directly between markers stays well within the tolerance.
    EXPECT_NEAR(closestInHairpin, 10.0f, 1.0f);
    EXPECT_GT(widestOnStraight, 30.0f);
    EXPECT_EQ(AIPath::countNodes(s), static_cast<int>(after.size())) << "the player's lap counts the route's markers";
    EXPECT_EQ(AIPath::countDrivingNodes(s), static_cast<int>(nodes.size()));
    // These nodes were read from the drivers' line, so the opponent must start on that line and
    // not on the route's marker 1.
    EXPECT_EQ(AIPath::firstDrivingNode(s), nodes.front());
}

// A track with a time of day sets the scene's sky, sun and fog to it, the sun placed from the
// grid's heading; one without leaves the scene's own light alone.
TEST_F(TrackGeneration, ATimeOfDaySetsTheScenesSkyAndSun) {
    const std::string lights = R"({"name": "Sun", "rotation": [42, 130, 0], "components": [{"type": "Light", "intensity": 1.15}]},
        {"name": "Sky", "components": [{"type": "Sky", "fogEnd": 560}]})";
    auto scene = [&](const std::string& fields) {
        std::string text = stadium("", fields);
        // The first "[{" in the text opens the object list. Inserting one character later puts the
        // sun and the sky inside that list, ahead of the track.
        text.insert(text.find("[{") + 1, lights + ",");
        return text;
    };
    {
        Scene& s = load(scene(""));
        // The control case: with no time of day given, the values written in the scene must
        // survive the build.
        EXPECT_FLOAT_EQ(s.findObjectOfType<Light>()->intensity, 1.15f);
        EXPECT_FLOAT_EQ(s.findObjectOfType<Sky>()->fogEnd, 560.0f);
    }
    Scene& s = load(scene(R"(, "timeOfDay": "night", "lampSpacing": 40)"));
    const Light& moon = *s.findObjectOfType<Light>();
    const Sky& sky = *s.findObjectOfType<Sky>();
    EXPECT_LT(moon.intensity, 0.5f);
    EXPECT_LT(sky.zenithColor.r + sky.zenithColor.g + sky.zenithColor.b, 0.2f);
    EXPECT_LT(sky.fogEnd, 560.0f);
    // The grid faces +z on the stadium's first straight; the night's moon stands behind and to the
    // right of it, so its light travels forward and to the left, downwards.
    const Vec3 d = moon.direction();
    EXPECT_LT(d.y, -0.3f);
    EXPECT_GT(d.z, 0.3f);
    EXPECT_LT(d.x, 0.0f);
}

TEST_F(TrackGeneration, BadDescriptionsAreNamedAndBuildNothing) {
    struct Case {
        const char* name;
        std::string fields;
        const char* message;
    };
    // Fields are appended after the stadium's own, so the narrow road case gives the width twice
    // and counts on the later value being the one read. The lot case needs no other change because
    // the stadium is already closed.
    const Case cases[] = {
        {"narrow road", R"(, "width": 2)", "/Track [TrackBuilder].width: 2 is outside 6..40"},
        {"unknown surface", R"(, "surface": "lava")", "[TrackBuilder].surface: \"lava\" is not one of asphalt"},
        {"lot on a circuit", R"(, "lotSize": [50, 50])", "[TrackBuilder].lotSize: a lot needs an open road"},
        {"line markers too close", R"(, "aiMarkerSpacing": 2)", "[TrackBuilder].aiMarkerSpacing: 2 is outside 5..100"},
        {"unknown time of day", R"(, "timeOfDay": "teatime")", "[TrackBuilder].timeOfDay: \"teatime\" is not one of noon, sunrise"},
        {"unknown scenery", R"(, "scenery": "moon")", "[TrackBuilder].scenery: \"moon\" is not one of forest, hills"},
        {"lamps too close", R"(, "lampSpacing": 5)", "[TrackBuilder].lampSpacing: 5 is outside 20..200"},
        {"colour past white", R"(, "kerbColor": [1.5, 0, 0])", "[TrackBuilder].kerbColor: each channel must be 0..1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Scene& s = load(stadium("", c.fields));
        EXPECT_TRUE(log.contains(c.message, LogLevel::Error));
        // The track object itself is still in the scene; a rejected description must leave nothing
        // beneath it, not even a partly built road.
        EXPECT_EQ(track(s).childCount(), 0);
        EXPECT_TRUE(s.findObjectsOfType<SpawnPoint>().empty());
    }
    LogCapture log;
    // Written out in full because the fault lies in the points themselves: the first two are only
    // 0.5 m apart.
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Track", "components": [
        {"type": "TrackBuilder", "points": [[0,0,0], [0,0,0.5], [30,0,30]]}]}]})");
    EXPECT_TRUE(log.contains("/Track [TrackBuilder].points: points 0 and 1 are closer than 1 m", LogLevel::Error));
    EXPECT_EQ(track(s).childCount(), 0);
}

}  // namespace
}  // namespace cs::test

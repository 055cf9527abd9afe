// The proving ground the drive figures are measured on: its generated road builds without
// complaint and holds what the measurements need.

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/foundation/Log.h"
#include "core/scene/Scene.h"
#include "game/level/track/TrackChecks.h"
#include "level/Level.h"
#include "level/track/TrackBuilder.h"
#include "level/SpawnPoint.h"

namespace cs::test {
namespace {

class ProvingGround : public TrackScene {};

TEST_F(ProvingGround, HoldsALongStraightAPadAndACircleThatFitsIt) {
    // The template is read from the content folder named at build time and then written under the
    // same relative path, because the scene below refers to it by that path.
    const std::string file = "templates/levels/ProvingGround.json";
    std::ifstream in(std::string(COUNTERSTEER_CONTENT_DIR) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file << " is missing (tools/make_game_scene.py writes it)";
    writeContent(file, text.str());
    // The capture has to exist before load, since the road is generated, and complains, while the
    // scene loads.
    LogCapture log;
    Scene& s = load(R"({"scene": "Test", "objects": [{"template": ")" + file + R"("}]})");
    EXPECT_EQ(log.count("", LogLevel::Warning), 0) << "it builds without complaint";

    const TrackBuilder* track = s.findObjectOfType<TrackBuilder>();
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->path(), nullptr);
    const Level* level = track->getComponent<Level>();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->freeRide) << "no opponent on the proving ground";

    // The straight beyond the pad, along +z from the pad centred on the origin.
    const float half = track->lotSize.y * 0.5f;
    // The pad is centred on the origin, so its far edge lies at z = half. With a pad 200 m deep,
    // half is 100 and the road has to end at z = 1600 or beyond.
    const Vec3 end = track->path()->samples().back().position;
    EXPECT_NEAR(end.x, 0.0f, 1e-3f);
    EXPECT_GE(end.z - half, 1500.0f) << "m of straight road";
    EXPECT_GE(std::min(track->lotSize.x, track->lotSize.y), 200.0f) << "m of drift pad";

    SceneObject* circle = s.find("Circle");
    ASSERT_NE(circle, nullptr);
    ASSERT_GE(circle->children().size(), 12u);
    for (const auto& dash : circle->children()) {
        // Height is left out of the radius: a dash at x = 24, z = 32 lies at 40 m whatever its y.
        const Vec3 p = dash->transform().position();
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 40.0f, 0.01f) << "a 40 m circle";
    }
    EXPECT_LT(40.0f + 20.0f, half) << "the circle has room on the pad";
    EXPECT_EQ(s.findObjectsOfType<SpawnPoint>().size(), 2u);
}

}  // namespace
}  // namespace cs::test

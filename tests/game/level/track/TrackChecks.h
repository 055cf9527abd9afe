#pragma once
// Shared by the track tests: a fixture, the stored route's invariants, and simulated drives along
// a generated track that show whether its markers work for the course-progress and lap rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AINode.h"
#include "core/render/TextureGenerator.h"
#include "game/GameScene.h"
#include "core/scene/SceneObject.h"
#include "level/track/TrackPath.h"
#include "level/track/TrackRoute.h"

namespace cs::test {

/// The game fixture, with the road and ground textures kept alive across the scenes of a test
/// suite so that they are made once, not once per load.
class TrackScene : public GameScene {
protected:
    static void SetUpTestSuite() {
        for (const char* name : {"asphalt", "grass", "concrete", "checker"}) kept().push_back(textures::named(name));
    }
    static void TearDownTestSuite() { kept().clear(); }

private:
    static std::vector<TexturePtr>& kept() {
        static std::vector<TexturePtr> list;
        return list;
    }
};

/// The markers under `path`, in sibling order.
inline std::vector<AINode*> routeMarkers(const SceneObject& path) {
    std::vector<AINode*> out;
    for (const auto& child : path.children()) out.push_back(child->getComponent<AINode>());
    return out;
}

/// Names "1".."N" in order, numbers equal to names, links both ways, open at both ends, each
/// marker facing the next.
inline void expectRouteInvariants(const SceneObject& path) {
    const std::vector<AINode*> nodes = routeMarkers(path);
    ASSERT_GE(nodes.size(), 3u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE("marker " + std::to_string(i + 1));
        AINode* node = nodes[i];
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->object().name(), std::to_string(i + 1));
        EXPECT_EQ(node->number, static_cast<int>(i + 1));
        if (i + 1 < nodes.size()) {
            ASSERT_EQ(node->nextNode.get(), nodes[i + 1]);
            const Vec3 to = (nodes[i + 1]->transform().position() - node->transform().position()).normalized();
            EXPECT_GT(Vec3::dot(node->transform().forward(), to), 0.9999f) << "faces the next marker";
        } else {
            EXPECT_FALSE(node->nextNode) << "the last marker has no next";
        }
        if (i > 0) EXPECT_EQ(node->previousNode.get(), nodes[i - 1]);
        else EXPECT_FALSE(node->previousNode) << "marker 1 has no previous";
    }
}

/// A quick player driving the centre line from the grid: cornering harder, accelerating and
/// braking harder than the route assumes. Course progress is checked once a second and moves at
/// most one marker forward (the player's rule); a lap counts with at most three markers missed.
/// Returns the credited markers at each finish-line crossing after the first (flying) one.
inline std::vector<int> creditsAtFinish(const TrackPath& path, const std::vector<Vec3>& markers, float gridAt, int laps) {
    const std::vector<float> limit = speedProfile(path, 1.4f, 1.3f, 0.0f, 75.0f);
    const float dt = 0.02f, accel = 0.7f * 9.81f, length = path.length();
    float travelled = 0, v = 0, nextCheck = 0, time = 0;
    size_t current = 0;
    int credited = 1;
    std::vector<int> out;
    float nextLine = length - gridAt;  // distance travelled at the next crossing of 0
    bool first = true;
    while (static_cast<int>(out.size()) < laps) {
        const float s = path.wrap(gridAt + travelled);
        v = std::min(v + accel * dt, limit[static_cast<size_t>(path.indexAt(s))]);
        travelled += v * dt;
        time += dt;
        const Vec3 p = path.at(gridAt + travelled).position;
        if (time >= nextCheck) {
            nextCheck = time + 1;
            if (current + 1 < markers.size() &&
                Vec3::distance(p, markers[current + 1]) < Vec3::distance(p, markers[current])) {
                ++current;
                ++credited;
            }
        }
        if (travelled >= nextLine) {
            if (!first) out.push_back(credited);
            if (!first || credited >= static_cast<int>(markers.size()) - 3) {
                current = 0;
                credited = 1;
            }
            first = false;
            nextLine += length;
        }
        if (time > 3600) break;
    }
    return out;
}

/// The largest distance from the centre line of the straight lines a computer driver takes: from
/// `threshold` metres short of each marker (where it counts as reached) to the next one.
inline float widestCut(const TrackPath& path, const std::vector<Vec3>& markers, float threshold) {
    float worst = 0;
    auto offRoad = [&](const Vec3& p) {
        float best = 1e9f;
        for (const TrackSample& s : path.samples()) {
            const float dx = s.position.x - p.x, dz = s.position.z - p.z;
            best = std::min(best, dx * dx + dz * dz);
        }
        return std::sqrt(best);
    };
    for (size_t k = 0; k + 1 < markers.size(); ++k) {
        const Vec3 a = markers[k], b = markers[k + 1];
        // A point on the way in to marker k at the threshold distance: back along the previous chord.
        const Vec3 from = k > 0 ? a + (markers[k - 1] - a).normalized() * std::min(threshold, Vec3::distance(a, markers[k - 1])) : a;
        for (int i = 0; i <= 8; ++i) worst = std::max(worst, offRoad(Vec3::lerp(from, b, i / 8.0f)));
    }
    return worst;
}

}  // namespace cs::test

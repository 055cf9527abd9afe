/*
 * Checks how AIPath turns the children of a route object into a numbered chain of AINode markers
 * linked both ways. Each test loads a small scene from text and then reads the names, numbers,
 * links and headings set up by loading or by authorRoute(). A separate path named AILine serves
 * the drivers alone: lap totals ignore it, and driver queries fall back to the route when it is
 * absent.
 */
#include <string>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "game/GameScene.h"

namespace cs::test {
namespace {

using Route = GameScene;

// Markers as authored: names and numbers stale or missing, links absent.
constexpr const char* kRoute = R"({"scene": "Test", "objects": [
    {"name": "AIPath", "components": [{"type": "AIPath"}], "children": [
        {"name": "A", "position": [0, 0, 0], "components": [{"type": "AINode", "number": 9}]},
        {"name": "B", "position": [0, 0, 10]},
        {"name": "7", "position": [10, 0, 10], "components": [{"type": "AINode",
            "nodeSettings": {"speedLimit": 40, "handBrake": true, "handBrakeDistance": 12}}]},
        {"name": "D", "position": [10, 0, 0], "components": [{"type": "AINode"}]}]},
    {"name": "Stray", "components": [{"type": "AINode"}]}]})";

TEST_F(Route, LoadingEstablishesNumbersLinksAndHeadings) {
    Scene& s = load(kRoute);
    SceneObject* path = s.find("AIPath");
    ASSERT_EQ(path->childCount(), 4);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // Children are indexed from 0 and markers numbered from 1. The authored names "A" or "7"
        // and the stale number 9 must all give way to the position in the list.
        SceneObject& child = path->child(i - 1);
        EXPECT_EQ(child.name(), std::to_string(i));
        AINode* node = child.getComponent<AINode>();
        ASSERT_NE(node, nullptr) << "a child without a marker gets one";
        EXPECT_EQ(node->number, i);
        if (i < 4) EXPECT_EQ(node->nextNode->number, node->number + 1);
        else EXPECT_FALSE(node->nextNode) << "the chain stays open at the last marker";
        if (i > 1) EXPECT_EQ(node->number, node->previousNode->number + 1);
        else EXPECT_FALSE(node->previousNode);
    }
    // Each marker faces the next: 1 → 2 is +Z, 2 → 3 is +X.
    EXPECT_NEAR(path->child(0).transform().forward().z, 1, 1e-4);
    EXPECT_NEAR(path->child(1).transform().forward().x, 1, 1e-4);
    EXPECT_TRUE(path->child(2).getComponent<AINode>()->nodeSettings.handBrake);
    EXPECT_FLOAT_EQ(path->child(2).getComponent<AINode>()->nodeSettings.speedLimit, 40);

    EXPECT_EQ(AIPath::firstNode(s), path->child(0).getComponent<AINode>());
    // Four children plus the stray one; the second child counts too, thanks to the marker it was
    // given on loading.
    EXPECT_EQ(AIPath::countNodes(s), 5) << "a marker outside the route still counts towards the lap";
}

TEST_F(Route, MovingAMarkerRenumbersTheChainAndLinksFollow) {
    Scene& s = load(kRoute);
    SceneObject* path = s.find("AIPath");
    SceneObject& last = path->child(3);
    // Moving the last child to the front makes the order D, A, B, 7. The move is followed by an
    // explicit authorRoute() call, which renews names, numbers and links.
    last.setSiblingIndex(0);
    AIPath::authorRoute(*path);
    EXPECT_EQ(last.name(), "1");
    EXPECT_EQ(last.getComponent<AINode>()->nextNode.get(), path->child(1).getComponent<AINode>());
    EXPECT_EQ(path->child(1).getComponent<AINode>()->previousNode.get(), last.getComponent<AINode>());
    // Links are only ever set: the new last marker keeps the link it had before.
    EXPECT_TRUE(path->child(3).getComponent<AINode>()->nextNode);
}

TEST_F(Route, TheDriversLineCountsApartFromTheRoute) {
    // The same route with a drivers' line of three markers beside it.
    std::string scene = kRoute;
    // The last "]}" closes the list of objects and the scene itself, so inserting before it, with
    // a leading comma, adds one more object to that list.
    scene.insert(scene.rfind("]}"), R"(, {"name": "AILine", "components": [{"type": "AIPath"}], "children": [
        {"name": "x", "position": [0, 0, 2], "components": [{"type": "AINode"}]},
        {"name": "y", "position": [0, 0, 6], "components": [{"type": "AINode"}]},
        {"name": "z", "position": [0, 0, 9], "components": [{"type": "AINode"}]}]})");
    Scene& s = load(scene);
    SceneObject* line = s.find("AILine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(AIPath::countNodes(s), 5) << "the lap's total is the route's (and stray markers'), not the line's";
    EXPECT_EQ(AIPath::countDrivingNodes(s), 3);
    EXPECT_EQ(AIPath::firstDrivingNode(s), line->child(0).getComponent<AINode>());
    // Numbering starts at 1 again in the line, so the third marker's predecessor is 2.
    EXPECT_EQ(line->child(2).getComponent<AINode>()->previousNode->number, 2) << "the line is authored like the route";
    EXPECT_EQ(AIPath::firstNode(s), s.find("AIPath")->child(0).getComponent<AINode>());
}

TEST_F(Route, WithoutALineTheDriversFollowTheRoute) {
    Scene& s = load(kRoute);
    // The count stays 0 although the first driving marker falls back to the route, so the two
    // answers must not be taken as describing the same path.
    EXPECT_EQ(AIPath::countDrivingNodes(s), 0);
    EXPECT_EQ(AIPath::firstDrivingNode(s), AIPath::firstNode(s));
}

TEST_F(Route, ALevelWithoutARouteHasNoFirstMarker) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Track"}]})");
    // Callers have to expect null here, as a level without markers still loads.
    EXPECT_EQ(AIPath::firstNode(s), nullptr);
    EXPECT_EQ(AIPath::countNodes(s), 0);
}

}  // namespace
}  // namespace cs::test

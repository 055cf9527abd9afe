/*
 * Turns the children of a route object into a numbered chain linked both ways, and answers where a
 * chain starts and how many markers it has. The look-ups search the scene afresh on each call and
 * find the first marker by the name "1", so they rely on the names authorRoute gives out. Small
 * methods of the waypoint types sit at the end.
 */
#include "ai/AIPath.h"

#include <string>

#include "ai/AINode.h"
#include "core/scene/Scene.h"
#include "ai/WaypointManager.h"
#include "ai/Waypoint.h"

namespace cs {

void AIPath::describe(Fields<AIPath>& f) { f.add("pathColor", &AIPath::pathColor); }

void AIPath::OnCreate() { authorRoute(object()); }

int AIPath::authorRoute(SceneObject& path) {
    // Numbers first, in sibling order, so that the look-ups by name below see the new names.
    int i = 1;
    for (const auto& child : path.children()) {
        AINode* node = child->getComponent<AINode>();
        if (!node) node = &child->addComponent<AINode>();
        child->setName(std::to_string(i));
        node->number = i;
        ++i;
    }
    const int count = i - 1;
    // The first loop gave every child an AINode, so the pointer is used unchecked. With three
    // children, i ended at 4 and count is 3; marker 3 looks for "4", a name no child has, and its
    // nextNode stays as it was.
    for (const auto& child : path.children()) {
        AINode* node = child->getComponent<AINode>();
        const int n = node->number;
        if (SceneObject* next = path.find(std::to_string(n + 1)))
            if (AINode* nextNode = next->getComponent<AINode>()) node->nextNode = nextNode;
        if (n > 1)
            if (SceneObject* prev = path.find(std::to_string(n - 1)))
                if (AINode* prevNode = prev->getComponent<AINode>()) node->previousNode = prevNode;
    }
    // Each marker faces the next one (the respawn pose of a computer car).
    for (const auto& child : path.children()) {
        AINode* node = child->getComponent<AINode>();
        if (AINode* next = node->nextNode.get()) {
            const Vec3 to = next->transform().position() - child->transform().position();
            // The limit is on the squared length: markers within 0.0001 of each other give no
            // usable direction, so the rotation is kept.
            if (to.sqrMagnitude() > 1e-8f) child->transform().setForward(to);
        }
    }
    return count;
}

namespace {

AINode* firstOf(Scene& scene, const char* name) {
    SceneObject* path = scene.find(name);
    if (!path) return nullptr;
    SceneObject* first = path->find("1");
    return first ? first->getComponent<AINode>() : nullptr;
}

}  // namespace

AINode* AIPath::firstNode(Scene& scene) { return firstOf(scene, kRoute); }

int AIPath::countNodes(Scene& scene) {
    const SceneObject* line = scene.find(kDrivingLine);
    int count = 0;
    for (const AINode* node : scene.findObjectsOfType<AINode>())
        if (!line || node->object().parent() != line) ++count;
    return count;
}

// The route also steps in when the line exists but has no marker named "1".
AINode* AIPath::firstDrivingNode(Scene& scene) {
    AINode* first = firstOf(scene, kDrivingLine);
    return first ? first : firstNode(scene);
}

int AIPath::countDrivingNodes(Scene& scene) {
    const SceneObject* line = scene.find(kDrivingLine);
    return line ? static_cast<int>(line->getComponentsInChildren<AINode>().size()) : 0;
}

void Waypoint::describe(Fields<Waypoint>& f) {
    f.add("speedLimit", &Waypoint::speedLimit);
    f.add("speedLimitDistance", &Waypoint::speedLimitDistance);
}

// Clearing first keeps a repeated start from listing waypoints twice.
void WaypointManager::OnStart() {
    waypoints.clear();
    for (Waypoint* w : object().getComponentsInChildren<Waypoint>(true)) waypoints.emplace_back(w);
}

}  // namespace cs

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
            if (to.sqrMagnitude() > 1e-8f) child->transform().setForward(to);
        }
    }
    return count;
}

AINode* AIPath::firstNode(Scene& scene) {
    SceneObject* path = scene.find("AIPath");
    if (!path) return nullptr;
    SceneObject* first = path->find("1");
    return first ? first->getComponent<AINode>() : nullptr;
}

int AIPath::countNodes(Scene& scene) { return static_cast<int>(scene.findObjectsOfType<AINode>().size()); }

void Waypoint::describe(Fields<Waypoint>& f) {
    f.add("speedLimit", &Waypoint::speedLimit);
    f.add("speedLimitDistance", &Waypoint::speedLimitDistance);
}

void WaypointManager::OnStart() {
    waypoints.clear();
    for (Waypoint* w : object().getComponentsInChildren<Waypoint>(true)) waypoints.emplace_back(w);
}

}  // namespace cs

#pragma once
// The route: the object named "AIPath", whose direct children are the markers in driving order.
// On creation it (re)establishes the route's invariants from the children's order, the way the
// authoring pass does: markers named "1".."N", numbered, linked forward and back, each facing the
// next. Links are only ever set, never cleared.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AINode;
class SceneObject;

class AIPath : public Component {
public:
    static void describe(Fields<AIPath>& f);
    void OnCreate() override;

    /// The authoring pass over the children of `path`; returns the number of markers.
    static int authorRoute(SceneObject& path);
    /// Marker 1 of the scene's "AIPath" object, or nullptr when the level has no route.
    [[nodiscard]] static AINode* firstNode(Scene& scene);
    /// Every active AINode in the scene (markers outside "AIPath" included): the lap's marker total.
    [[nodiscard]] static int countNodes(Scene& scene);

    Color pathColor{0, 1, 0, 1};
};

}  // namespace cs

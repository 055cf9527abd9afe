#pragma once
// The route: the object named "AIPath", whose direct children are the markers in driving order.
// On creation it (re)establishes the route's invariants from the children's order, the way the
// authoring pass does: markers named "1".."N", numbered, linked forward and back, each facing the
// next. Links are only ever set, never cleared.
//
// A level may also carry a second chain of the same kind, "AILine": the computer drivers' own
// markers, closer together than the route's and with hints planned for their marker threshold. The
// route's markers pace the player's course progress (at most one a second) and the lap rule; the
// drivers steer by the line. Without a line they drive by the route itself.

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
    /// Every active AINode in the scene (markers outside "AIPath" included) but the drivers' line's:
    /// the lap's marker total.
    [[nodiscard]] static int countNodes(Scene& scene);
    /// Marker 1 of the drivers' line, or of the route when the level has no line.
    [[nodiscard]] static AINode* firstDrivingNode(Scene& scene);
    /// Markers on the drivers' line (0 without one): its lap's marker total.
    [[nodiscard]] static int countDrivingNodes(Scene& scene);

    static constexpr const char* kRoute = "AIPath";
    static constexpr const char* kDrivingLine = "AILine";

    Color pathColor{0, 1, 0, 1};
};

}  // namespace cs

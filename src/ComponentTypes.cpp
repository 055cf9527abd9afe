#include "ComponentTypes.h"

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/scene/ComponentType.h"
#include "demo/DemoSpinner.h"

namespace cs {

void registerComponentTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<DemoSpinner>("DemoSpinner");

    // Route
    r.add<AINode>("AINode");
    r.add<AIPath>("AIPath");
    r.add<Waypoint>("Waypoint");
    r.add<WaypointManager>("WaypointManager");
}

}  // namespace cs

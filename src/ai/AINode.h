#pragma once
// One marker of the route under the "AIPath" object: the opponent aims at it, every car measures
// its course progress against it.

#include <vector>

#include "ai/NodeSettings.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class AINode : public Component {
public:
    static void describe(Fields<AINode>& f);

    Ref<AINode> nextNode;      // empty on the last marker
    Ref<AINode> previousNode;  // empty on marker 1
    int number = 0;            // 1-based position along the route; equals the object's name
    NodeSettings nodeSettings;
    std::vector<Ref<AINode>> AlternateNextNodes;      // authoring data for branches; nothing reads it
    std::vector<Ref<AINode>> AlternatePreviousNodes;  // authoring data; nothing reads it
    Color GizmosColor{1, 0, 0, 1};
};

}  // namespace cs

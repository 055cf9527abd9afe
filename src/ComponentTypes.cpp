#include "ComponentTypes.h"

#include "core/scene/ComponentType.h"
#include "demo/DemoSpinner.h"

namespace cs {

void registerComponentTypes() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<DemoSpinner>("DemoSpinner");
}

}  // namespace cs

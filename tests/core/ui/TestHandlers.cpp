/*
 * Gives the toggle recorder its body and registers the test components and bindable methods by
 * name, so that scene JSON can create them and bind events to them.
 */
#include "TestHandlers.h"

#include "core/scene/ComponentType.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Toggle.h"
#include "core/ui/UiEvent.h"

namespace cs::test {

// A null toggle is logged as "toggle none" rather than dereferenced.
void CallTarget::toggled(Toggle* t) { calls.push_back(t ? "toggle " + t->object().name() + (t->isOn ? " on" : " off") : "toggle none"); }

void registerTestHandlers() {
    ComponentRegistry& r = ComponentRegistry::instance();
    r.add<PointerProbe>("PointerProbe");
    r.add<CallTarget>("CallTarget");
    UiMethods& m = UiMethods::instance();
    m.add("CallTarget.ping", &CallTarget::ping);
    m.add("CallTarget.setLevel", &CallTarget::setLevel);
    m.add("CallTarget.say", &CallTarget::say);
    m.add("CallTarget.toggled", &CallTarget::toggled);
}

}  // namespace cs::test

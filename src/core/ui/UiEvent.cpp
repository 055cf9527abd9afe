/*
 * Looks up bound calls by method name in one shared table, once to report mistakes when the owner
 * is created and again at each run. A table entry supplies two steps: finding the component on the
 * target object, then calling the method on it.
 */
#include "core/ui/UiEvent.h"

#include "core/foundation/Log.h"
#include "core/scene/Component.h"
#include "core/scene/ComponentType.h"

namespace cs {

void UiCall::describe(Fields<UiCall>& f) {
    f.add("target", &UiCall::target);
    f.add("method", &UiCall::method);
    f.add("intArg", &UiCall::intArg);
    f.add("floatArg", &UiCall::floatArg);
    f.add("boolArg", &UiCall::boolArg);
    f.add("stringArg", &UiCall::stringArg);
    f.add("objectArg", &UiCall::objectArg);
}

UiMethods& UiMethods::instance() {
    static UiMethods methods;
    return methods;
}

const UiMethods::Entry* UiMethods::find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

void validateUiCalls(const std::vector<UiCall>& calls, const Component& owner, std::string_view field) {
    for (size_t i = 0; i < calls.size(); ++i) {
        const UiCall& c = calls[i];
        const std::string where =
            owner.object().path() + " [" + owner.type().name + "]." + std::string(field) + "[" + std::to_string(i) + "]";
        const UiMethods::Entry* e = UiMethods::instance().find(c.method);
        // Checks go from method to target to component, and the first failure ends the check of
        // that call, so a call logs at most one message.
        if (!e) {
            Log::error("UI", where + ": no method \"" + c.method + "\" is registered");
            continue;
        }
        if (!c.target) {
            Log::error("UI", where + ": \"" + c.method + "\" has no target object");
            continue;
        }
        if (!e->find(*c.target)) Log::error("UI", where + ": the target " + c.target->path() + " has no " + e->targetType + " component");
    }
}

void runUiCalls(const std::vector<UiCall>& calls) {
    // A call may destroy objects or rebind events: copy first so the list stays valid.
    const std::vector<UiCall> copy = calls;
    for (const UiCall& c : copy) {
        const UiMethods::Entry* e = UiMethods::instance().find(c.method);
        // Resolved just before its own call, so a target destroyed by an earlier call in the list
        // is skipped.
        SceneObject* target = c.target.get();
        if (!e || !target) continue;
        // The component is searched for at each run, so one added or removed since creation is
        // taken into account.
        if (Component* comp = e->find(*target)) e->call(*comp, c);
    }
}

}  // namespace cs

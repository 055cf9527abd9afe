/*
 * Holds the component types the engine can look up by scene-file name or by C++ type. One list
 * owns the type objects, and the two lookup maps point into it, so insert() has to keep all three
 * in step. Shorthand object keys store a type name and go through the name map when asked for.
 */
#include "ComponentType.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>

namespace cs {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

ComponentType& ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    if (auto it = byId_.find(type->id); it != byId_.end()) {
        // Registering again (an ad-hoc type first met by addComponent, then registered by name):
        // keep the object, since live components point at it, and update it.
        ComponentType& existing = *it->second;
        // The old name must go before it is overwritten, or it would still lead here. A type first
        // met as "game::Car" with order 0 and then added as "Car" with order 10 is found only as
        // "Car"; its factory and fields stay as first made.
        byName_.erase(existing.name);
        existing.name = type->name;
        existing.executionOrder = type->executionOrder;
        byName_[existing.name] = &existing;
        return existing;
    }
    assert(!byName_.count(type->name) && "ComponentRegistry::add: two types share one name; give each its own");
    // Taken before the move empties `type`. The object stays at this address when the vector
    // grows, so the maps can keep plain pointers.
    ComponentType& t = *type;
    types_.push_back(std::move(type));
    byName_[t.name] = &t;
    byId_[t.id] = &t;
    return t;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
    std::vector<const ComponentType*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

void ComponentRegistry::addObjectKey(std::string key, std::string typeName) { objectKeys_[std::move(key)] = std::move(typeName); }

const ComponentType* ComponentRegistry::objectKey(std::string_view key) const {
    auto it = objectKeys_.find(key);
    // Resolved at lookup, so a key may be added before its type; until then the answer is null.
    return it == objectKeys_.end() ? nullptr : find(it->second);
}

void ComponentRegistry::clear() {
    // Types stay allocated: components alive elsewhere may still point at them.
    byName_.clear();
    // With the ids gone, adding the same C++ type again makes a new object instead of updating the
    // old one.
    byId_.clear();
    objectKeys_.clear();
}

std::string demangledName(const std::type_info& info) {
    int status = 0;
    // The demangler allocates the text with malloc, hence the free below after copying it. If it
    // fails, the raw type name is used.
    char* d = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : info.name();
    std::free(d);
    return name;
}

}  // namespace cs

#pragma once
// What the engine knows of a component type: its name in scene files, its execution order, how to
// make one and which fields the loader reads. All game types are registered in one explicit file.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/scene/Fields.h"

namespace cs {

class Component;

struct ComponentType {
    std::string name;
    /// Types with a lower order run every hook before types with a higher one; 0 by default.
    int executionOrder = 0;
    /// Feeds only the picture (particles, trails, flares, lights): in a scene that is not presented
    /// its physics-step, frame and late-frame hooks do not run. Creation, enabling, starts,
    /// sequences and calls from other components are as always.
    bool presentationOnly = false;
    /// The per-step hooks the type has its own body for: the scene calls no other.
    enum Hook : unsigned { kPhysicsStepHook = 1, kFrameHook = 2, kLateFrameHook = 4, kAllHooks = 7 };
    unsigned hooks = kAllHooks;
    std::type_index id = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;          // the component as its own type, for field addresses
    std::function<bool(const Component*)> isInstance;
    FieldList fields;

    /// The registered type for T; an unregistered T gets a type named after the C++ class, order 0.
    template <class T>
    [[nodiscard]] static const ComponentType& of();
};

class ComponentRegistry {
public:
    [[nodiscard]] static ComponentRegistry& instance();

    /// Registers T under `name`; its fields come from T::describe(Fields<T>&) when it has one.
    template <class T>
    ComponentType& add(std::string name, int executionOrder = 0);

    [[nodiscard]] const ComponentType* find(std::string_view name) const;
    [[nodiscard]] const ComponentType* find(std::type_index id) const;
    [[nodiscard]] std::vector<const ComponentType*> all() const;

    /// A shorthand key on scene objects that stands for a component of a type ("rect" → "RectTransform").
    void addObjectKey(std::string key, std::string typeName);
    [[nodiscard]] const ComponentType* objectKey(std::string_view key) const;

    /// For tests: forget every registration.
    void clear();

private:
    template <class T>
    static std::unique_ptr<ComponentType> makeType(std::string name, int executionOrder);
    ComponentType& insert(std::unique_ptr<ComponentType> type);

    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::string, ComponentType*, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byId_;
    std::map<std::string, std::string, std::less<>> objectKeys_;
};

template <class T>
std::unique_ptr<ComponentType> ComponentRegistry::makeType(std::string name, int executionOrder) {
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->executionOrder = executionOrder;
    type->id = typeid(T);
    // A hook T (or a base between it and Component) declares has a member pointer of that class's
    // type; an inherited empty one is still Component's.
    using Hook = void (Component::*)();
    type->hooks = (std::is_same_v<decltype(&T::OnPhysicsStep), Hook> ? 0u : ComponentType::kPhysicsStepHook) |
                  (std::is_same_v<decltype(&T::OnFrame), Hook> ? 0u : ComponentType::kFrameHook) |
                  (std::is_same_v<decltype(&T::OnLateFrame), Hook> ? 0u : ComponentType::kLateFrameHook);
    type->create = [] { return std::unique_ptr<Component>(new T()); };
    type->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    type->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (requires(Fields<T>& f) { T::describe(f); }) {
        Fields<T> f(type->fields);
        T::describe(f);
    }
    return type;
}

template <class T>
ComponentType& ComponentRegistry::add(std::string name, int executionOrder) {
    return insert(makeType<T>(std::move(name), executionOrder));
}

std::string demangledName(const std::type_info& info);

template <class T>
const ComponentType& ComponentType::of() {
    ComponentRegistry& registry = ComponentRegistry::instance();
    if (const ComponentType* t = registry.find(std::type_index(typeid(T)))) return *t;
    return registry.add<T>(demangledName(typeid(T)), 0);
}

template <class T>
bool ComponentRefCodec<T>::read(void* value, const JsonNode& node, LoadContext& ctx) const {
    auto* ref = static_cast<Ref<T>*>(value);
    return fieldio::readObjectRef(node, ctx, [ref](SceneObject* object) -> std::string {
        if (!object) {
            *ref = nullptr;
            return {};
        }
        const ComponentType& type = ComponentType::of<T>();
        Component* c = fieldio::findComponentOfType(*object, type);
        if (!c) return "the object has no " + fieldio::typeNameOf(type) + " component";
        *ref = Ref<T>(static_cast<T*>(c));
        return {};
    });
}

}  // namespace cs

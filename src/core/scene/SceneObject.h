#pragma once
// A node of the scene graph: name, tag, layer, active flag, transform, ordered children and components.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/scene/Ref.h"
#include "core/scene/Transform.h"

namespace cs {

class Component;
class Scene;
struct ComponentType;

class SceneObject : public Trackable {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics and rendering layer, 0..31.
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer);

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const;
    /// Activating runs the creation step of components never created yet, then OnEnable;
    /// deactivating runs OnDisable and ends the sequences of the components below.
    void setActive(bool active);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] Scene& scene() const { return *scene_; }
    [[nodiscard]] SceneObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] SceneObject& child(int index) const { return *children_.at(static_cast<size_t>(index)); }
    /// Descendant by a name path relative to this object ("Dashboard/SpeedPanel/SpeedText"), active or not.
    [[nodiscard]] SceneObject* find(std::string_view path) const;
    /// "/Root/Child/Grandchild", for messages.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] bool isDescendantOf(const SceneObject& ancestor) const;
    /// Moves this object under `newParent` (nullptr: the scene root), at the end of its children.
    /// With `keepWorldPose` the world position and rotation stay as they are.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    void setSiblingIndex(int index);
    [[nodiscard]] int siblingIndex() const;

    /// Adds a component; on a live scene and an active object its creation step and OnEnable run at once.
    template <class T>
    T& addComponent();
    Component& addComponent(const ComponentType& type);

    template <class T>
    [[nodiscard]] T* getComponent() const;
    template <class T>
    [[nodiscard]] std::vector<T*> getComponents() const;
    /// This object first, then its descendants depth first; inactive objects only when asked.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// This object first, then its ancestors.
    template <class T>
    [[nodiscard]] T* getComponentInParent() const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Component;

    template <class T, class F>
    void visit(bool includeInactive, F&& f) const;
    void attachChild(std::unique_ptr<SceneObject> child, int index = -1);
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);
    void propagateActivation(bool becameActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool detached_ = false;  // a template root: kept for copying, never active
    SceneObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace cs

#include "core/scene/ComponentType.h"

namespace cs {

template <class T>
T& SceneObject::addComponent() {
    static_assert(std::is_base_of_v<Component, T>, "addComponent<T>: T must derive from cs::Component");
    return static_cast<T&>(addComponent(ComponentType::of<T>()));
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void SceneObject::visit(bool includeInactive, F&& f) const {
    // Depth first without recursion (a recursive template with a lambda per level never ends).
    std::vector<const SceneObject*> stack{this};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (const auto& c : o->components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (!f(t)) return;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visit<T>(includeInactive, [&](T* t) { found = t; return false; });
    return found;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visit<T>(includeInactive, [&](T* t) { out.push_back(t); return true; });
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace cs

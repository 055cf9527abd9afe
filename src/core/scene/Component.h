#pragma once
// The base of every scene component: lifecycle hooks called by the engine, the enabled flag,
// timed sequences and delayed calls owned by the component.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/scene/Ref.h"
#include "core/scene/Sequence.h"

namespace cs {

class Collider;
class Scene;
class SceneObject;
class Transform;
struct Collision;
struct ComponentType;

class Component : public Trackable {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    // Lifecycle hooks, in the order the engine calls them. All are empty by default.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] Scene& scene() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const ComponentType& type() const { return *type_; }

    [[nodiscard]] bool enabled() const { return enabled_; }
    /// Disabling calls OnDisable and stops the frame and physics hooks; enabling calls OnEnable.
    void setEnabled(bool enabled);
    /// Enabled, on an active object, and created.
    [[nodiscard]] bool isActiveAndEnabled() const;

    /// Starts a sequence owned by this component; it runs at once up to its first wait.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    /// Calls `member` after `seconds` of scaled game time, unless cancelled or the component dies first.
    template <class T>
    void invoke(void (T::*member)(), float seconds) {
        T* self = static_cast<T*>(this);
        invokeErased(memberKey(member), [self, member] { (self->*member)(); }, seconds, -1.0f);
    }
    /// Calls `member` after `seconds`, then every `interval` seconds.
    template <class T>
    void invokeRepeating(void (T::*member)(), float seconds, float interval) {
        T* self = static_cast<T*>(this);
        invokeErased(memberKey(member), [self, member] { (self->*member)(); }, seconds, interval);
    }
    template <class T>
    void cancelInvoke(void (T::*member)()) { cancelInvokeErased(memberKey(member)); }
    void cancelInvoke() { cancelInvokeErased({}); }
    template <class T>
    [[nodiscard]] bool isInvoking(void (T::*member)()) const { return isInvokingErased(memberKey(member)); }
    [[nodiscard]] bool isInvoking() const { return isInvokingErased({}); }

    template <class T>
    [[nodiscard]] T* getComponent() const;
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] T* getComponentInParent() const;

    /// Marks this component or an object for destruction at the end of the frame.
    void destroy(Component& component) const;
    void destroy(SceneObject& object) const;

private:
    friend class SceneObject;
    friend class Scene;

    template <class M>
    static std::string memberKey(M member) {
        std::string key(sizeof member, '\0');
        std::memcpy(key.data(), &member, sizeof member);
        return key;
    }
    void invokeErased(std::string key, std::function<void()> call, float seconds, float interval);
    void cancelInvokeErased(const std::string& key);
    [[nodiscard]] bool isInvokingErased(const std::string& key) const;

    SceneObject* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and no OnDisable since
    bool destroyRequested_ = false;
};

}  // namespace cs

#include "core/scene/SceneObject.h"

namespace cs {

template <class T>
T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const { return object_->getComponentInChildren<T>(includeInactive); }
template <class T>
T* Component::getComponentInParent() const { return object_->getComponentInParent<T>(); }

}  // namespace cs

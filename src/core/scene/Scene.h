#pragma once
// A loaded scene: it owns its objects (and they their components), runs their lifecycle, and keeps
// the timed sequences, delayed calls and per-scene systems (physics world, renderer, interface).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Sequence.h"

namespace cs {

class SceneManager;

/// A per-scene service stepped by the loop (the physics world, the renderer's scene state, ...).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    /// At the start of every frame, after input is polled (clear per-frame lists here).
    virtual void beginFrame() {}
    /// After every component's OnPhysicsStep: advance the world by `dt` seconds.
    virtual void stepPhysics(float dt) {}
    /// After every system's stepPhysics: dispatch what the step produced (collision and trigger events).
    virtual void afterPhysicsStep() {}
    /// After every component's OnLateFrame, before rendering.
    virtual void lateFrame() {}
};

class Scene {
public:
    explicit Scene(std::string name = "Untitled", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int buildIndex() const { return buildIndex_; }
    [[nodiscard]] SceneManager* manager() const { return manager_; }
    void setManager(SceneManager* manager) { manager_ = manager; }

    /// A new empty object at the root (or under `parent`).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

    /// An active object by name anywhere, or by a path from the root ("Canvas/Dashboard/SpeedPanel").
    [[nodiscard]] SceneObject* find(std::string_view nameOrPath) const;
    /// Like find, but also inactive objects.
    [[nodiscard]] SceneObject* findIncludingInactive(std::string_view nameOrPath) const;
    [[nodiscard]] std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

    /// Copies `original` (a scene object or a template) with its children, components and authored
    /// fields; references inside the copied tree point at the copies. Components of active copies are
    /// created at once (OnCreate, OnEnable). The copy's root keeps the original's name.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);

    /// Marks for destruction at the end of the frame (OnDisable, OnDestroy, then gone).
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// Runs the pending destructions now (the loop does this at the end of each frame).
    void flushDestroyed();

    /// Takes a root object out of the hierarchy and keeps it as the template `key` (never active).
    SceneObject& adoptTemplate(std::string key, SceneObject& root);
    /// Deletes a root object at once, without lifecycle calls (a template that failed to build).
    void discardRoot(SceneObject& root);
    [[nodiscard]] SceneObject* findTemplate(std::string_view key) const;

    /// The scene's system of type S, made on first use.
    template <class S>
    S& system();
    template <class S>
    [[nodiscard]] S* findSystem() const;

    // The loop's entry points.
    /// Ends the build of a loaded scene: creation steps of every active component in execution order.
    void finishLoad();
    [[nodiscard]] bool live() const { return live_ && buildDepth_ == 0; }
    /// Holds back creation steps while objects are built (templates loaded into a live scene).
    class BuildGuard {
    public:
        explicit BuildGuard(Scene& s) : s_(s) { ++s_.buildDepth_; }
        ~BuildGuard() { --s_.buildDepth_; }
        BuildGuard(const BuildGuard&) = delete;
        BuildGuard& operator=(const BuildGuard&) = delete;

    private:
        Scene& s_;
    };
    void beginFrame();
    void runStarts();
    void physicsStep(float dt);
    void frame();
    void lateFrame();
    /// Whether this frame's picture is shown (or captured); false in a headless run. The engine sets
    /// it at the start of every frame (Engine::headless), and a scene loaded by a headless engine
    /// knows it from its creation steps on. Where it is false the hooks of component types marked
    /// `presentationOnly` do not run, and systems and mixed components skip what only the picture
    /// would read (the interface's geometry, wheel poses, skid-mark placement, counting animations
    /// of texts, textures and cockpit meshes).
    [[nodiscard]] bool presented() const { return presented_; }
    void setPresented(bool presented) { presented_ = presented; }

    /// Components in dispatch order: by type execution order, then depth-first scene order.
    [[nodiscard]] const std::vector<Component*>& orderedComponents();
    [[nodiscard]] int objectCount() const;

    // Sequences and delayed calls (used through Component).
    SequenceId startSequence(Component& owner, Sequence sequence);
    void stopSequence(Component& owner, SequenceId id);
    void stopSequences(const Component& owner);
    [[nodiscard]] int runningSequenceCount() const;
    void addDelayedCall(Component& owner, std::string key, std::function<void()> call, float seconds, float interval);
    void cancelDelayedCalls(const Component& owner, const std::string& key);
    [[nodiscard]] bool hasDelayedCall(const Component& owner, const std::string& key) const;

    // Internal: lifecycle plumbing for SceneObject and Component.
    void markOrderDirty() { orderDirty_ = true; }
    void createComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);

private:
    struct DelayedCall {
        const Component* owner;
        std::weak_ptr<const char> alive;
        std::string key;
        std::function<void()> call;
        double due;
        float interval;
        std::uint64_t order;
    };

    template <class F>
    void dispatch(unsigned hook, F&& call);
    void resumeSequences(WaitKind kind);
    void runDelayedCalls();
    void createSubtree(SceneObject& root);
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    std::unique_ptr<SceneObject> takeRoot(SceneObject& object);
    void addRoot(std::unique_ptr<SceneObject> object);
    void eachSystem(const std::function<void(SceneSystem&)>& call);

    std::string name_;
    int buildIndex_;
    SceneManager* manager_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> templates_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;

    std::vector<Component*> ordered_;
    std::vector<Component*> hooked_[3];  // of ordered_, the types with their own hook, by hook bit
    bool orderDirty_ = true;
    bool presented_ = true;
    bool live_ = false;
    bool tearingDown_ = false;
    int buildDepth_ = 0;
    bool resuming_ = false;
    bool runningDelayed_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;

    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    std::uint64_t nextTaskId_ = 1;
    std::vector<DelayedCall> delayed_;
    std::uint64_t nextDelayedOrder_ = 0;

    friend class SceneObject;
};

template <class T>
T* Scene::findObjectOfType(bool includeInactive) const {
    for (const auto& root : roots_)
        if (T* t = root->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& root : roots_) {
        auto part = root->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class S>
S& Scene::system() {
    if (S* s = findSystem<S>()) return *s;
    std::unique_ptr<S> made;
    if constexpr (std::is_constructible_v<S, Scene&>) made = std::make_unique<S>(*this);
    else made = std::make_unique<S>();
    S& ref = *made;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(made));
    return ref;
}

template <class S>
S* Scene::findSystem() const {
    for (const auto& [id, s] : systems_)
        if (id == std::type_index(typeid(S))) return static_cast<S*>(s.get());
    return nullptr;
}

}  // namespace cs

/*
 * Holds a tree of objects with components and drives their lifecycle: creation, enabling, start,
 * per-step and per-frame hooks, and deferred destruction. The engine loop calls beginFrame,
 * runStarts, any due physicsStep calls, frame, lateFrame and finally flushDestroyed, and that
 * order matters because hooks only queue destruction while raw pointers are being walked. Changes
 * to the tree mark the cached component order dirty, and orderedComponents rebuilds it and the
 * per-hook lists on demand. Sequences and delayed calls belong to a component, run on scaled game
 * time and hold still while the game is paused.
 */
#include "Scene.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "core/foundation/Log.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Time.h"

namespace cs {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Set before the hooks run, because createComponent refuses to work from here on: an OnDisable
    // or OnDestroy that builds something gets no new creation steps during teardown.
    tearingDown_ = true;
    if (live_) {
        // A copy, since a hook may change the tree and cause the cached list to be rebuilt under
        // the loop. All components are disabled before the first OnDestroy, so no OnDestroy meets
        // a component that still counts as enabled.
        const std::vector<Component*> all = orderedComponents();
        for (Component* c : all) disableComponent(*c);
        for (Component* c : all)
            if (c->created_) c->OnDestroy();
    }
    // Suspended sequences and stored callbacks go before the objects, so whatever they captured is
    // released while their owners still exist.
    tasks_.clear();
    delayed_.clear();
    roots_.clear();
    templates_.clear();
    // Systems last: components (bodies, renderers) unregister from them as they go.
    while (!systems_.empty()) systems_.pop_back();
}

// A null parent makes the object a root. The returned reference stays good because only the owning
// pointer moves, not the object.
SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    if (parent) parent->attachChild(std::move(object));
    else addRoot(std::move(object));
    return ref;
}

void Scene::addRoot(std::unique_ptr<SceneObject> object) {
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
    markOrderDirty();
}

// Gives up ownership of a root without running any hook; the caller decides whether the tree lives
// on or dies. The object must be in roots_, since the iterator is dereferenced right after the
// assert.
std::unique_ptr<SceneObject> Scene::takeRoot(SceneObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == &object; });
    assert(it != roots_.end());
    std::unique_ptr<SceneObject> owned = std::move(*it);
    roots_.erase(it);
    markOrderDirty();
    return owned;
}

namespace {

// Depth first in tree order, so a match deep under the first root wins over a later root of the
// same name. Without includeInactive a whole inactive branch is skipped, even if objects inside it
// have their own flag set.
SceneObject* findByName(const std::vector<std::unique_ptr<SceneObject>>& list, std::string_view name, bool includeInactive) {
    for (const auto& o : list) {
        if (!includeInactive && !o->activeSelf()) continue;
        if (o->name() == name) return o.get();
        if (SceneObject* found = findByName(o->children(), name, includeInactive)) return found;
    }
    return nullptr;
}

// For "/Car/Wheel" the leading slash is dropped, "Car" is compared with the roots and "Wheel" is
// looked up below the match. If the first "Car" has no "Wheel", later roots named "Car" are tried
// too.
SceneObject* findByPath(const std::vector<std::unique_ptr<SceneObject>>& roots, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneObject* found = r->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace

SceneObject* Scene::find(std::string_view nameOrPath) const {
    SceneObject* o = nameOrPath.find('/') != std::string_view::npos ? findByPath(roots_, nameOrPath)
                                                                      : findByName(roots_, nameOrPath, false);
    // Matters for paths: findByPath ignores activity and stops at its first match, so an inactive
    // first match gives nullptr even if a later root has an active object at the same path. The
    // name search has already passed over inactive branches.
    return o && o->activeInHierarchy() ? o : nullptr;
}

SceneObject* Scene::findIncludingInactive(std::string_view nameOrPath) const {
    return nameOrPath.find('/') != std::string_view::npos ? findByPath(roots_, nameOrPath)
                                                           : findByName(roots_, nameOrPath, true);
}

std::vector<SceneObject*> Scene::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    std::vector<SceneObject*> stack;
    // Pushed in reverse so the stack pops them in forward order; results therefore come out in
    // tree order, parents before children.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        if (o->compareTag(tag)) out.push_back(o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// Counts inactive objects too, but not templates, which are kept outside roots_.
int Scene::objectCount() const {
    int n = 0;
    std::vector<const SceneObject*> stack;
    for (const auto& r : roots_) stack.push_back(r.get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++n;
        for (const auto& c : o->children()) stack.push_back(c.get());
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Instantiation

namespace {

// Looks up the copy of an original. A pointer that is not in the cloned tree comes back unchanged,
// so a reference from a copied wheel to its car's body moves to the new body, while one to an
// object elsewhere in the scene still points there.
class CloneMap final : public CloneContext {
public:
    SceneObject* map(SceneObject* original) const override {
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
    Component* map(Component* original) const override {
        auto it = components.find(original);
        return it == components.end() ? original : it->second;
    }
    std::unordered_map<SceneObject*, SceneObject*> objects;
    std::unordered_map<Component*, Component*> components;
};

// Copies a single object without children or components; the caller recurses. The const_cast only
// makes the pointer fit the map's key type, and the original is not modified through it.
std::unique_ptr<SceneObject> cloneTree(Scene& scene, const SceneObject& original, CloneMap& map) {
    auto copy = std::make_unique<SceneObject>(scene, original.name());
    copy->setTag(original.tag());
    copy->setLayer(original.layer());
    copy->transform().setLocalPosition(original.transform().localPosition());
    copy->transform().setLocalRotation(original.transform().localRotation());
    copy->transform().setLocalScale(original.transform().localScale());
    map.objects[const_cast<SceneObject*>(&original)] = copy.get();
    return copy;
}

}  // namespace

SceneObject& Scene::instantiate(const SceneObject& original, SceneObject* parent) {
    CloneMap map;
    // Pass 1: objects and bare components, so that references anywhere in the tree can be mapped.
    struct Pending {
        const SceneObject* original;
        SceneObject* copy;
    };
    // Pairs each original with its copy, parents before children. The pointers hold while the
    // owners move into their parents, because the objects themselves stay where they are on the
    // heap.
    std::vector<Pending> order;
    std::function<std::unique_ptr<SceneObject>(const SceneObject&)> build = [&](const SceneObject& o) {
        std::unique_ptr<SceneObject> copy = cloneTree(*this, o, map);
        copy->activeSelf_ = o.activeSelf();
        for (const auto& c : o.components()) {
            // Members are set directly rather than through setters, so no lifecycle hook can run
            // on a component whose authored fields are still at their defaults.
            std::unique_ptr<Component> cc = c->type().create();
            cc->object_ = copy.get();
            cc->type_ = &c->type();
            cc->enabled_ = c->enabled();
            map.components[c.get()] = cc.get();
            copy->components_.push_back(std::move(cc));
        }
        order.push_back({&o, copy.get()});
        for (const auto& child : o.children()) copy->attachChild(build(*child));
        return copy;
    };
    std::unique_ptr<SceneObject> root = build(original);
    root->activeSelf_ = original.activeSelf();

    // Pass 2: authored fields, with references into the copied tree redirected to the copies.
    for (const Pending& p : order) {
        // Both lists were filled in the same order in pass 1, so equal indices mean the same
        // component. Anything that adds or reorders components between the passes would copy
        // fields between unrelated types.
        for (size_t i = 0; i < p.original->components().size(); ++i) {
            Component& from = *p.original->components()[i];
            Component& to = *p.copy->components_[i];
            const ComponentType& type = from.type();
            for (const FieldEntry& f : type.fields.entries())
                f.codec->copy(f.address(type.self(&from)), f.address(type.self(&to)), map);
        }
    }

    SceneObject& ref = *root;
    if (parent) parent->attachChild(std::move(root));
    else addRoot(std::move(root));

    // Runs only after the fields are filled and the tree is attached, since activity depends on
    // the parents. Otherwise the copy is left without its creation steps here.
    if (live() && ref.activeInHierarchy()) createSubtree(ref);
    return ref;
}

SceneObject& Scene::instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation, SceneObject* parent) {
    // Place the copy before its creation step runs, so OnCreate sees the final pose.
    SceneObject* copy = nullptr;
    {
        // The inner scope ends the guard before live() is tested again below, so creation is held
        // back for the inner call only.
        BuildGuard guard(*this);
        copy = &instantiate(original, parent);
    }
    copy->transform().setPositionAndRotation(position, rotation);
    if (live() && copy->activeInHierarchy()) createSubtree(*copy);
    return *copy;
}

void Scene::createSubtree(SceneObject& root) {
    // Creation steps of a new tree: execution order first, then tree order.
    std::vector<Component*> created;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) created.push_back(c.get());
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    // The sort must be stable to keep tree order among equals: components A, B, C with orders 0,
    // -5, 0 are created as B, A, C.
    std::stable_sort(created.begin(), created.end(), [](const Component* a, const Component* b) {
        return a->type().executionOrder < b->type().executionOrder;
    });
    // Checked again for each component, because an earlier OnCreate may already have created this
    // one or deactivated its object.
    for (Component* c : created)
        if (!c->created_ && c->object().activeInHierarchy()) createComponent(*c);
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Scene::destroy(SceneObject& object) {
    // Only queues the object, which stays in the tree and keeps working until flushDestroyed. The
    // flag makes repeated requests harmless, so OnDestroy is not run twice for them.
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyObjects_.emplace_back(&object);
}

void Scene::destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    destroyComponents_.emplace_back(&component);
}

void Scene::flushDestroyed() {
    // Repeats until both queues stay empty, since an OnDestroy may request more destruction. Each
    // queue is moved out first so that such requests do not grow the vector being walked.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components)
            if (Component* c = ref.get()) destroyComponentNow(*c);
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        // The Ref reads empty if the target went with something destroyed earlier: with a parent
        // and its child both queued in that order, the child is deleted along with the parent and
        // then skipped.
        for (auto& ref : objects)
            if (SceneObject* o = ref.get()) destroyNow(*o);
    }
}

void Scene::destroyComponentNow(Component& c) {
    disableComponent(c);
    if (c.created_) c.OnDestroy();
    // Fetched before the erase, which deletes c; c must not be touched after it. The order is
    // marked dirty because the cached lists hold raw pointers to it.
    SceneObject& o = c.object();
    auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) o.components_.erase(it);
    markOrderDirty();
}

void Scene::destroyNow(SceneObject& object) {
    std::vector<Component*> all;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components()) all.push_back(c.get());
        for (const auto& child : o->children()) stack.push_back(child.get());
    }
    // Every component of the tree, inactive ones included, is disabled before any OnDestroy runs,
    // and nothing is deleted until all hooks are done, so hooks can still reach their neighbours.
    for (Component* c : all) disableComponent(*c);
    for (Component* c : all)
        if (c->created_) c->OnDestroy();
    if (object.parent_) object.parent_->detachChild(object);  // the returned owner deletes it here
    else takeRoot(object);
    markOrderDirty();
}

// ---------------------------------------------------------------------------------------------
// Templates and systems

SceneObject& Scene::adoptTemplate(std::string key, SceneObject& root) {
    // Leaving roots_ takes the tree out of searches, counts and hook dispatch while its address
    // stays the same. The root must be a scene root, and storing under a key already in use
    // deletes the earlier template.
    std::unique_ptr<SceneObject> owned = takeRoot(root);
    owned->detached_ = true;
    templates_[std::move(key)] = std::move(owned);
    return root;
}

// The returned owner is dropped at once, which deletes the tree immediately. Unlike destroy, this
// calls neither OnDisable nor OnDestroy itself.
void Scene::discardRoot(SceneObject& root) { takeRoot(root); }

SceneObject* Scene::findTemplate(std::string_view key) const {
    auto it = templates_.find(key);
    return it == templates_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

const std::vector<Component*>& Scene::orderedComponents() {
    // The result is a reference to the cache and may be rebuilt by the next call after a tree
    // change; callers that run hooks while looping take a copy. It lists inactive and disabled
    // components as well.
    if (!orderDirty_) return ordered_;
    ordered_.clear();
    std::vector<SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components()) ordered_.push_back(c.get());
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(it->get());
    }
    std::stable_sort(ordered_.begin(), ordered_.end(), [](const Component* a, const Component* b) {
        return a->type().executionOrder < b->type().executionOrder;
    });
    // One list per hook bit, filled from the sorted list so each keeps the execution order. A
    // component whose hooks are binary 101 lands in lists 0 and 2.
    for (int bit = 0; bit < 3; ++bit) {
        hooked_[bit].clear();
        for (Component* c : ordered_)
            if (c->type().hooks & (1u << bit)) hooked_[bit].push_back(c);
    }
    orderDirty_ = false;
    return ordered_;
}

void Scene::finishLoad() {
    // A second call does nothing. live_ is set before the creation steps, so objects instantiated
    // from an OnCreate get their own creation steps straight away.
    if (live_) return;
    live_ = true;
    const std::vector<Component*> all = orderedComponents();
    for (Component* c : all)
        if (!c->created_ && c->object().activeInHierarchy()) createComponent(*c);
}

void Scene::createComponent(Component& c) {
    if (c.created_ || tearingDown_) return;
    // Marked and queued before OnCreate, so a nested attempt to create the same component returns
    // at once, and components it creates queue for their start behind it.
    c.created_ = true;
    pendingStart_.emplace_back(&c);
    c.OnCreate();
    enableComponent(c);
}

void Scene::enableComponent(Component& c) {
    // enableCalled_ records that OnEnable was called without a matching OnDisable, which keeps the
    // two hooks strictly paired. It is set before the hook so a nested call cannot enter twice.
    if (!c.created_ || c.enableCalled_ || !c.enabled_ || !c.object().activeInHierarchy()) return;
    c.enableCalled_ = true;
    // Example: a component created while disabled is dropped from the queue by runStarts without
    // starting; enabling it later puts it back here. The search avoids a second entry when the
    // first is still waiting.
    if (c.started_ == false) {
        // A component enabled after its first start pass still needs its start.
        if (std::none_of(pendingStart_.begin(), pendingStart_.end(), [&](const Ref<Component>& r) { return r.get() == &c; }))
            pendingStart_.emplace_back(&c);
    }
    c.OnEnable();
}

void Scene::disableComponent(Component& c) {
    // Makes the call harmless for a component that is not enabled, which the destruction paths
    // rely on: they call it for everything they remove.
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.OnDisable();
}


void Scene::runStarts() {
    if (pendingStart_.empty()) return;
    // Starts may create more components; those start in a later pass of the same frame.
    std::vector<Ref<Component>> pending = std::move(pendingStart_);
    pendingStart_.clear();
    std::stable_sort(pending.begin(), pending.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        const Component* ca = a.get();
        const Component* cb = b.get();
        if (!ca || !cb) return false;
        return ca->type().executionOrder < cb->type().executionOrder;
    });
    for (auto& ref : pending) {
        Component* c = ref.get();
        if (!c || c->started_) continue;
        if (!c->enableCalled_) continue;  // started when it is next enabled
        // Set before the hook so that OnStart is not entered again if it leads to another start
        // pass.
        c->started_ = true;
        c->OnStart();
    }
}

template <class F>
void Scene::dispatch(unsigned hook, F&& call) {
    // hook must be exactly one of the three single-bit hook values, because the loop below turns
    // it into an index by looking for an equal power of two.
    static_cast<void>(orderedComponents());  // brings hooked_ up to date with the order
    int bit = 0;
    while ((1u << bit) != hook) ++bit;
    // Copied because a handler may change the tree and have the lists rebuilt. The pointers
    // outlast the loop since destroy only queues; the flags are read per component, so one
    // disabled by an earlier handler is skipped.
    const std::vector<Component*> snapshot = hooked_[bit];
    for (Component* c : snapshot) {
        if (!c->enableCalled_ || !c->started_) continue;
        // Nobody sees this frame: what only feeds the picture waits.
        if (!presented_ && c->type().presentationOnly) continue;
        call(*c);
    }
}

void Scene::beginFrame() {
    eachSystem([](SceneSystem& s) { s.beginFrame(); });
}

void Scene::physicsStep(float dt) {
    // Component handlers go first, so what they set is in place when the systems step. All systems
    // finish stepping before any afterPhysicsStep, and waiting sequences resume last and see the
    // results.
    dispatch(ComponentType::kPhysicsStepHook, [](Component& c) { c.OnPhysicsStep(); });
    eachSystem([dt](SceneSystem& s) { s.stepPhysics(dt); });
    eachSystem([](SceneSystem& s) { s.afterPhysicsStep(); });
    resumeSequences(WaitKind::NextPhysicsStep);
}

void Scene::frame() {
    // A second start pass, after the one before physics, so components created during the physics
    // steps get OnStart before their first OnFrame.
    runStarts();
    dispatch(ComponentType::kFrameHook, [](Component& c) { c.OnFrame(); });
    runDelayedCalls();
    resumeSequences(WaitKind::Seconds);
}

void Scene::lateFrame() {
    dispatch(ComponentType::kLateFrameHook, [](Component& c) { c.OnLateFrame(); });
    eachSystem([](SceneSystem& s) { s.lateFrame(); });
}

void Scene::eachSystem(const std::function<void(SceneSystem&)>& call) {
    // By index: a system may ask for another one (the interface asks for the 2D overlay), which
    // appends to the list under the loop; the new one takes its turn in the same pass.
    for (size_t i = 0; i < systems_.size(); ++i) call(*systems_[i].second);
}

// ---------------------------------------------------------------------------------------------
// Sequences

SequenceId Scene::startSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid() || sequence.done()) return {};
    if (!owner.object().activeInHierarchy()) {
        Log::warning("Scene", "a sequence was not started: " + owner.object().path() + " is inactive");
        return {};
    }
    auto task = std::make_unique<SequenceTask>();
    task->id = nextTaskId_++;
    task->owner = &owner;
    // Ownership passes from the argument to task->root, while leaf is the handle that gets
    // resumed; at first both are the same coroutine. The promise is linked to its task before the
    // first resume, so the link exists when the body reaches a wait.
    Sequence::Handle h = sequence.release();
    h.promise().task = task.get();
    task->root = Sequence(h);
    task->leaf = h;
    // The raw pointer stays good if the first run starts more sequences and tasks_ grows, as the
    // tasks are held by unique_ptr.
    SequenceTask* t = task.get();
    tasks_.push_back(std::move(task));
    const SequenceId id{t->id};
    t->wait = WaitKind::None;
    t->leaf.resume();  // up to its first wait
    return id;
}

void Scene::stopSequence(Component& owner, SequenceId id) {
    // Only marks the task, which is then never resumed; the entry is removed at the end of a later
    // resumeSequences pass. An id belonging to another owner is ignored.
    for (auto& t : tasks_)
        if (t->owner == &owner && t->id == id.value) t->finished = true;
}

void Scene::stopSequences(const Component& owner) {
    for (auto& t : tasks_)
        if (t->owner == &owner) t->finished = true;
    // During a resume pass the entries must keep their places, because the loop walks by index up
    // to a fixed count; that pass erases them itself.
    if (!resuming_) std::erase_if(tasks_, [](const auto& t) { return t->finished; });
}

int Scene::runningSequenceCount() const {
    return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

void Scene::resumeSequences(WaitKind kind) {
    if (Time::timeScale() <= 0.0f) return;  // paused: sequences hold where they are
    const double now = Time::timeAsDouble();
    const long long frame = Time::frameCount();
    const size_t count = tasks_.size();  // sequences started during this pass wait for the next one
    resuming_ = true;
    for (size_t i = 0; i < count; ++i) {
        SequenceTask* t = tasks_[i].get();
        if (t->finished || !t->leaf) continue;
        // The physics pass wakes only physics waits, so with two steps in a frame a sequence can
        // advance twice. The frame pass wakes both other kinds, but not in the frame they were
        // armed: a wait of 0 seconds begun in frame 10 ends in frame 11 at the earliest.
        bool due = false;
        if (kind == WaitKind::NextPhysicsStep) due = t->wait == WaitKind::NextPhysicsStep;
        else if (t->wait == WaitKind::Seconds) due = frame > t->armedFrame && now + 1e-9 >= t->wakeTime;
        else if (t->wait == WaitKind::NextFrame) due = frame > t->armedFrame;
        if (!due) continue;
        // Cleared before the resume, so a wait set by the body during it is not overwritten.
        t->wait = WaitKind::None;
        t->leaf.resume();
    }
    resuming_ = false;
    std::erase_if(tasks_, [](const auto& t) { return t->finished; });
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void Scene::addDelayedCall(Component& owner, std::string key, std::function<void()> call, float seconds, float interval) {
    // A negative delay counts as zero, and an interval of zero or less means a single call. The
    // owner's address serves for lookup, its token tells whether it still exists, and the order
    // number settles ties between equal due times.
    delayed_.push_back({&owner, owner.watch(), std::move(key), std::move(call),
                        Time::timeAsDouble() + std::max(0.0f, seconds), interval, nextDelayedOrder_++});
}

void Scene::cancelDelayedCalls(const Component& owner, const std::string& key) {
    // An empty key matches every call of the owner. Entries are emptied rather than erased while
    // calls are running, because runDelayedCalls holds indices into this vector.
    for (auto& d : delayed_)
        if (d.owner == &owner && (key.empty() || d.key == key)) d.call = nullptr;
    if (!runningDelayed_) std::erase_if(delayed_, [](const DelayedCall& d) { return !d.call; });
}

bool Scene::hasDelayedCall(const Component& owner, const std::string& key) const {
    // A single call is already emptied when it runs, so asking from inside it gives false; a
    // repeating one still counts.
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return d.call && d.owner == &owner && (key.empty() || d.key == key);
    });
}

void Scene::runDelayedCalls() {
    if (delayed_.empty() || Time::timeScale() <= 0.0f) return;
    const double now = Time::timeAsDouble();
    // Due calls in the order they fall due; calls added while running wait for the next frame.
    std::vector<size_t> due;
    for (size_t i = 0; i < delayed_.size(); ++i)
        if (delayed_[i].call && delayed_[i].due <= now + 1e-9) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return delayed_[a].due != delayed_[b].due ? delayed_[a].due < delayed_[b].due : delayed_[a].order < delayed_[b].order;
    });
    runningDelayed_ = true;
    for (size_t i : due) {
        DelayedCall& d = delayed_[i];
        // Tested again here, since a call earlier in this pass may have cancelled this one or
        // ended its owner.
        if (!d.call || d.alive.expired()) continue;
        // Runs from a copy, because the callback may cancel itself or make the vector reallocate,
        // either of which would destroy the function while it executes.
        std::function<void()> call = d.call;
        // Counts from the planned time, not from now, so delays do not add up: due at 2.0 with
        // interval 0.5 and run at 2.03, it is next due at 2.5. The due list is built once, so a
        // call runs at most once per frame.
        if (d.interval > 0.0f) d.due += d.interval;
        else d.call = nullptr;
        call();  // may add calls: `d` may be moved, so it is not touched afterwards
    }
    runningDelayed_ = false;
    std::erase_if(delayed_, [](const DelayedCall& d) { return !d.call || d.alive.expired(); });
}

}  // namespace cs

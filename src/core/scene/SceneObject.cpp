/*
 * Keeps the object tree and works out when a change to it switches components on or off. Parents
 * own their children through unique_ptr and root objects belong to the scene, so moving an object
 * hands its ownership over. setActive and setParent both compare activeInHierarchy() before and
 * after the change, and on a live scene call propagateActivation only when it differs. Changes to
 * child order or the component list mark the scene's order dirty.
 */
#include "SceneObject.h"

#include <algorithm>
#include <cassert>

#include "core/scene/Component.h"
#include "core/scene/Scene.h"

namespace cs {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

// The explicit order matters: members are destroyed in reverse declaration order, which would end
// components_ before children_.
SceneObject::~SceneObject() {
    // Children first, then our own components, so nothing outlives what it sits on.
    children_.clear();
    components_.clear();
}

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "SceneObject::setLayer: layers are 0..31");
    layer_ = std::clamp(layer, 0, 31);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_ || o->detached_) return false;
    }
    return true;
}

// Under an inactive parent, setActive(true) flips only the flag, as was and now are both false.
// The components are enabled later, when the parent is activated and propagateActivation reaches
// this child.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    const bool now = activeInHierarchy();
    if (was != now && scene_->live()) propagateActivation(now);
}

void SceneObject::propagateActivation(bool becameActive) {
    // By index, not by iterator: a creation step may add components or children to the very
    // object being activated (a body generator puts its renderer and parts there), which
    // reallocates the lists. What it adds is created by addComponent itself; enabling twice is
    // harmless.
    if (becameActive) {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (!c.created_) scene_->createComponent(c);
            else scene_->enableComponent(c);
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            scene_->disableComponent(*components_[i]);
            scene_->stopSequences(*components_[i]);
        }
    }
    // A child whose own flag is off was inactive before and stays so, so its whole subtree is
    // skipped.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->activeSelf_) children_[i]->propagateActivation(becameActive);
}

// Empty and "." parts are skipped, so "A//B" equals "A/B", an empty path returns this object and a
// leading slash does not mean the root. The first child with a matching name is taken without
// backtracking: if two are named A and only the second holds B, "A/B" gives nullptr. Going ".."
// above a root also gives nullptr.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current->parent_;
            continue;
        }
        const SceneObject* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

std::string SceneObject::path() const {
    std::string p = "/" + name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = "/" + o->name_ + p;
    return p;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void SceneObject::attachChild(std::unique_ptr<SceneObject> child, int index) {
    child->parent_ = this;
    if (index < 0 || index > childCount()) children_.push_back(std::move(child));
    else children_.insert(children_.begin() + index, std::move(child));
    scene_->markOrderDirty();
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    assert(it != children_.end());
    std::unique_ptr<SceneObject> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    scene_->markOrderDirty();
    return owned;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    assert((!newParent || (newParent != this && !newParent->isDescendantOf(*this))) &&
           "SceneObject::setParent: an object cannot move below itself");
    // Read before relinking, while the old parent chain still applies.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const bool was = activeInHierarchy();

    // Sole owner of this object between the two lists; letting it go here would destroy the
    // object.
    std::unique_ptr<SceneObject> self;
    if (parent_) self = parent_->detachChild(*this);
    else self = scene_->takeRoot(*this);
    if (newParent) newParent->attachChild(std::move(self));
    else scene_->addRoot(std::move(self));

    if (keepWorldPose) transform_.setPositionAndRotation(worldPos, worldRot);
    const bool now = activeInHierarchy();
    if (was != now && scene_->live()) propagateActivation(now);
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int from = siblingIndex();
    if (from < 0) return;
    // The index is the final position, counted after removal: moving A to 2 in [A, B, C, D] leaves
    // [B, C, D], then gives [B, C, A, D].
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    std::unique_ptr<SceneObject> self = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
    scene_->markOrderDirty();
}

Component& SceneObject::addComponent(const ComponentType& type) {
    std::unique_ptr<Component> c = type.create();
    c->object_ = this;
    c->type_ = &type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->markOrderDirty();
    // On an inactive object, creation waits until propagateActivation finds created_ unset. The
    // reference survives a reallocation of the list, since the vector holds pointers.
    if (scene_->live() && activeInHierarchy()) scene_->createComponent(ref);
    return ref;
}

}  // namespace cs

/*
 * Passes a component's timers, sequences and destroy requests to the scene of its object, with the
 * component itself as the owner. The enabled flag is held here, and the scene is told of a change
 * only once the component has been created.
 */
#include "Component.h"

#include "core/scene/Scene.h"

namespace cs {

Component::~Component() {
    // A component never attached to an object has no scene to clean up in. Otherwise its delayed
    // calls must go now, since those made by invoke() hold a raw pointer to it.
    if (object_) {
        Scene& s = object_->scene();
        s.stopSequences(*this);
        s.cancelDelayedCalls(*this, {});
    }
}

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the scene is told, so code run by that call already reads the new state.
    enabled_ = enabled;
    if (!created_) return;
    if (enabled) scene().enableComponent(*this);
    else scene().disableComponent(*this);
}

// created_ is tested first, so an unattached, uncreated component answers false without touching
// object_.
bool Component::isActiveAndEnabled() const { return created_ && enabled_ && object_->activeInHierarchy(); }

SequenceId Component::startSequence(Sequence sequence) { return scene().startSequence(*this, std::move(sequence)); }
void Component::stopSequence(SequenceId id) { scene().stopSequence(*this, id); }
void Component::stopAllSequences() { scene().stopSequences(*this); }

void Component::invokeErased(std::string key, std::function<void()> call, float seconds, float interval) {
    scene().addDelayedCall(*this, std::move(key), std::move(call), seconds, interval);
}
void Component::cancelInvokeErased(const std::string& key) { scene().cancelDelayedCalls(*this, key); }
bool Component::isInvokingErased(const std::string& key) const { return scene().hasDelayedCall(*this, key); }

void Component::destroy(Component& component) const { scene().destroy(component); }
void Component::destroy(SceneObject& object) const { scene().destroy(object); }

}  // namespace cs

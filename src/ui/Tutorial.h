#pragma once
// The tutorial hands of the early levels: counts the steps the player has done and, on levels 1
// to 3, hides the first hand once a step is done. nextStep is bound to a control in the scene.

#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Tutorial : public Component {
public:
    static void describe(Fields<Tutorial>& f);

    void OnCreate() override;
    void OnDestroy() override;

    void nextStep();
    [[nodiscard]] int getStep() const { return step; }

    /// The live instance of the running scene, or nullptr.
    static inline Tutorial* ins = nullptr;

    std::vector<Ref<SceneObject>> hands;  // the tutorial hand objects

private:
    int step = 0;  // steps done
};

}  // namespace cs

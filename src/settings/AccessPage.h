#pragma once
// The settings window's ACCESS page: the colour-blind palette, the dashboard's size, reduced camera
// motion and the strength of vibrations, each a row of options (the chosen one blue and ticked, so
// the choice does not rest on colour), and a RESET button that puts all four back. A choice applies
// and is stored at once (settings/Palette.h, settings/AccessOptions.h).
//
// Rows are found by name below the page: "ColoursRow", "DashboardRow", "MotionRow", "HapticsRow",
// each with buttons "Option0", "Option1"...; each option has a "Check" child shown while chosen.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class AccessPage : public Component {
public:
    static void describe(Fields<AccessPage>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    /// Marks the options that are in force.
    void refresh();
    /// Chooses option `index` of row `row` (0 colours, 1 dashboard, 2 motion, 3 haptics).
    void choose(int row, int index);
    void reset();

    Color optionColor{0.29f, 0.345f, 0.463f, 1.0f};   // the slate of the window's unchosen tabs
    Color chosenColor{0.082f, 0.396f, 0.753f, 1.0f};  // and the blue of the chosen one

private:
    [[nodiscard]] static int chosenIndex(int row);

    std::vector<std::vector<Ref<SceneObject>>> rows_;
    bool subscribed_ = false;
};

}  // namespace cs

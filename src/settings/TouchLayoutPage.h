#pragma once
// The settings window's TOUCH page: a small picture of the current control type's layout, EDIT
// LAYOUT (opens the editor on it) and RESET LAYOUT (every type back to the shipped layout).
//
// Children found by name: "Picture"/<GAS, BRAKE, ...>, "TypeText", "StatusText", "EditButton",
// "ResetButton". The picture is the reference screen at 1/`pictureScale`.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class SceneObject;
class Text;

class TouchLayoutPage : public Component {
public:
    static void describe(Fields<TouchLayoutPage>& f);
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void editLayout();
    void resetLayout();
    /// The type whose layout the page shows: the settings' steering method.
    [[nodiscard]] static int currentType();

    Ref<SceneObject> editor;  // the object with the TouchLayoutEditor
    float pictureScale = 3;

private:
    void refresh();

    SceneObject* picture_ = nullptr;
    Text* typeText_ = nullptr;
    Text* statusText_ = nullptr;
};

}  // namespace cs

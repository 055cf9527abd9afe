#pragma once
// A dark plate behind the centre-screen feedback message, so its gold text reads over a bright sky
// as well as over the road. On the message's own object; the plate is another object drawn before
// it. The plate shows while the message does, fits the lines it holds and fades with it.

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class FeedbackPlate : public Component {
public:
    static void describe(Fields<FeedbackPlate>& f);

    void OnEnable() override;
    void OnLateFrame() override;
    void OnDisable() override;

    /// Shows the plate round the message's current text.
    void fit();

    Ref<SceneObject> plate;   // an Image, drawn before this object
    Vec2 padding{48, 14};     // canvas units round the text's lines

private:
    float plateAlpha_ = -1;   // the plate's authored alpha
};

}  // namespace cs

#pragma once
// Colours its object's image or text by a cue of the palette (settings/Palette.h), and again
// whenever the palette changes. The authored colour's alpha is kept.
//
//     {"type": "CueTint", "cue": "Locked", "role": "text"}
//
// Roles: "text" (the default) colours the Text, or else the Image, in the cue's text colour, for
// labels and icons on dark panels; "fill" colours the Image in the cue's plate colour; "ink"
// colours the Text in black or white, whichever reads on the cue's plate.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CueTint : public Component {
public:
    static void describe(Fields<CueTint>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    /// Colours the object for the current palette.
    void apply();

    std::string cue = "Open";
    std::string role = "text";

private:
    bool subscribed_ = false;
};

}  // namespace cs

#pragma once
// The camera's post-processing: bloom around bright pixels, filmic tone mapping, a touch of
// saturation and a vignette. It sits on the camera's object; disabling the component (or its
// object) draws the plain picture.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class PostProcessing : public Component {
public:
    static void describe(Fields<PostProcessing>& f);

    bool bloom = true;
    float bloomThreshold = 0.7f;  // linear brightness above which pixels glow
    float bloomIntensity = 0.8f;
    bool toneMapping = true;
    float exposure = 1.35f;
    float saturation = 1.1f;
    float vignette = 0.3f;        // darkening of the corners, 0..1
};

}  // namespace cs

/*
 * Registers each post-processing setting under its name with a member pointer, so that code
 * working through Fields can reach it by that name.
 */
#include "PostProcessing.h"

namespace cs {

void PostProcessing::describe(Fields<PostProcessing>& f) {
    f.add("bloom", &PostProcessing::bloom);
    f.add("bloomThreshold", &PostProcessing::bloomThreshold);
    f.add("bloomIntensity", &PostProcessing::bloomIntensity);
    f.add("toneMapping", &PostProcessing::toneMapping);
    f.add("exposure", &PostProcessing::exposure);
    f.add("saturation", &PostProcessing::saturation);
    f.add("vignette", &PostProcessing::vignette);
}

}  // namespace cs

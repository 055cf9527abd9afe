#pragma once
// Private to the renderer: GLSL ES 3.00 sources.

namespace cs::glsl {

extern const char* const kMeshVertex;
/// The surface shaders share one fragment source; a "#define KIND_..." line chooses the model.
extern const char* const kSurfaceFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kFullscreenVertex;
extern const char* const kSkyFragment;
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
extern const char* const kBrightFragment;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;
extern const char* const kFlareVertex;
extern const char* const kFlareFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace cs::glsl

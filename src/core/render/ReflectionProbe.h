#pragma once
// A reflection probe: a cube map of the scene seen from its position, which the car paint and the
// glass reflect. It renders once when it becomes active (or every frame, or when asked), at a
// resolution of 16 to 2048 pixels per face. Without an enabled probe, surfaces reflect the sky.

#include <cstdint>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

enum class ReflectionProbeRefreshMode { OnAwake = 0, EveryFrame = 1, ViaScripting = 2 };

class ReflectionProbe : public Component {
public:
    static void describe(Fields<ReflectionProbe>& f);
    void OnEnable() override;
    void OnDisable() override;

    /// Asks for a new render at the next frame (the way to refresh a ViaScripting probe).
    void renderProbe() { pending_ = true; }
    /// Pixels per cube face, rounded to a power of two in 16..2048. A new size renders again.
    void setResolution(int pixels);
    [[nodiscard]] int getResolution() const { return resolution; }
    void setRefreshMode(ReflectionProbeRefreshMode mode);

    /// For the renderer: whether the cube map must be drawn this frame, and that it was.
    [[nodiscard]] bool needsRender() const { return pending_ || refreshMode == ReflectionProbeRefreshMode::EveryFrame; }
    void markRendered() { pending_ = false; ++renders_; }
    [[nodiscard]] std::uint64_t renderCount() const { return renders_; }

    int resolution = 128;
    ReflectionProbeRefreshMode refreshMode = ReflectionProbeRefreshMode::OnAwake;
    float nearClipPlane = 0.3f;  // m
    float farClipPlane = 500.0f; // m

private:
    bool pending_ = false;
    std::uint64_t renders_ = 0;
};

}  // namespace cs

/*
 * Holds a probe's settings and its pending request for a new cube map, and lists the probe in the
 * scene's registry while it is enabled.
 */
#include "ReflectionProbe.h"

#include <algorithm>

#include "core/render/RenderRegistry.h"

namespace cs {

namespace {
// Rounds up after clamping: 100 becomes 128 and 129 becomes 256. Both limits are powers of two, so
// the result stays within them.
int roundedResolution(int pixels) {
    pixels = std::clamp(pixels, 16, 2048);
    int p = 16;
    while (p < pixels) p *= 2;
    return p;
}
}  // namespace

void ReflectionProbe::describe(Fields<ReflectionProbe>& f) {
    f.add("resolution", &ReflectionProbe::resolution);
    f.add("refreshMode", &ReflectionProbe::refreshMode);
    f.add("nearClipPlane", &ReflectionProbe::nearClipPlane);
    f.add("farClipPlane", &ReflectionProbe::farClipPlane);
}

void ReflectionProbe::OnEnable() {
    resolution = roundedResolution(resolution);
    if (refreshMode == ReflectionProbeRefreshMode::OnAwake) pending_ = true;
    RenderRegistry::add(scene().system<RenderRegistry>().probes, this);
}

void ReflectionProbe::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().probes, this); }

void ReflectionProbe::setResolution(int pixels) {
    const int r = roundedResolution(pixels);
    // Compared after rounding, so asking for 120 when the size is 128 triggers no new render.
    if (r != resolution && isActiveAndEnabled()) pending_ = true;
    resolution = r;
}

void ReflectionProbe::setRefreshMode(ReflectionProbeRefreshMode mode) { refreshMode = mode; }

}  // namespace cs

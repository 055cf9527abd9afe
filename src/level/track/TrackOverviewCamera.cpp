/*
 * Places the preview camera once, at start, when the track built in the creation step is
 * available. The grid view is derived from the first spawn point; the overview projects the
 * corners of the track's bounds onto the camera's axes and backs away until they fit. Without a
 * built track or a camera on this object, nothing moves.
 */
#include "level/track/TrackOverviewCamera.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/render/Camera.h"
#include "level/Level.h"
#include "core/scene/Scene.h"
#include "level/track/TrackBuilder.h"
#include "level/SpawnPoint.h"

namespace cs {

void TrackOverviewCamera::describe(Fields<TrackOverviewCamera>& f) {
    f.add("view", &TrackOverviewCamera::view);
    f.add("pitch", &TrackOverviewCamera::pitch);
    f.add("yaw", &TrackOverviewCamera::yaw);
    f.add("fill", &TrackOverviewCamera::fill);
    f.add("aspect", &TrackOverviewCamera::aspect);
}

void TrackOverviewCamera::OnStart() {
    const TrackBuilder* track = scene().findObjectOfType<TrackBuilder>();
    Camera* camera = getComponent<Camera>();
    if (!track || !track->path() || !camera) return;
    if (view == "grid") {
        // Behind the first start position, as the chase camera sees the start.
        const auto spawns = scene().findObjectsOfType<SpawnPoint>();
        if (spawns.empty()) return;
        const Transform& at = spawns.front()->transform();
        // The slope is removed, so the height and distance behind the car are the same on a hill.
        const Vec3 flat = Vec3{at.forward().x, 0, at.forward().z}.normalized();
        const Vec3 eye = at.position() - flat * 7.0f + Vec3::up() * 2.4f;
        transform().setPositionAndRotation(eye, Quat::lookRotation(at.position() + flat * 25.0f - eye));
        return;
    }
    if (view != "overview") {
        Log::error("Track", object().path() + " [TrackOverviewCamera].view: \"" + view + "\" is not one of overview, grid");
        return;
    }
    const Bounds local = track->trackBounds();
    const Transform& root = track->transform();
    const Quat look = Quat::euler(std::clamp(pitch, 5.0f, 90.0f), yaw, 0);
    const Vec3 forward = look * Vec3::forward(), right = look * Vec3::right(), up = look * Vec3::up();

    // The track's corners in the view's axes: how far the frame must reach across and up.
    Vec3 center = root.transformPoint(local.center());
    float halfWidth = 0, halfHeight = 0, depth = 0;
    // The three bits of i pick min or max on each axis, which gives the eight corners of the box.
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y, (i & 4) ? local.max.z : local.min.z};
        const Vec3 d = root.transformPoint(c) - center;
        halfWidth = std::max(halfWidth, std::fabs(Vec3::dot(d, right)));
        halfHeight = std::max(halfHeight, std::fabs(Vec3::dot(d, up)));
        depth = std::max(depth, std::fabs(Vec3::dot(d, forward)));
    }
    const float tanV = std::tan(camera->fieldOfView * 0.5f * kDeg2Rad);
    const float f = std::clamp(fill, 0.3f, 1.5f);
    // The stricter of height and width decides. At 60 degrees tanV is 0.577, so half extents of
    // 100 m up and 200 m across at 16:9 need 173 and 195 m; fill 0.95 makes that 205 m. Adding
    // depth keeps the nearest corner that far away too.
    const float distance = std::max(halfHeight / tanV, halfWidth / (tanV * std::max(aspect, 0.1f))) / f + depth;
    transform().setPositionAndRotation(center - forward * distance, look);
    // The far plane is only ever raised, to leave room for terrain beyond the track's bounds.
    camera->farClipPlane = std::max(camera->farClipPlane, distance + 3 * depth + 500.0f);
}

}  // namespace cs

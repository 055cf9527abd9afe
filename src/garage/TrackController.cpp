/*
 * Collects the tracks below its object and refreshes them together; updateTracks gathers them
 * itself when the list is still empty.
 */
#include "garage/TrackController.h"

#include "core/scene/SceneObject.h"
#include "garage/Track.h"

namespace cs {

void TrackController::OnCreate() {
    tracks.clear();
    for (Track* t : object().getComponentsInChildren<Track>(true)) tracks.emplace_back(t);
}

void TrackController::updateTracks() {
    if (tracks.empty()) OnCreate();
    for (const Ref<Track>& t : tracks)
        if (t) t->updateTrack();
}

}  // namespace cs

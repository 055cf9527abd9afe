#pragma once
// The track window's list of track buttons: every Track below it, gathered on creation.

#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Track;

class TrackController : public Component {
public:
    static void describe(Fields<TrackController>&) {}
    void OnCreate() override;
    void updateTracks();

    std::vector<Ref<Track>> tracks;
};

}  // namespace cs

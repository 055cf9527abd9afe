#pragma once
// Frames a generated track for previews. On start the camera on this object either looks down at
// the level's TrackBuilder from the given heading and pitch, far enough back that the whole track
// fits the view ("overview"), or stands behind the start grid at a chase camera's height ("grid").

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class TrackOverviewCamera : public Component {
public:
    static void describe(Fields<TrackOverviewCamera>& f);
    void OnStart() override;

    std::string view = "overview";  // overview, grid
    float pitch = 55;       // degrees below the horizon; 90 looks straight down
    float yaw = 35;         // degrees, the heading the camera looks along
    float fill = 0.95f;     // share of the view the track's extent should take (0.3..1.5)
    float aspect = 16.0f / 9.0f;  // the view's width over its height, for fitting the width
};

}  // namespace cs

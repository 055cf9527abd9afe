#pragma once
// Builds a level's track from a compact description when the level is created: the road with its
// markings and kerbs and its static collider, barriers, terrain and scenery, the finish trigger
// ("TrackFinish") or, in a free ride, the exit trigger ("TrackExit"), two spawn points on the start
// grid, and the route "AIPath" with its markers and their driving hints.
//
// Everything is generated in the creation step, because the cars look for the spawn points and
// the route markers when they start. A Level on the same object says whether the track is a free
// ride and gives the marker threshold the hints are planned for. The output depends only on the
// fields: building the same description twice gives the same meshes and markers.

#include <optional>
#include <string>
#include <vector>

#include "core/render/Mat4.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "level/track/TrackPath.h"

namespace cs {

class TrackBuilder : public Component {
public:
    static void describe(Fields<TrackBuilder>& f);
    void OnCreate() override;

    /// The centre line of the last build, or nullptr when the description was refused.
    [[nodiscard]] const TrackPath* path() const { return path_ ? &*path_ : nullptr; }
    /// Local-space bounds of the road and its surroundings (for overview cameras).
    [[nodiscard]] const Bounds& trackBounds() const { return bounds_; }

    // Authored.
    std::vector<Vec3> points;          // corners of the centre line, local m; y is the elevation
    std::vector<float> radii;          // m, the bend at each point (missing or 0: cornerRadius)
    float cornerRadius = 30;           // m
    bool closed = true;                // a circuit; false: a road from the first point to the last
    float width = 12;                  // m of asphalt, edge to edge (6..40)
    float runoff = 3;                  // m of shoulder between each road edge and its barrier (0..30)
    float barrierHeight = 1.1f;        // m; 0: no barriers (0..5)
    bool kerbs = true;                 // red and white kerbs through the corners
    std::string surface = "asphalt";   // asphalt, dark, concrete
    std::string ground = "grass";      // grass, dry, sand, snow, dock
    float startDistance = 0;           // m along a circuit from points[0] (the middle of its bend) to the start line
    float lateralGrip = 0.9f;          // g; the computer driver's cornering assumption for speed limits
    // The route's spacing: markers come no more often than one per `markerSeconds` at a quick
    // player's pace, and at most `markerMaxSpacing` apart (bends keep them closer). Far-apart markers
    // steady the computer driver on fast sweeping tracks, which it drives by aiming at them.
    float markerSeconds = 1.3f;        // s (1..10)
    float markerMaxSpacing = 90;       // m (30..400)
    float noLimitAbove = 125;          // mph; a marker whose limit would be at least this gets none (30..250)
    // The computer drivers' own line "AILine": markers this far apart along the same centre line,
    // with hints planned for the level's marker threshold. A driver that counts a marker as reached
    // far from it (a large threshold steadies its steering) needs markers closer together than the
    // route can have, which must not come faster than a player's course progress moves. 0: the
    // drivers follow the route itself.
    float aiMarkerSpacing = 0;         // m (0, or 5..100)
    // On straights the line's markers may stand further apart, up to this (spaced by
    // `markerSeconds` like the route's): a driver aiming far ahead steers calmly. 0: as close as in
    // the bends.
    float aiMarkerMaxSpacing = 0;      // m (0, or aiMarkerSpacing..400)
    int trees = 150;
    int seed = 1;                      // varies the scenery, never the road or the route
    bool gantry = true;                // a chequered gantry over the start/finish or exit line
    bool grandstand = true;
    // The track's own look. Empty `timeOfDay`: the scene's sky and sun are left as they are.
    std::string timeOfDay;             // noon, sunrise, dusk, afternoon, overcast, night
    std::string scenery = "forest";    // forest, hills, desert, harbour, city, alpine
    float lampSpacing = 0;             // m between street lamps along the road (0: none, or 20..200)
    Color kerbColor{0.78f, 0.07f, 0.05f, 1};
    Color barrierColor{0.86f, 0.86f, 0.83f, 1};
    Color gantryColor{0.22f, 0.22f, 0.25f, 1};
    Color standColor{0.12f, 0.3f, 0.75f, 1};
    Vec2 lotSize{0, 0};                // m; an open paved lot (with walls) where the road begins
    Vec3 lotCenter{0, 0, 0};           // local m
    int pickups = 0;                   // coins to collect along the road (0..60)
    int pickupAmount = 5;              // coins each pays (1..100)

private:
    /// Checks the fields; false (after one error line per problem) when nothing can be built.
    bool validate();

    std::optional<TrackPath> path_;
    Bounds bounds_;
};

}  // namespace cs

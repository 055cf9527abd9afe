/*
 * Turns the authored fields of a TrackBuilder into a playable track, in one pass inside OnCreate.
 * The fields are checked first, then a centre line is built from the points, and the later stages
 * place things on it by distance along the line and a sideways offset. TrackStyle carries the look
 * to the geometry functions, while Layout holds the distances that the grid, the line trigger and
 * the route share, so that they agree. Order matters: layOut moves a circuit's origin and finds
 * where a lot ends, so it has to run before distances along the line are used.
 */
#include "level/track/TrackBuilder.h"

#include <algorithm>
#include <cmath>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Scene.h"
#include "level/Level.h"
#include "level/track/TrackGeometry.h"
#include "level/track/TrackLight.h"
#include "level/track/TrackPickups.h"
#include "level/track/TrackRoute.h"
#include "level/SpawnPoint.h"

namespace cs {

namespace {

constexpr float kSampleStep = 2.0f;     // m between centre-line samples
constexpr float kGridBehind = 10.0f;    // m from the start line back to the grid positions
constexpr float kSpawnLift = 0.3f;      // m above the road: the car settles onto its wheels
constexpr float kTriggerDepth = 3.0f;   // m along the road: a car at 70 m/s overlaps it for a step
constexpr float kTriggerHeight = 5.0f;  // m

// One selectable look for road or ground, found by `name`, the word a level writes in its fields.
// Entries that leave out pineShare, as the road surfaces do, get 0.7; only the ground's value is
// read, in styleOf.
struct SurfaceStyle {
    const char* name;
    const char* texture;
    Color color;
    float gloss;
    float pineShare = 0.7f;  // of the trees on this ground
};
constexpr SurfaceStyle kSurfaces[] = {
    {"asphalt", "asphalt", {1, 1, 1}, 0.25f},
    {"dark", "asphalt", {0.68f, 0.68f, 0.7f}, 0.3f},
    {"concrete", "concrete", {0.92f, 0.92f, 0.9f}, 0.15f},
};
// These tints may exceed 1, unlike the authored colours, which isColour limits to 0..1. With a
// texture mean of 0.25, sand's red comes to 3.5 * 0.25 = 0.875 and its blue to about 0.46.
constexpr SurfaceStyle kGrounds[] = {
    {"grass", "grass", {1, 1, 1}, 0.05f, 0.6f},
    {"dry", "grass", {1.0f, 0.86f, 0.55f}, 0.05f, 0.85f},
    // The asphalt texture's fine grain (a mean of about 0.25) tinted up reads as sand or snow.
    {"sand", "asphalt", {3.5f, 2.8f, 1.85f}, 0.05f, 0.3f},
    {"snow", "asphalt", {3.75f, 3.85f, 4.0f}, 0.3f, 1.0f},
    // Quay paving: the concrete texture, a shade greyer than the road's.
    {"dock", "concrete", {0.6f, 0.61f, 0.63f}, 0.1f, 0.5f},
};

// The text member has to be called `name`, as in SurfaceStyle, because styleNames reads it from
// either table.
struct SceneryName {
    const char* name;
    ScenerySet set;
};
constexpr SceneryName kScenerySets[] = {{"forest", ScenerySet::Forest},   {"hills", ScenerySet::Hills},
                                        {"desert", ScenerySet::Desert},   {"harbour", ScenerySet::Harbour},
                                        {"city", ScenerySet::City},       {"alpine", ScenerySet::Alpine}};

// Matches the exact spelling, case included. The result points into a constant table, so it stays
// valid and nobody owns it; nullptr means an unknown name, which validate turns into an error.
const SceneryName* findScenery(const std::string& name) {
    for (const SceneryName& s : kScenerySets)
        if (name == s.name) return &s;
    return nullptr;
}

template <size_t N>
const SurfaceStyle* findStyle(const SurfaceStyle (&list)[N], const std::string& name) {
    for (const SurfaceStyle& s : list)
        if (name == s.name) return &s;
    return nullptr;
}

// Joins a table's names for an error message, giving "asphalt, dark, concrete" for kSurfaces. A
// new table entry shows up in the messages without further work.
template <class T, size_t N>
std::string styleNames(const T (&list)[N]) {
    std::string out;
    for (const T& s : list) out += (out.empty() ? "" : ", ") + std::string(s.name);
    return out;
}

bool isColour(const Color& c) {
    // The test is written as "not inside the range" so that a NaN channel is refused too:
    // comparisons with NaN are false, and a test for v < 0 or v > 1 would let it pass.
    for (float v : {c.r, c.g, c.b, c.a})
        if (!(v >= 0 && v <= 1)) return false;
    return true;
}

MaterialPtr litMaterial(const std::string& name, const char* texture, const Color& color, float gloss) {
    MaterialPtr m = Material::create(ShaderKind::Lit, name);
    // A null texture leaves the main texture unset, for parts coloured by the material or the mesh
    // alone.
    if (texture) m->setMainTexture(textures::named(texture));
    m->setColor(color);
    m->setFloat("_Glossiness", gloss);
    return m;
}

/// A number for messages: one decimal, without a trailing ".0".
std::string num(float v) {
    std::string t = format::fixed(v, 1);
    // Turns "12.0" into "12" and leaves "0.3" as it is. The length check keeps the subtraction
    // from wrapping below zero on a very short string.
    if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
    return t;
}

// Drops the slope from the heading, so that what is turned by it stands upright even where the
// road climbs.
Quat flatFacing(const TrackSample& s) { return Quat::lookRotation(Vec3{s.forward.x, 0, s.forward.z}); }

/// The builder's authored look, as the geometry takes it.
TrackStyle styleOf(const TrackBuilder& b, const TimeOfDay* time) {
    // Needs fields that validate has accepted: the scenery and ground lookups below are
    // dereferenced without a null check. roadStart and finishAt keep their defaults here; layOut
    // and OnCreate fill them in later.
    TrackStyle style;
    style.width = b.width;
    style.runoff = b.runoff;
    style.barrierHeight = b.barrierHeight;
    style.kerbs = b.kerbs;
    style.lotSize = b.lotSize;
    style.lotCenter = b.lotCenter;
    style.trees = b.trees;
    // A negative seed wraps to a large unsigned value, which is well defined and the same on every
    // build.
    style.seed = static_cast<unsigned>(b.seed);
    style.grandstand = b.grandstand;
    style.scenery = findScenery(b.scenery)->set;
    style.lampSpacing = b.lampSpacing;
    style.kerbColor = b.kerbColor;
    style.barrierColor = b.barrierColor;
    style.gantryColor = b.gantryColor;
    style.standColor = b.standColor;
    style.night = time && time->night;
    style.pineShare = findStyle(kGrounds, b.ground)->pineShare;
    return style;
}

/// Distances along the line, in m.
struct Layout {
    float grid = 0, finish = 0, routeFrom = 0, routeTo = 0;
};

/// Where things go along the line. A circuit starts and finishes at distance 0 (a race grid stands
/// behind the line; a free ride starts past its exit line, so it takes a whole lap): its origin
/// moves to `startDistance`. An open road starts at its first point (or in its lot, where the road
/// proper begins: `style.roadStart`) and ends at the exit before its last.
Layout layOut(const TrackBuilder& b, TrackPath& path, TrackStyle& style, bool freeRide) {
    const float length = path.length();
    Layout at;
    if (b.closed) {
        // Changes the caller's path, so distance 0 is the start line for everything that runs
        // afterwards.
        path.shiftOrigin(b.startDistance);
        at.finish = 0;
        // On a 1000 m circuit a race grid stands at 990 with the route from 8 to 995, while a free
        // ride starts at 14 with the route from 28 to 995.
        at.grid = freeRide ? kGridBehind + 4.0f : length - kGridBehind;
        at.routeFrom = freeRide ? at.grid + 14.0f : 8.0f;
        at.routeTo = length - 5.0f;
    } else {
        if (style.hasLot()) {
            const Vec2 half = b.lotSize * 0.5f;
            // Walks from the first point and keeps the last sample still inside the lot, stopping
            // at the first one outside, so a road that later passes through the lot again does not
            // move roadStart. Height is ignored. For a lot 40 m long in x, with a line leaving its
            // centre along x and samples 2 m apart, the sample at 20 still counts, the one at 22
            // ends the loop, and roadStart is 20.
            for (const TrackSample& s : path.samples()) {
                const Vec3 d = s.position - b.lotCenter;
                if (std::fabs(d.x) > half.x || std::fabs(d.z) > half.y) break;
                style.roadStart = s.distance;
            }
        }
        // On a 500 m open road the finish is at 488 and the route ends at 484, just short of it.
        // The grid is at 10 with a lot, giving a route from 22, or at 14 without one, giving a
        // route from 26.
        at.grid = style.hasLot() ? 10.0f : 14.0f;
        at.finish = length - 12.0f;
        at.routeFrom = at.grid + 12.0f;
        at.routeTo = at.finish - 4.0f;
    }
    return at;
}

SceneObject& childOf(TrackBuilder& b, const std::string& name) { return b.scene().createObject(name, &b.object()); }

void render(SceneObject& o, MeshPtr mesh, std::vector<MaterialPtr> materials, bool shadows) {
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(materials);
    r.castShadows = shadows;
}

void collide(SceneObject& o, CollisionMesh&& cm) {
    // An empty collision mesh adds no collider component. Otherwise the arrays are moved out, so
    // the caller must not use `cm` afterwards.
    if (cm.triangles.empty()) return;
    o.addComponent<MeshCollider>().setMesh(std::move(cm.vertices), std::move(cm.triangles));
}

/// Road, barriers, ground and scenery.
void buildWorld(TrackBuilder& b, const TrackPath& path, const TrackStyle& style, const std::vector<Vec2>& grid) {
    // Both lookups rely on validate having accepted the names, as they are dereferenced at once.
    const SurfaceStyle& surf = *findStyle(kSurfaces, b.surface);
    const SurfaceStyle& soil = *findStyle(kGrounds, b.ground);
    // The road's shoulders and the terrain share this one material, so their surfaces match where
    // they meet; changing it changes both. The paint material is plain white, because the authored
    // kerb, wall and stand colours travel in the style to the geometry.
    const MaterialPtr groundMat = litMaterial("Ground", soil.texture, soil.color, soil.gloss);
    const MaterialPtr paintMat = litMaterial("Paint", nullptr, Color::white(), 0.3f);
    const MaterialPtr checkerMat = litMaterial("Chequer", "checker", Color::white(), 0.2f);
    {
        MeshWithCollision road = buildRoad(path, style, grid);
        SceneObject& o = childOf(b, "Road");
        // The materials are listed in the order of RoadPart: asphalt, markings, kerbs, shoulders,
        // checker. Reordering either list puts the wrong material on a sub-mesh.
        render(o, road.mesh,
               {litMaterial("Road", surf.texture, surf.color, surf.gloss), litMaterial("Markings", nullptr, {0.95f, 0.95f, 0.92f}, 0.35f),
                paintMat, groundMat, checkerMat},
               false);
        collide(o, std::move(road.collision));
    }
    if (b.barrierHeight > 0) {
        MeshWithCollision walls = buildBarriers(path, style);
        SceneObject& o = childOf(b, "Barriers");
        render(o, walls.mesh, {litMaterial("Concrete", "concrete", Color::white(), 0.12f)}, true);
        collide(o, std::move(walls.collision));
    }
    // Built even when nothing is drawn, since its collider is needed either way, and kept alive
    // because buildScenery takes it as well.
    const Terrain terrain(path, style);
    {
        MeshWithCollision land = terrain.build();
        SceneObject& o = childOf(b, "Terrain");
        render(o, land.mesh, {groundMat}, false);
        collide(o, std::move(land.collision));
    }
    // Trees, stands, lamps and the gantry are only ever seen: a scene nobody draws gets no model of them.
    SceneObject& o = childOf(b, "Scenery");
    const bool seen = b.scene().presented();
    // The materials follow the order of SceneryPart. An undrawn scene still gets the "Scenery"
    // object and its renderer, with a null mesh.
    render(o, seen ? buildScenery(path, style, terrain, b.gantry) : nullptr,
           {paintMat, litMaterial("Foliage", nullptr, Color::white(), 0.08f), checkerMat, Material::create(ShaderKind::Unlit, "Glow")},
           true);
    // The "LampLight" object exists only when there are pools to show: an undrawn scene, or a null
    // result from buildLampLight, skips it.
    if (MeshPtr pools = seen ? buildLampLight(path, style) : nullptr) {
        // Light from the lamps on the road: warm, faded out to the pools' rims by their vertex alpha.
        MaterialPtr light = Material::create(ShaderKind::Transparent, "LampLight");
        // The base colour is black, so the warm tint comes from the emission colour alone.
        light->setColor({0, 0, 0, 1});
        light->setColor("_EmissionColor", {0.95f, 0.72f, 0.42f, 1});
        render(childOf(b, "LampLight"), std::move(pools), {std::move(light)}, false);
    }
}

/// The line trigger (the finish of a race, the exit of a free ride) and two start positions side
/// by side, facing along the road.
void placeLineAndGrid(TrackBuilder& b, const TrackPath& path, const TrackStyle& style, float finishAt,
                      const std::vector<Vec2>& grid, bool freeRide) {
    {
        const TrackSample line = path.at(finishAt);
        SceneObject& o = childOf(b, freeRide ? "TrackExit" : "TrackFinish");
        o.transform().setLocalPosition(line.position);
        o.transform().setLocalRotation(flatFacing(line));
        BoxCollider& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        // Reaches from barrier to barrier so that a car cannot pass beside it: with the default
        // width 12 and runoff 3, the offset is 9 and the box is 18 m wide.
        box.size = {2 * style.barrierOffset(), kTriggerHeight, kTriggerDepth};
        // Puts the centre 2 m up, so the 5 m box spans from 0.5 m below the road to 4.5 m above it
        // and has no gap at the surface.
        box.center = {0, kTriggerHeight * 0.5f - 0.5f, 0};
    }
    SceneObject& gridObject = childOf(b, "StartGrid");
    for (size_t i = 0; i < grid.size(); ++i) {
        // In a grid entry x is the distance along the line and y the offset to the right, so a
        // negative y stands left of the centre.
        const TrackSample s = path.at(grid[i].x);
        SceneObject& o = b.scene().createObject("SpawnPoint" + std::to_string(i + 1), &gridObject);
        o.transform().setLocalPosition(s.position + s.right * grid[i].y + Vec3::up() * kSpawnLift);
        // Uses the full heading, slope included, so that the car starts pitched like the road,
        // unlike the upright trigger.
        o.transform().setLocalRotation(Quat::lookRotation(s.forward));
        o.addComponent<SpawnPoint>();
    }
}

/// Route markers "1".."N" under `name`, linked and turned by the authoring pass.
void plant(TrackBuilder& b, const char* name, const std::vector<RouteMarker>& markers) {
    SceneObject& routeObject = childOf(b, name);
    // Markers are named from 1 in driving order. All of them must exist before authorRoute runs,
    // as it is given only their parent object.
    for (size_t i = 0; i < markers.size(); ++i) {
        SceneObject& m = b.scene().createObject(std::to_string(i + 1), &routeObject);
        m.transform().setLocalPosition(markers[i].position);
        m.transform().setLocalRotation(Quat::lookRotation(markers[i].forward));
        m.addComponent<AINode>().nodeSettings = markers[i].settings;
    }
    AIPath::authorRoute(routeObject);
    routeObject.addComponent<AIPath>();
}

/// The route "AIPath", and the drivers' line "AILine" beside it when the level asks for one.
void plantRoutes(TrackBuilder& b, const TrackPath& path, float threshold, bool freeRide, const Layout& at) {
    RouteSettings rs;
    rs.lateralGrip = b.lateralGrip;
    rs.nextNodeThreshold = threshold;
    rs.halfWidth = b.width * 0.5f;
    rs.secondsPerMarker = b.markerSeconds;
    rs.maxSpacing = b.markerMaxSpacing;
    rs.noLimitAbove = b.noLimitAbove;
    if (b.aiMarkerSpacing > 0 && !freeRide) {
        // A copy, so the driving line keeps the level's threshold when `rs` is changed below. With
        // aiMarkerSpacing 15 and aiMarkerMaxSpacing 0, both limits become 15; with a maximum of
        // 60, spacing may range from 15 to 60.
        RouteSettings line = rs;
        line.minSpacing = b.aiMarkerSpacing;
        line.maxSpacing = std::max(b.aiMarkerSpacing, b.aiMarkerMaxSpacing);
        plant(b, AIPath::kDrivingLine, planRoute(path, line, at.routeFrom, at.routeTo));
        // Nobody drives by the route's own hints now; they stay planned for the usual threshold.
        rs.nextNodeThreshold = RouteSettings{}.nextNodeThreshold;
    }
    plant(b, AIPath::kRoute, planRoute(path, rs, at.routeFrom, at.routeTo));
}

}  // namespace

// Registers the authored fields under their text names. validate repeats many of these names by
// hand in its messages, so a renamed field has to be changed in both places. path_ and bounds_ are
// results of a build and are left out.
void TrackBuilder::describe(Fields<TrackBuilder>& f) {
    f.add("points", &TrackBuilder::points);
    f.add("radii", &TrackBuilder::radii);
    f.add("cornerRadius", &TrackBuilder::cornerRadius);
    f.add("closed", &TrackBuilder::closed);
    f.add("width", &TrackBuilder::width);
    f.add("runoff", &TrackBuilder::runoff);
    f.add("barrierHeight", &TrackBuilder::barrierHeight);
    f.add("kerbs", &TrackBuilder::kerbs);
    f.add("surface", &TrackBuilder::surface);
    f.add("ground", &TrackBuilder::ground);
    f.add("startDistance", &TrackBuilder::startDistance);
    f.add("lateralGrip", &TrackBuilder::lateralGrip);
    f.add("markerSeconds", &TrackBuilder::markerSeconds);
    f.add("markerMaxSpacing", &TrackBuilder::markerMaxSpacing);
    f.add("noLimitAbove", &TrackBuilder::noLimitAbove);
    f.add("aiMarkerSpacing", &TrackBuilder::aiMarkerSpacing);
    f.add("aiMarkerMaxSpacing", &TrackBuilder::aiMarkerMaxSpacing);
    f.add("trees", &TrackBuilder::trees);
    f.add("seed", &TrackBuilder::seed);
    f.add("gantry", &TrackBuilder::gantry);
    f.add("grandstand", &TrackBuilder::grandstand);
    f.add("timeOfDay", &TrackBuilder::timeOfDay);
    f.add("scenery", &TrackBuilder::scenery);
    f.add("lampSpacing", &TrackBuilder::lampSpacing);
    f.add("kerbColor", &TrackBuilder::kerbColor);
    f.add("barrierColor", &TrackBuilder::barrierColor);
    f.add("gantryColor", &TrackBuilder::gantryColor);
    f.add("standColor", &TrackBuilder::standColor);
    f.add("lotSize", &TrackBuilder::lotSize);
    f.add("lotCenter", &TrackBuilder::lotCenter);
    f.add("pickups", &TrackBuilder::pickups);
    f.add("pickupAmount", &TrackBuilder::pickupAmount);
}

bool TrackBuilder::validate() {
    // Checking continues after a problem, so one run reports them all. OnCreate builds nothing
    // unless this is still true at the end, and the later lookups by name depend on that.
    bool ok = true;
    auto problem = [&](const char* field, const std::string& text) {
        Log::error("Track", object().path() + " [TrackBuilder]." + field + ": " + text);
        ok = false;
    };
    auto inRange = [&](const char* field, float v, float lo, float hi) {
        // Both ends of the range are allowed, and NaN fails because the comparison is negated.
        if (!(v >= lo && v <= hi)) problem(field, num(v) + " is outside " + num(lo) + ".." + num(hi));
    };
    inRange("width", width, 6, 40);
    inRange("runoff", runoff, 0, 30);
    inRange("barrierHeight", barrierHeight, 0, 5);
    inRange("lateralGrip", lateralGrip, 0.3f, 2.0f);
    inRange("cornerRadius", cornerRadius, 5, 2000);
    inRange("markerSeconds", markerSeconds, 1.0f, 10.0f);
    inRange("markerMaxSpacing", markerMaxSpacing, 30, 400);
    // Zero switches the feature off, so it skips the range check; the same holds for
    // aiMarkerMaxSpacing and lampSpacing.
    if (aiMarkerSpacing != 0) inRange("aiMarkerSpacing", aiMarkerSpacing, 5, 100);
    // The lower limit follows the other field: with aiMarkerSpacing 15, a value of 10 is reported
    // as outside 15..400. With aiMarkerSpacing 0 the limit is 5.
    if (aiMarkerMaxSpacing != 0) inRange("aiMarkerMaxSpacing", aiMarkerMaxSpacing, std::max(aiMarkerSpacing, 5.0f), 400);
    inRange("noLimitAbove", noLimitAbove, 30, 250);
    inRange("trees", static_cast<float>(trees), 0, 5000);
    inRange("pickups", static_cast<float>(pickups), 0, 60);
    inRange("pickupAmount", static_cast<float>(pickupAmount), 1, 100);
    if (!findStyle(kSurfaces, surface)) problem("surface", "\"" + surface + "\" is not one of " + styleNames(kSurfaces));
    if (!findStyle(kGrounds, ground)) problem("ground", "\"" + ground + "\" is not one of " + styleNames(kGrounds));
    if (!timeOfDay.empty() && !findTimeOfDay(timeOfDay))
        problem("timeOfDay", "\"" + timeOfDay + "\" is not one of " + timeOfDayNames());
    if (!findScenery(scenery)) problem("scenery", "\"" + scenery + "\" is not one of " + styleNames(kScenerySets));
    if (lampSpacing != 0) inRange("lampSpacing", lampSpacing, 20, 200);
    const std::pair<const char*, const Color*> colours[] = {
        {"kerbColor", &kerbColor}, {"barrierColor", &barrierColor}, {"gantryColor", &gantryColor}, {"standColor", &standColor}};
    for (const auto& [field, c] : colours)
        if (!isColour(*c)) problem(field, "each channel must be 0..1");
    // The first comparison catches a lot with only one positive side. Two negative sides would
    // pass it, as neither is above 0, so the sign tests are needed as well.
    if ((lotSize.x > 0) != (lotSize.y > 0) || lotSize.x < 0 || lotSize.y < 0)
        problem("lotSize", "both sides must be above 0 (or both 0 for no lot)");
    // layOut looks for the lot's edge only on an open road, so a circuit with a lot would have no
    // roadStart worked out for it.
    if (lotSize.x > 0 && closed) problem("lotSize", "a lot needs an open road (closed: false) that leaves it");
    return ok;
}

void TrackBuilder::OnCreate() {
    if (!validate()) return;
    std::string why, note;
    // A failed build leaves path_ empty and gives its reason in `why`, which ends creation. A
    // `note` is only a warning, and the build goes on.
    path_ = TrackPath::build(points, radii, cornerRadius, closed, kSampleStep, &why, &note);
    if (!path_) {
        Log::error("Track", object().path() + " [TrackBuilder].points: " + why);
        return;
    }
    if (!note.empty()) Log::warning("Track", object().path() + " [TrackBuilder].radii: " + note);
    // A reference to the stored line, not a copy: after layOut shifts the origin, path() also
    // hands out distances measured from the start line.
    TrackPath& path = *path_;
    // The Level is optional. Without one the track is built as a race, with a marker threshold of
    // 12.
    const Level* level = getComponent<Level>();
    const bool freeRide = level && level->freeRide;
    const float threshold = level ? level->nextNodeThreshold : 12.0f;

    // Null here means the field was empty, since validate has already refused unknown names.
    const TimeOfDay* time = timeOfDay.empty() ? nullptr : findTimeOfDay(timeOfDay);
    TrackStyle style = styleOf(*this, time);
    // With the default width and runoff the offset is 9 m, so bends tighter than 11 m are
    // reported. This only warns, and the track is still built.
    if (path.minRadius() < style.barrierOffset() + 2.0f)
        Log::warning("Track", object().path() + " [TrackBuilder].points: the tightest bend (radius " + num(path.minRadius()) +
                                  " m) is too tight for the road and its barriers (" + num(style.barrierOffset()) +
                                  " m from the centre line)");
    const Layout at = layOut(*this, path, style, freeRide);
    style.finishAt = at.finish;
    // At a width of 12 this is 2.7 m, which puts the two cars 5.4 m apart.
    const float lane = width * 0.225f;  // m either side of the centre: two cars side by side
    const std::vector<Vec2> grid{{at.grid, -lane}, {at.grid, lane}};
    // The path is in local space, so the starting direction is turned by the object's transform
    // before it is passed on.
    if (time) applyTimeOfDay(scene(), *time, transform().transformDirection(path.at(at.grid).forward));

    buildWorld(*this, path, style, grid);
    placeLineAndGrid(*this, path, style, at.finish, grid, freeRide);
    plantRoutes(*this, path, threshold, freeRide, at);

    // Pick-ups from past the start to short of the line, clear of the grid (which stands just
    // behind the line on a race circuit) and the finish.
    PickupLayout pl;
    pl.count = pickups;
    pl.amount = pickupAmount;
    pl.from = at.routeFrom + 20.0f;
    // On a 1000 m race circuit the grid at 990 comes before the route's end at 995, so pick-ups
    // stop at 965. In a free ride or on an open road only the route's end counts, because the grid
    // stands near the beginning and would leave no stretch to fill.
    pl.to = std::min(at.routeTo, closed && !freeRide ? at.grid : at.routeTo) - 25.0f;
    pl.lane = lane;
    placePickups(object(), path, pl);

    // Starts from a point on the road, so the bounds do not take in the local origin when the
    // track lies away from it.
    bounds_ = {path.samples().front().position, path.samples().front().position};
    const float reach = style.barrierOffset();
    for (const TrackSample& s : path.samples()) {
        // Takes both barrier lines at each sample, so the road's full width is covered and not
        // just its centre.
        bounds_.encapsulate(s.position + s.right * reach);
        bounds_.encapsulate(s.position - s.right * reach);
    }
    if (style.hasLot()) {
        // Two opposite corners are enough for an axis-aligned box.
        bounds_.encapsulate(lotCenter + Vec3{lotSize.x * 0.5f, 0, lotSize.y * 0.5f});
        bounds_.encapsulate(lotCenter - Vec3{lotSize.x * 0.5f, 0, lotSize.y * 0.5f});
    }
}

}  // namespace cs

/*
 * Builds the visible parts of a shop item out of simple boxes, sheets and trails and hangs them on
 * the car's body. show() removes the old look, checks the name and the body, creates one root
 * object and hands it to the builder for that look. The builders take positions and sizes from
 * CarBody, so the same look fits cars of different shapes. Since the parts all hang below that
 * root, clear() can take a look off by destroying a single object.
 */
#include "level/CarItemLook.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/render/Material.h"
#include "core/render/MeshBuilder.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "vehicle/CarBody.h"

namespace cs {

namespace {

MeshPtr boxMesh(const Vec3& size) {
    MeshDesc d;
    d.primitive = "box";
    d.size = size;
    return buildMesh(d);
}

MaterialPtr glowMaterial(const Color& color, const char* texture) {
    MaterialPtr m = Material::create(ShaderKind::ParticleAdditive, "ItemGlow");
    m->setColor(color);
    m->setMainTexture(textures::named(texture));
    return m;
}

// The colour goes in twice, as the surface colour and as the emission colour, so a caller can
// change one and keep the other; the underglow blackens the surface this way.
MaterialPtr lampMaterial(const Color& color) {
    MaterialPtr m = Material::create(ShaderKind::Emissive, "ItemLamp");
    m->setColor(color);
    m->setColor("_EmissionColor", color);
    m->setFloat("_EmissionStrength", 2.5f);
    return m;
}

MaterialPtr solidMaterial(const Color& color, float gloss) {
    MaterialPtr m = Material::create(ShaderKind::Lit, "ItemPart");
    m->setColor(color);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// Creates one mesh object below the parent, placed in the parent's frame. The shadows flag covers
// both casting and receiving; the glowing parts pass false.
SceneObject& part(SceneObject& parent, const std::string& name, const Vec3& at, MeshPtr mesh, MaterialPtr material,
                  bool shadows = true) {
    SceneObject& o = parent.scene().createObject(name, &parent);
    o.transform().setLocalPosition(at);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(material)};
    r.castShadows = shadows;
    r.receiveShadows = shadows;
    return o;
}

}  // namespace

// The comparison is exact, so a name in different letter case is unknown.
bool CarItemLook::isKnownLook(const std::string& look) {
    return std::find_if(std::begin(kLooks), std::end(kLooks), [&](const char* l) { return look == l; }) != std::end(kLooks);
}

void CarItemLook::clear() {
    if (parts_) scene().destroy(*parts_);
    // The reference and the name are reset together, so lookObject() and shownLook() agree that
    // nothing is shown.
    parts_ = nullptr;
    shown_.clear();
}

void CarItemLook::show(const std::string& look, const Color& color) {
    // The old look goes before the new name is checked, so an unknown name or a car without a body
    // ends up with no item rather than the previous one.
    clear();
    if (look.empty()) return;
    if (!isKnownLook(look)) {
        Log::warning("Shop", object().path() + ": no car look called \"" + look + "\"");
        return;
    }
    CarBody* body = object().getComponentInChildren<CarBody>(true);
    if (!body) return;  // a car without a generated body has nothing to fit the parts to
    // Parented to the body's object, so the builders can use the body's measurements directly as
    // local positions.
    SceneObject& root = scene().createObject("ItemLook", &body->object());
    parts_ = &root;
    shown_ = look;
    // The last branch takes whatever is left: a name added to kLooks without a branch of its own
    // here would be built as beacons.
    if (look == "underglow") buildUnderglow(root, *body, color);
    else if (look == "wing") buildWing(root, *body, color);
    else if (look == "trail") buildTrail(root, *body, color);
    else buildBeacons(root, *body, color);
}

void CarItemLook::buildUnderglow(SceneObject& root, const CarBody& body, const Color& color) {
    // Light spilling onto the ground round the body, fading outwards: nested glowing sheets, each
    // wider and fainter than the one above it (the camera's bloom softens their steps).
    const float strengths[] = {0.9f, 0.5f, 0.26f, 0.12f};
    for (int i = 0; i < 4; ++i) {
        // The margin runs from 0.1 to 0.55 m, so the sheets are 0.2 to 1.1 m wider than the body.
        // Their heights step down from 0.024 to 0.015 m, which keeps them from lying in the same
        // plane.
        const float margin = 0.1f + 0.15f * static_cast<float>(i);
        MeshDesc plane;
        plane.primitive = "plane";
        plane.size = {body.width + 2 * margin, 1, body.length + 1.4f * margin};
        MaterialPtr m = lampMaterial(color);
        m->setColor(Color::black());  // only the glow, not a painted floor under the sun
        m->setFloat("_EmissionStrength", strengths[i]);
        part(root, "Glow" + std::to_string(i + 1), {0, 0.024f - 0.003f * static_cast<float>(i), 0}, buildMesh(plane), std::move(m), false);
    }
    // The tubes hang at 60% of the ground clearance but never below 4 cm: a clearance of 0.15 m
    // puts them at 0.09 m.
    const float sill = std::max(0.04f, body.groundClearance * 0.6f);
    for (int side : {-1, 1}) {
        const float x = side * (body.halfWidthAt(0) - 0.06f);
        part(root, side < 0 ? "TubeL" : "TubeR", {x, sill, 0}, boxMesh({0.04f, 0.03f, body.wheelbase * 0.7f}),
             lampMaterial(color), false);
    }
}

void CarItemLook::buildWing(SceneObject& root, const CarBody& body, const Color& color) {
    // Stands on the boot lid just ahead of the tail, wide as the deck.
    const float z = -body.length * 0.5f + std::min(0.45f, body.length * 0.1f);
    // The deck height is read at the wing's own position: on a 4.4 m car z is -2.2 + 0.44 = -1.76.
    // The struts then reach from there to the middle of the plate.
    const float deck = body.deckHeight(z);
    const float lift = 0.26f;
    const float span = 2 * body.halfWidthAt(z) * 0.94f;
    const MaterialPtr paint = solidMaterial(color, 0.7f);
    const MaterialPtr dark = solidMaterial({0.04f, 0.04f, 0.045f, 1}, 0.3f);
    SceneObject& plate = part(root, "Plate", {0, deck + lift, z - 0.05f}, boxMesh({span, 0.045f, 0.36f}), paint);
    plate.transform().setLocalEulerAngles({-8, 0, 0});  // leading edge up: it presses the tail down
    for (int side : {-1, 1}) {
        part(root, side < 0 ? "StrutL" : "StrutR", {side * span * 0.3f, deck + lift * 0.5f, z}, boxMesh({0.05f, lift, 0.14f}), dark);
        // The end plate is 0.025 m thick, so an offset of 0.012 m from the tip sets its inner face
        // against the wing's end.
        part(root, side < 0 ? "EndPlateL" : "EndPlateR", {side * (span * 0.5f + 0.012f), deck + lift + 0.02f, z - 0.05f},
             boxMesh({0.025f, 0.16f, 0.42f}), paint);
    }
}

void CarItemLook::buildTrail(SceneObject& root, const CarBody& body, const Color& color) {
    // Ribbons of light from both tail lights, fading out over the last 0.7 s of driving.
    const float z = -body.length * 0.5f + 0.05f;
    // Sits 0.2 m below the tail's top edge, but no lower than 0.35 m: a tail height of 0.9 m gives
    // 0.7 m.
    const float y = std::max(0.35f, body.tailHeight - 0.2f);
    const float x = body.halfWidthAt(z) * 0.72f;
    for (int side : {-1, 1}) {
        SceneObject& o = scene().createObject(side < 0 ? "TrailL" : "TrailR", &root);
        o.transform().setLocalPosition({side * x, y, z});
        TrailRenderer& t = o.addComponent<TrailRenderer>();
        t.time = 0.7f;
        t.startWidth = 0.12f;
        t.endWidth = 0.02f;
        t.startColor = color;
        // The far end keeps the colour and loses only its alpha, so the ribbon fades without
        // shifting in hue.
        t.endColor = {color.r, color.g, color.b, 0};
        t.minVertexDistance = 0.25f;
        t.faceCamera = true;
        // The material stays white because the ribbon's start and end colours already carry the
        // item's colour.
        t.material = glowMaterial(Color::white(), "white");
        part(o, "Lamp", {0, 0, -0.01f}, boxMesh({0.16f, 0.06f, 0.02f}), lampMaterial(color), false);
    }
}

void CarItemLook::buildBeacons(SceneObject& root, const CarBody& body, const Color& color) {
    // A light bar across the middle of the roof: a dark housing with four lamps.
    const CarBody::CabinStations cabin = body.cabinStations();
    const float z = (cabin.roofRear + cabin.roofFront) * 0.5f;
    const float roof = body.roofAt(z);
    // At most 1.2 m wide, and on a narrow roof 90% of the roof's width at that point.
    const float span = std::min(1.2f, 2 * body.halfWidthAt(z) * body.roofWidth * 0.9f);
    part(root, "Bar", {0, roof + 0.04f, z}, boxMesh({span, 0.08f, 0.22f}), solidMaterial({0.05f, 0.05f, 0.06f, 1}, 0.4f));
    for (int i = 0; i < 4; ++i) {
        // Centres the four lamps on the bar: with a span of 1.2 m they sit at -0.432, -0.144,
        // 0.144 and 0.432, each 0.24 m wide with gaps of 0.048 m.
        const float x = (static_cast<float>(i) - 1.5f) * span * 0.24f;
        part(root, "Lamp" + std::to_string(i + 1), {x, roof + 0.1f, z}, boxMesh({span * 0.2f, 0.06f, 0.18f}), lampMaterial(color), false);
    }
}

}  // namespace cs

/*
 * Builds a car's visible body and its collision shapes from a set of dimensions. The profile is a
 * group of functions of z, with the nose at +length/2 and the tail at -length/2: cabinStations
 * fixes where the glass and roof begin and end, and the deck, roof and width functions build on
 * it. OnCreate then makes the materials, dresses the body, wheels and calipers, and places
 * colliders, lights and exhausts from the same dimensions, so the drawn and the physical car stay
 * aligned.
 */
#include "vehicle/CarBody.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/WheelCollider.h"
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

constexpr float kArchGap = 0.045f;  // m between a tyre and its arch

float sq(float v) { return v * v; }

MaterialPtr makeMaterial(ShaderKind shader, const char* name) { return Material::create(shader, name); }

// Puts `mesh` and `materials` on the object's renderer (one is added when it has none).
void dress(SceneObject& object, MeshPtr mesh, std::vector<MaterialPtr> materials) {
    // An existing renderer is reused, and its mesh and whole material list are replaced.
    MeshRenderer* r = object.getComponent<MeshRenderer>();
    if (!r) r = &object.addComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->setSharedMaterials(std::move(materials));
}

}  // namespace

void CarBody::describe(Fields<CarBody>& f) {
    f.add("length", &CarBody::length);
    f.add("width", &CarBody::width);
    f.add("roofHeight", &CarBody::roofHeight);
    f.add("groundClearance", &CarBody::groundClearance);
    f.add("beltHeight", &CarBody::beltHeight);
    f.add("beltRise", &CarBody::beltRise);
    f.add("noseHeight", &CarBody::noseHeight);
    f.add("tailHeight", &CarBody::tailHeight);
    f.add("hoodLength", &CarBody::hoodLength);
    f.add("windscreenRake", &CarBody::windscreenRake);
    f.add("roofLength", &CarBody::roofLength);
    f.add("rearGlassRake", &CarBody::rearGlassRake);
    f.add("roofWidth", &CarBody::roofWidth);
    f.add("cornerRadius", &CarBody::cornerRadius);
    f.add("endRounding", &CarBody::endRounding);
    f.add("noseTaper", &CarBody::noseTaper);
    f.add("tailTaper", &CarBody::tailTaper);
    f.add("fenderFlare", &CarBody::fenderFlare);
    f.add("cPillar", &CarBody::cPillar);
    f.add("bPillar", &CarBody::bPillar);
    f.add("spoiler", &CarBody::spoiler);
    f.add("hoodScoop", &CarBody::hoodScoop);
    f.add("bedLength", &CarBody::bedLength);
    f.add("exhausts", &CarBody::exhausts);
    f.add("interiorShell", &CarBody::interiorShell);
    f.add("wheelbase", &CarBody::wheelbase);
    f.add("axleOffset", &CarBody::axleOffset);
    f.add("trackFront", &CarBody::trackFront);
    f.add("trackRear", &CarBody::trackRear);
    f.add("wheelRadius", &CarBody::wheelRadius);
    f.add("wheelWidth", &CarBody::wheelWidth);
    f.add("rimSize", &CarBody::rimSize);
    f.add("spokes", &CarBody::spokes);
    f.add("paint", &CarBody::paint);
    f.add("paint2", &CarBody::paint2);
    f.add("gloss", &CarBody::gloss);
    f.add("glass", &CarBody::glass);
    f.add("rims", &CarBody::rims);
    f.add("calipers", &CarBody::calipers);
    f.add("trim", &CarBody::trim);
    f.add("rimBlur", &CarBody::rimBlur);
    f.add("wheels", &CarBody::wheels);
    f.add("caliperObjects", &CarBody::caliperObjects);
    f.add("wheelColliders", &CarBody::wheelColliders);
    f.add("hull", &CarBody::hull);
    f.add("cabinHull", &CarBody::cabinHull);
    f.add("headLightObjects", &CarBody::headLightObjects);
    f.add("tailLightObjects", &CarBody::tailLightObjects);
    f.add("exhaustObjects", &CarBody::exhaustObjects);
}

// ---------------------------------------------------------------------------------------------
// The body's shape as functions of z

Vec3 CarBody::wheelCenter(int slot) const {
    // The result is in the body's local space, with y equal to the wheel radius so that the tyre's
    // lowest point lies at y = 0. With wheelbase 2.6 and axleOffset 0.1, the front axle is at z =
    // 1.4 and the rear one at z = -1.2.
    const bool front = slot == FrontLeft || slot == FrontRight;
    const bool left = slot == FrontLeft || slot == RearLeft;
    const float track = front ? trackFront : trackRear;
    const float z = axleOffset + (front ? 0.5f : -0.5f) * wheelbase;
    return {(left ? -0.5f : 0.5f) * track, wheelRadius, z};
}

// Works from nose to tail, each station measured back from the one before. With length 4.4,
// hoodLength 1.2, windscreenRake 0.7, roofLength 1.2 and rearGlassRake 0.8, the stations are 1.0,
// 0.3, -0.9 and -1.7.
CarBody::CabinStations CarBody::cabinStations() const {
    const float front = 0.5f * length, rear = -0.5f * length;
    CabinStations s{};
    // The bonnet leaves at least 0.6 m of car behind it. Length must be 0.8 m or more, since
    // std::clamp needs its lower bound not to exceed its upper one.
    s.screenFoot = front - std::clamp(hoodLength, 0.2f, length - 0.6f);
    s.roofFront = s.screenFoot - std::max(windscreenRake, 0.02f);
    s.roofRear = s.roofFront - std::max(roofLength, 0.1f);
    // The rear glass must end at least 0.15 m ahead of the tail. If that limit moves its foot
    // forward, the next two lines push the roof ends forward too, keeping glassFoot < roofRear <
    // roofFront < screenFoot. roofAt divides by the gaps between these stations, so none may
    // become zero.
    s.glassFoot = std::max(s.roofRear - std::max(rearGlassRake, 0.02f), rear + 0.15f);
    s.roofRear = std::max(s.roofRear, s.glassFoot + 0.02f);
    s.roofFront = std::max(s.roofFront, s.roofRear + 0.1f);
    return s;
}

float CarBody::deckHeight(float z) const {
    const float front = 0.5f * length, rear = -0.5f * length;
    const CabinStations s = cabinStations();
    // The beltline climbs evenly from beltHeight at the windscreen foot to beltHeight + beltRise
    // at the rear glass foot, and stays at those values beyond them.
    auto belt = [&](float at) {
        const float t = std::clamp((s.screenFoot - at) / std::max(s.screenFoot - s.glassFoot, 0.01f), 0.0f, 1.0f);
        return beltHeight + beltRise * t;
    };
    if (z >= s.screenFoot) {
        // The bonnet falls away faster towards the nose.
        const float t = std::clamp((z - s.screenFoot) / std::max(front - s.screenFoot, 0.01f), 0.0f, 1.0f);
        // At the windscreen foot t is 0 and the height equals the belt, so the two curves join
        // without a step; at the nose t is 1 and it equals noseHeight. With a nose of 0.6 and a
        // belt of 0.9, the halfway point is 0.6 + 0.3 × 0.75 = 0.825.
        return noseHeight + (belt(s.screenFoot) - noseHeight) * (1.0f - t * t);
    }
    if (z >= s.glassFoot) return belt(z);
    // The boot uses the bonnet's curve mirrored, dropping from the belt to tailHeight at the tail.
    const float t = std::clamp((s.glassFoot - z) / std::max(s.glassFoot - rear, 0.01f), 0.0f, 1.0f);
    return tailHeight + (belt(s.glassFoot) - tailHeight) * (1.0f - t * t);
}

// Outside the cabin the clamped rise is 0 and the result is the deck height, so this can be asked
// for any z along the car.
float CarBody::roofAt(float z) const {
    const CabinStations s = cabinStations();
    const float belt = deckHeight(z);
    // Glass curves outwards: steep at the foot, easing into the roof.
    auto rise = [](float t) { return 1.0f - std::pow(1.0f - std::clamp(t, 0.0f, 1.0f), 1.7f); };
    // Halfway up the glass the rise is 1 - 0.5^1.7, about 0.69, so the surface already has over
    // two thirds of its height there.
    if (z >= s.roofFront) return belt + (roofHeight - belt) * rise((s.screenFoot - z) / (s.screenFoot - s.roofFront));
    // The roof is crowned by 1.5 cm at its middle and by nothing at its ends, where it meets the
    // glass.
    if (z >= s.roofRear) return roofHeight + 0.015f * std::sin(kPi * (z - s.roofRear) / (s.roofFront - s.roofRear));
    return belt + (roofHeight - belt) * rise((z - s.glassFoot) / (s.roofRear - s.glassFoot));
}

float CarBody::halfWidthAt(float z) const {
    const float front = 0.5f * length, rear = -0.5f * length;
    const CabinStations s = cabinStations();
    float hw = 0.5f * width;
    const float tf = std::clamp((z - s.screenFoot) / std::max(front - s.screenFoot, 0.01f), 0.0f, 1.0f);
    const float tr = std::clamp((s.glassFoot - z) / std::max(s.glassFoot - rear, 0.01f), 0.0f, 1.0f);
    // noseTaper is the share of the half width lost at the very nose: 0.1 on a 1.8 m wide car
    // takes 0.9 down to 0.81. Squaring keeps the sides nearly straight near the cabin.
    hw *= 1.0f - noseTaper * tf * tf;
    hw *= 1.0f - tailTaper * tr * tr;
    const float archReach = 1.6f * (wheelRadius + kArchGap);
    for (float axle : {wheelCenter(FrontLeft).z, wheelCenter(RearLeft).z}) {
        const float d = std::fabs(z - axle) / archReach;
        // A raised cosine adds the full fenderFlare to each side at the axle and fades smoothly to
        // nothing at archReach. It is added after the tapers, so they do not shrink it.
        if (d < 1.0f) hw += fenderFlare * 0.5f * (1.0f + std::cos(kPi * d));
    }
    return hw;
}

float CarBody::underside(float z) const {
    const float front = 0.5f * length, rear = -0.5f * length;
    const float archR = wheelRadius + kArchGap;
    const float fz = wheelCenter(FrontLeft).z, rz = wheelCenter(RearLeft).z;
    float y = groundClearance;
    // Overhangs lift a little towards the ends (approach and departure angles).
    if (z > fz + archR) y += 0.07f * (z - fz - archR) / std::max(front - fz - archR, 0.01f);
    if (z < rz - archR) y += 0.05f * (rz - archR - z) / std::max(rz - archR - rear, 0.01f);
    for (float axle : {fz, rz}) {
        const float dz = z - axle;
        // Cuts a round arch about the wheel centre. With wheelRadius 0.33 the arch radius is 0.375
        // and its top is at 0.705. The range test keeps the square root's argument positive, and
        // the maximum keeps the floor where the circle would dip below it.
        if (std::fabs(dz) < archR) y = std::max(y, wheelRadius + std::sqrt(sq(archR) - sq(dz)));
    }
    return y;
}

// ---------------------------------------------------------------------------------------------
// Creation

void CarBody::OnCreate() {
    const std::string where = object().path() + " [CarBody].";
    // An empty list is accepted silently. A wrong count is only logged: the loops below still
    // handle up to four entries.
    if (wheels.size() != 4 && !wheels.empty())
        Log::error("vehicle", where + "wheels: expected 4 wheel objects (FL, FR, RL, RR), got " + std::to_string(wheels.size()));
    if (wheelColliders.size() != 4 && !wheelColliders.empty())
        Log::error("vehicle", where + "wheelColliders: expected 4 (FL, FR, RL, RR), got " + std::to_string(wheelColliders.size()));

    // Factory materials. The car record reads the paint back from them and paints over them with
    // property blocks, so they stay as authored here.
    MaterialPtr body = makeMaterial(ShaderKind::CarPaint, "body");
    body->setColor("_Color", paint);
    // A negative red, green or blue in paint2 means no second colour was chosen; the outer colour
    // is then the main paint at 45% brightness.
    const bool paint2Given = paint2.r >= 0 && paint2.g >= 0 && paint2.b >= 0;
    body->setColor("_ColOut", paint2Given ? paint2 : Color{paint.r * 0.45f, paint.g * 0.45f, paint.b * 0.45f, 1});
    body->setColor("_ColIn", {0.8f, 0.8f, 0.8f, 1});
    body->setFloat("_GlossOut", gloss);
    body->setFloat("_GlossIn", gloss);
    body->setFloat("_Highlight", 0.4f);
    MaterialPtr windows = makeMaterial(ShaderKind::Glass, "windows");
    windows->setColor("_Color", glass);
    MaterialPtr trimMaterial = makeMaterial(ShaderKind::Lit, "trim");
    trimMaterial->setColor("_Color", trim);
    trimMaterial->setFloat("_Glossiness", 0.35f);
    MaterialPtr brakeLights = makeMaterial(ShaderKind::Emissive, "brake lights");
    brakeLights->setColor("_Color", {0.72f, 0.03f, 0.02f, 1});
    // Black emission means the brake lights start unlit.
    brakeLights->setColor("_EmissionColor", Color::black());
    brakeLights->setFloat("_EmissionStrength", 3.0f);
    MaterialPtr headLights = makeMaterial(ShaderKind::Emissive, "head lights");
    headLights->setColor("_Color", {0.85f, 0.86f, 0.88f, 1});
    headLights->setColor("_EmissionColor", {0.55f, 0.56f, 0.52f, 1});
    headLights->setFloat("_EmissionStrength", 1.0f);
    dress(object(), bodyMesh(), {body, windows, trimMaterial, brakeLights, headLights});

    MaterialPtr tyre = makeMaterial(ShaderKind::Lit, "tyres");
    tyre->setColor("_Color", {0.035f, 0.035f, 0.038f, 1});
    tyre->setFloat("_Glossiness", 0.12f);
    MaterialPtr rim = makeMaterial(ShaderKind::Lit, "rims");
    rim->setColor("_Color", rims);
    rim->setFloat("_Glossiness", 0.8f);
    MaterialPtr disc = makeMaterial(ShaderKind::Lit, "brake discs");
    disc->setColor("_Color", {0.36f, 0.35f, 0.34f, 1});
    disc->setFloat("_Glossiness", 0.5f);
    MaterialPtr caliper = makeMaterial(ShaderKind::Lit, "calipers");
    caliper->setColor("_Color", calipers);
    caliper->setFloat("_Glossiness", 0.55f);
    // An assigned blur material is kept. Whichever is used, the same instance goes to all four
    // wheels, as do the tyre, rim and disc materials, so editing one changes every wheel.
    if (!rimBlur) {
        rimBlur = makeMaterial(ShaderKind::Transparent, "rim blur");
        rimBlur->setMainTexture(textures::named("spinBlurNone"));
    }

    Transform& frame = transform();
    for (size_t i = 0; i < wheels.size() && i < 4; ++i) {
        const bool left = i == FrontLeft || i == RearLeft;
        // Converted to world space, so a wheel object may hang anywhere in the hierarchy.
        const Vec3 center = frame.transformPoint(wheelCenter(static_cast<int>(i)));
        if (SceneObject* w = wheels[i].get()) {
            w->transform().setPositionAndRotation(center, frame.rotation());
            dress(*w, wheelMesh(left), {tyre, rim, disc, rimBlur});
        }
        // Calipers share the wheel's centre and are handled inside the wheel loop, so one is
        // placed only for an index that wheels also has.
        if (i < caliperObjects.size())
            if (SceneObject* c = caliperObjects[i].get()) {
                c->transform().setPositionAndRotation(center, frame.rotation());
                dress(*c, caliperMesh(left), {caliper});
            }
    }

    // Each wheel collider's object marks the top of its travel: put it where the suspension at
    // its rest position (a share of the travel) holds the wheel at the drawn centre.
    for (size_t i = 0; i < wheelColliders.size() && i < 4; ++i) {
        WheelCollider* wc = wheelColliders[i].get();
        if (!wc) continue;
        wc->radius = wheelRadius;
        // The distance from the top of the travel down to the rest position. With targetPosition
        // 0.5 and suspensionDistance 0.2 the object goes 0.1 m above the drawn wheel centre.
        const float droop = (1.0f - std::clamp(wc->suspensionSpring.targetPosition, 0.0f, 1.0f)) * wc->suspensionDistance;
        const Vec3 top = frame.transformPoint(wheelCenter(static_cast<int>(i)) + Vec3{0, droop, 0});
        Transform& t = wc->transform();
        // The collider's centre may be offset from its object. Subtracting that offset in world
        // space puts the centre, not the object's origin, at the top of the travel.
        t.setPosition(top - (t.transformPoint(wc->center) - t.position()));
    }

    if (!headLightObjects.empty() || !tailLightObjects.empty() || !exhaustObjects.empty()) {
        const Mounts m = mounts();
        // Half a turn about the vertical axis, so tail lights and exhausts face behind the car.
        const Quat backwards = frame.rotation() * Quat::euler({0, 180, 0});
        auto put = [&](const std::vector<Ref<SceneObject>>& objects, size_t i, const Vec3& at, const Quat& facing) {
            // Short lists and empty references are skipped, so a car may supply fewer objects than
            // the body has mounts.
            if (i < objects.size())
                if (SceneObject* o = objects[i].get()) o->transform().setPositionAndRotation(frame.transformPoint(at), facing);
        };
        for (size_t i = 0; i < 2; ++i) {
            put(headLightObjects, i, m.headLights[i], frame.rotation());
            put(tailLightObjects, i, m.tailLights[i], backwards);
        }
        for (size_t i = 0; i < m.exhausts.size(); ++i) put(exhaustObjects, i, m.exhausts[i], backwards);
        // Objects for pipes this body does not have stay dark.
        for (size_t i = m.exhausts.size(); i < exhaustObjects.size(); ++i)
            if (SceneObject* o = exhaustObjects[i].get()) o->setActive(false);
    }

    const CabinStations s = cabinStations();
    auto fit = [&](BoxCollider* box, const Vec3& localCenter, const Vec3& size) {
        if (!box) return;
        // The box may sit on another object, so its centre goes through world space into that
        // object's own space. The size is stored unconverted and therefore counts in that object's
        // units and along its axes.
        box->center = box->transform().inverseTransformPoint(frame.transformPoint(localCenter));
        box->size = size;
    };
    // The lower box ends at the belt's mid height. With beltHeight 0.9, beltRise 0.1 and
    // groundClearance 0.15 it spans 0.20 to 0.95, so it is 0.75 high and centred at 0.575.
    const float lowTop = beltHeight + 0.5f * beltRise;
    const float lowBottom = groundClearance + 0.05f;
    fit(hull.get(), {0, 0.5f * (lowTop + lowBottom), 0}, {width * 0.98f, lowTop - lowBottom, length * 0.97f});
    // The cabin box runs from the middle of the windscreen to the middle of the rear glass, a
    // compromise between the roof's length and the glass feet. With stations 1.0, 0.3, -0.9 and
    // -1.7 that is 0.65 to -1.3: 1.95 long, centred at -0.325. The minimum sizes keep the box from
    // collapsing or turning negative on a very low or short cabin.
    const float cabinLength = 0.5f * (s.screenFoot + s.roofFront) - 0.5f * (s.glassFoot + s.roofRear);
    fit(cabinHull.get(), {0, 0.5f * (lowTop + roofHeight), 0.25f * (s.screenFoot + s.roofFront + s.glassFoot + s.roofRear)},
        {width * roofWidth, std::max(roofHeight - lowTop, 0.05f), std::max(cabinLength, 0.2f)});
}

}  // namespace cs

// The cockpit's instruments and mirrors: a rev counter and a speed dial on the binnacle, whose
// needles follow the car, a gear digit between them, and the frames of the rear-view and door
// mirrors. The dials' marks, needles and digit are lit from behind (they glow at night as a real
// cluster does); the mirrors show grey glass, not a reflection.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/foundation/Mathf.h"
#include "core/render/Material.h"
#include "core/render/MeshBuilder.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "vehicle/CarBody.h"
#include "vehicle/CarCockpit.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

constexpr float kDialRadius = 0.046f;  // m
constexpr float kDialGap = 0.1f;       // m between the dials' centres
constexpr float kSweep = 270.0f;       // degrees from the first mark to the last
constexpr int kMarks = 9;
constexpr int kRedMarks = 2;           // the rev counter's last marks
constexpr float kSegment = 0.012f;     // m: the gear digit's segment length
const Color kMarkGlow{0.95f, 0.93f, 0.85f, 1};
const Color kRedGlow{1.0f, 0.18f, 0.1f, 1};
const Color kNeedleGlow{1.0f, 0.45f, 0.05f, 1};
const Color kDigitGlow{0.3f, 1.0f, 0.45f, 1};

MaterialPtr lit(const char* name, const Color& c, float gloss, const Color& glow = {0, 0, 0, 1}) {
    MaterialPtr m = Material::create(ShaderKind::Lit, name);
    m->setColor("_Color", c);
    m->setFloat("_Glossiness", gloss);
    if (glow.r > 0 || glow.g > 0 || glow.b > 0) m->setColor("_EmissionColor", glow);
    return m;
}

void place(MeshBuilder& mb, const Vec3& at, const Quat& rot, const Vec3& size, float radius = 0) {
    mb.setTransform(Mat4::trs(at, rot, {1, 1, 1}));
    if (radius > 0) mb.roundedBox(size, std::min({radius, size.x * 0.49f, size.y * 0.49f, size.z * 0.49f}), 2);
    else mb.box(size);
}

/// A dial in its own frame (face in the xy plane, the driver towards -z): 0 face, 1 bezel, 2 marks, 3 red marks.
MeshPtr dialMesh(bool redZone) {
    MeshBuilder mb;
    mb.subMesh(0);
    mb.setTransform(Mat4::trs({0, 0, 0.004f}, Quat::euler(90, 0, 0), {1, 1, 1}));
    mb.cylinder(kDialRadius, 0.008f, 28);
    mb.subMesh(1);
    constexpr int kRing = 28;
    for (int i = 0; i < kRing; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kRing;
        place(mb, {kDialRadius * std::sin(a), kDialRadius * std::cos(a), -0.002f}, Quat::euler(0, 0, -a * kRad2Deg),
              {2 * kPi * kDialRadius / kRing + 0.001f, 0.005f, 0.008f});
    }
    for (int i = 0; i < kMarks; ++i) {
        const bool red = redZone && i >= kMarks - kRedMarks;
        mb.subMesh(red ? 3 : 2);
        const float deg = -kSweep / 2 + kSweep * static_cast<float>(i) / (kMarks - 1);
        const float a = deg * kDeg2Rad;
        const float len = i % 2 == 0 ? 0.011f : 0.007f;
        const float r = kDialRadius - 0.004f - len / 2;
        place(mb, {r * std::sin(a), r * std::cos(a), -0.001f}, Quat::euler(0, 0, -deg), {0.0028f, len, 0.001f});
    }
    return mb.build("dial");
}

/// A needle pointing up its local y from the dial's centre, with its hub.
MeshPtr needleMesh() {
    MeshBuilder mb;
    place(mb, {0, kDialRadius * 0.36f, -0.003f}, Quat::identity(), {0.0024f, kDialRadius * 0.9f, 0.0015f});
    mb.setTransform(Mat4::trs({0, 0, -0.003f}, Quat::euler(90, 0, 0), {1, 1, 1}));
    mb.cylinder(0.006f, 0.003f, 12);
    return mb.build("needle");
}

// The seven segments of a digit: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
struct SegmentPlace {
    Vec3 at;
    bool upright;
};
constexpr SegmentPlace kSegments[7] = {{{0, 2, 0}, false}, {{1, 1, 0}, true},  {{1, -1, 0}, true}, {{0, -2, 0}, false},
                                       {{-1, -1, 0}, true}, {{-1, 1, 0}, true}, {{0, 0, 0}, false}};
// Which segments light for 1..6, N (index 0) and R (index 7).
constexpr const char* kDigits[8] = {"ceg", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "eg"};

}  // namespace

void CarCockpit::buildInstruments(const Vec3& eye) {
    SceneObject* in = interior.get();
    if (!in || !body) return;
    car_ = Ref<DriftController>(object().getComponentInParent<DriftController>());
    const CarBody& b = *body;
    const CarBody::CabinStations st = b.cabinStations();
    const float dashRear = std::min(eye.z + 0.62f, st.screenFoot - 0.15f);
    const float dashTop = b.deckHeight(dashRear) + 0.09f;

    // The cluster stands on the binnacle's face, turned to the driver's eyes.
    const Vec3 centre{eye.x, dashTop + 0.035f, dashRear - 0.035f};
    const Vec3 toEye = (eye - centre).normalized();
    const Quat facing = Quat::lookRotation(toEye * -1.0f, Vec3::up());
    SceneObject& cluster = scene().createObject("Instruments", in);
    cluster.transform().setLocalPosition(centre);
    cluster.transform().setLocalRotation(facing);

    const MaterialPtr face = lit("dial face", {0.03f, 0.03f, 0.035f, 1}, 0.6f);
    const MaterialPtr bezel = lit("dial bezel", {0.55f, 0.56f, 0.58f, 1}, 0.9f);
    const MaterialPtr marks = lit("dial marks", kMarkGlow, 0.2f, kMarkGlow);
    const MaterialPtr red = lit("dial red zone", kRedGlow, 0.2f, kRedGlow);
    const MaterialPtr needle = lit("needle", kNeedleGlow, 0.3f, kNeedleGlow);
    const MaterialPtr digit = lit("gear digit", kDigitGlow, 0.2f, kDigitGlow);
    const MeshPtr revDial = drawn_ ? dialMesh(true) : nullptr, speedDial = drawn_ ? dialMesh(false) : nullptr;
    const MeshPtr needleShape = drawn_ ? needleMesh() : nullptr;

    const char* names[2] = {"RevCounter", "SpeedDial"};
    for (int i = 0; i < 2; ++i) {
        SceneObject& dial = scene().createObject(names[i], &cluster);
        dial.transform().setLocalPosition({(i == 0 ? -0.5f : 0.5f) * kDialGap * 1.2f, 0, 0});
        MeshRenderer& r = dial.addComponent<MeshRenderer>();
        r.mesh = i == 0 ? revDial : speedDial;
        r.setSharedMaterials({face, bezel, marks, red});
        r.castShadows = false;
        SceneObject& n = scene().createObject("Needle", &dial);
        MeshRenderer& nr = n.addComponent<MeshRenderer>();
        nr.mesh = needleShape;
        nr.setSharedMaterials({needle});
        nr.castShadows = false;
        needles_[i] = &n;
    }

    // The gear, between the dials.
    MeshPtr segment;
    if (drawn_) {
        MeshBuilder mb;
        mb.box({kSegment, 0.0022f, 0.001f});
        segment = mb.build("segment");
    }
    SceneObject& gear = scene().createObject("Gear", &cluster);
    gear.transform().setLocalPosition({0, 0.004f, -0.002f});
    for (int s = 0; s < 7; ++s) {
        SceneObject& seg = scene().createObject(std::string(1, static_cast<char>('a' + s)), &gear);
        const SegmentPlace& p = kSegments[s];
        seg.transform().setLocalPosition(p.at * (kSegment * 0.5f));
        if (p.upright) seg.transform().setLocalRotation(Quat::euler(0, 0, 90));
        MeshRenderer& r = seg.addComponent<MeshRenderer>();
        r.mesh = segment;
        r.setSharedMaterials({digit});
        r.castShadows = false;
        segments_[s] = &seg;
    }
    buildMirrors(eye);
    updateInstruments();
}

void CarCockpit::buildMirrors(const Vec3& eye) {
    SceneObject* in = interior.get();
    const CarBody& b = *body;
    const CarBody::CabinStations st = b.cabinStations();
    MeshPtr mesh;
    if (drawn_) {
        MeshBuilder mb;
        mb.subMesh(0);  // housings and the rear-view mirror's stem
        const Vec3 rear{0, std::min(b.roofHeight - 0.1f, eye.y + 0.12f), st.roofFront - 0.12f};
        place(mb, rear, Quat::identity(), {0.24f, 0.065f, 0.03f}, 0.015f);
        place(mb, rear + Vec3{0, 0.05f, 0.02f}, Quat::identity(), {0.02f, 0.05f, 0.015f});
        for (float side : {-1.0f, 1.0f}) {
            const float z = st.screenFoot - 0.08f;
            const Vec3 door{side * (b.halfWidthAt(z) + 0.07f), b.deckHeight(z) + 0.1f, z};
            place(mb, door, Quat::euler(0, side * 12.0f, 0), {0.15f, 0.095f, 0.06f}, 0.025f);
            place(mb, door + Vec3{-side * 0.06f, -0.03f, 0}, Quat::identity(), {0.06f, 0.025f, 0.03f});
        }
        mb.subMesh(1);  // the glass, facing the driver
        place(mb, rear + Vec3{0, 0, -0.016f}, Quat::identity(), {0.215f, 0.045f, 0.002f}, 0.001f);
        for (float side : {-1.0f, 1.0f}) {
            const float z = st.screenFoot - 0.08f;
            const Vec3 door{side * (b.halfWidthAt(z) + 0.07f), b.deckHeight(z) + 0.1f, z};
            place(mb, door + Quat::euler(0, side * 12.0f, 0) * Vec3{0, 0, -0.031f}, Quat::euler(0, side * 12.0f, 0),
                  {0.13f, 0.075f, 0.002f}, 0.001f);
        }
        mesh = mb.build("mirrors");
    }
    SceneObject& mirrors = scene().createObject("Mirrors", in);
    MeshRenderer& r = mirrors.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.setSharedMaterials({lit("mirror housing", {0.05f, 0.05f, 0.055f, 1}, 0.4f), lit("mirror glass", {0.55f, 0.62f, 0.68f, 1}, 0.98f)});
    r.castShadows = false;
}

void CarCockpit::updateInstruments() {
    const DriftController* c = car_.get();
    const float revs = c ? std::clamp(c->Revs(), 0.0f, 1.0f) : 0.0f;
    const float top = c ? std::max(c->MaxSpeed(), 1.0f) : 1.0f;
    const float speed = c ? std::clamp(c->CurrentSpeed() / (top * 1.1f), 0.0f, 1.0f) : 0.0f;
    const float turn[2] = {revs, speed};
    for (int i = 0; i < 2; ++i)
        if (SceneObject* n = needles_[i].get()) n->transform().setLocalRotation(Quat::euler(0, 0, kSweep / 2 - kSweep * turn[i]));
    const int gear = c ? c->getCurrentGear() : 0;
    const char* lit = kDigits[gear < 0 ? 7 : std::clamp(gear, 0, 6)];
    for (int s = 0; s < 7; ++s)
        if (SceneObject* seg = segments_[s].get()) seg->setActive(std::strchr(lit, 'a' + s) != nullptr);
}

}  // namespace cs

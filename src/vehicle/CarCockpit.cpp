#include "vehicle/CarCockpit.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraTarget.h"
#include "core/foundation/Log.h"
#include "core/foundation/Mathf.h"
#include "core/render/Material.h"
#include "core/render/MeshBuilder.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "vehicle/CarBody.h"

namespace cs {

namespace {

// Shapes are placed in the builder's frame through its transform.
void boxAt(MeshBuilder& mb, const Vec3& center, const Vec3& size, const Quat& rot = Quat::identity(), float radius = 0) {
    mb.setTransform(Mat4::trs(center, rot, {1, 1, 1}));
    if (radius > 0) mb.roundedBox(size, std::min({radius, size.x * 0.49f, size.y * 0.49f, size.z * 0.49f}), 3);
    else mb.box(size);
}

void ball(MeshBuilder& mb, const Vec3& center, float radius, const Vec3& stretch = {1, 1, 1}, const Quat& rot = Quat::identity()) {
    mb.setTransform(Mat4::trs(center, rot, stretch));
    mb.sphere(radius, 14);
}

// A rounded limb from a to b: a tube with a ball at each end.
void limb(MeshBuilder& mb, const Vec3& a, const Vec3& b, float ra, float rb) {
    const Vec3 d = b - a;
    const float len = d.magnitude();
    if (len < 1e-4f) return;
    const Quat rot = Quat::fromToRotation(Vec3::up(), d / len);
    // A cylinder of the mean radius, widened at a to taper towards b.
    const float r = 0.5f * (ra + rb);
    mb.setTransform(Mat4::trs(a + d * 0.5f, rot, {1, 1, 1}));
    mb.cylinder(r, len, 12);
    ball(mb, a, ra);
    ball(mb, b, rb);
}

// A box whose long axis (its local y) runs from a to b.
void slab(MeshBuilder& mb, const Vec3& a, const Vec3& b, float width, float depth, float radius, const Vec3& side = Vec3::right()) {
    const Vec3 d = b - a;
    const float len = d.magnitude();
    if (len < 1e-4f) return;
    const Vec3 up = d / len;
    const Vec3 fwd = Vec3::cross(side, up).normalized();
    const Quat rot = Quat::lookRotation(fwd, up);
    boxAt(mb, a + d * 0.5f, {width, len, depth}, rot, radius);
}

MaterialPtr lit(const char* name, const Color& c, float gloss) {
    MaterialPtr m = Material::create(ShaderKind::Lit, name);
    m->setColor("_Color", c);
    m->setFloat("_Glossiness", gloss);
    return m;
}

// `mesh` is null in a scene that is never drawn: the renderer and its materials are set up all the
// same, so the car's objects are alike in every run.
void dress(SceneObject& object, MeshPtr mesh, std::vector<MaterialPtr> materials) {
    MeshRenderer* r = object.getComponent<MeshRenderer>();
    if (!r) r = &object.addComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->setSharedMaterials(std::move(materials));
}

Color darker(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Where the body meets the driver, in the body's space.
struct Seat {
    Vec3 eye, head, neck, hip;
    Vec3 shoulder[2], elbow[2], hand[2];  // 0 left, 1 right
    Vec3 wheel;
    Quat wheelRot;
};

Seat seatFor(const CarBody& b, const Vec3& eye, const Vec3& wheel) {
    Seat s{};
    s.eye = eye;
    s.head = eye + Vec3{0, 0.02f, -0.075f};
    s.neck = s.head + Vec3{0, -0.17f, -0.025f};
    s.hip = eye + Vec3{0, -0.68f, 0.1f};
    s.wheel = wheel;
    s.wheelRot = Quat::euler(CarCockpit::kWheelTilt, 0, 0);
    const float g = CarCockpit::kGripAngle * kDeg2Rad, R = CarCockpit::kWheelRadius;
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        s.shoulder[i] = s.neck + Vec3{side * 0.2f, -0.06f, -0.01f};
        s.hand[i] = wheel + s.wheelRot * Vec3{side * R * std::sin(g), R * std::cos(g), -0.02f};
        s.elbow[i] = (s.shoulder[i] + s.hand[i]) * 0.5f + Vec3{side * 0.1f, -0.12f, -0.02f};
    }
    (void)b;
    return s;
}

// Where hand i (0 left, 1 right) holds the rim, in the wheel's frame: u along the rim, n outwards
// from the hub, z along the column.
struct Grip {
    Vec3 p, u, n;
    [[nodiscard]] Vec3 at(float along, float out, float z) const { return p + u * along + n * out + Vec3{0, 0, z}; }
};

Grip gripOf(int i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    const float g = CarCockpit::kGripAngle * kDeg2Rad;
    const Vec3 n{side * std::sin(g), std::cos(g), 0};
    return {n * CarCockpit::kWheelRadius, {n.y, -n.x, 0}, n};
}

}  // namespace

void CarCockpit::describe(Fields<CarCockpit>& f) {
    f.add("body", &CarCockpit::body);
    f.add("driver", &CarCockpit::driver);
    f.add("steeringWheel", &CarCockpit::steeringWheel);
    f.add("driverHands", &CarCockpit::driverHands);
    f.add("interior", &CarCockpit::interior);
    f.add("inCarView", &CarCockpit::inCarView);
    f.add("eyeBack", &CarCockpit::eyeBack);
    f.add("eyeDrop", &CarCockpit::eyeDrop);
    f.add("suit", &CarCockpit::suit);
    f.add("suitTrim", &CarCockpit::suitTrim);
    f.add("helmet", &CarCockpit::helmet);
    f.add("helmetStripe", &CarCockpit::helmetStripe);
    f.add("gloves", &CarCockpit::gloves);
    f.add("cabin", &CarCockpit::cabin);
    f.add("seats", &CarCockpit::seats);
    f.add("lining", &CarCockpit::lining);
}

Vec3 CarCockpit::eyePoint() const {
    const CarBody* b = body.get();
    if (!b) return {};
    const CarBody::CabinStations s = b->cabinStations();
    const float z = std::clamp(s.roofFront - eyeBack, s.roofRear + 0.05f, s.screenFoot - 0.75f);
    const float x = -0.45f * b->halfWidthAt(z);
    // In a low car the eyes come close to the roof: the body is solid up to the belt, and the
    // wheel and hands must show over it.
    const float y = std::max(b->roofAt(z) - eyeDrop, b->deckHeight(z) + 0.22f);
    return {x, y, z};
}

Vec3 CarCockpit::wheelCenter() const { return eyePoint() + Vec3{0, -0.23f, 0.46f}; }

void CarCockpit::OnCreate() {
    if (!body) {
        Log::error("vehicle", object().path() + " [CarCockpit].body: no car body to fit the cockpit to");
        return;
    }
    const Vec3 eye = eyePoint();
    // The meshes are only ever drawn: a headless run builds none.
    drawn_ = scene().presented();
    buildDriver(eye);
    buildWheelAndHands();
    buildInterior(eye);
    buildInstruments(eye);
    placeInCarView(eye);
}

void CarCockpit::buildDriver(const Vec3& eye) const {
    SceneObject* d = driver.get();
    if (!d) return;
    dress(*d, drawn_ ? driverMesh(eye) : nullptr,
          {lit("overalls", suit, 0.2f), lit("helmet", helmet, 0.85f), lit("visor", {0.02f, 0.02f, 0.025f, 1}, 0.95f),
           lit("gloves", gloves, 0.25f), lit("stripe", helmetStripe, 0.8f)});
    d->transform().setPositionAndRotation(body->transform().position(), body->transform().rotation());
}

MeshPtr CarCockpit::driverMesh(const Vec3& eye) const {
    const Seat s = seatFor(*body, eye, wheelCenter());
    MeshBuilder mb;
    // 0 overalls
    mb.subMesh(0);
    slab(mb, s.hip + Vec3{0, 0.06f, -0.02f}, s.neck + Vec3{0, -0.05f, 0}, 0.38f, 0.22f, 0.08f);
    boxAt(mb, s.hip, {0.36f, 0.16f, 0.26f}, Quat::identity(), 0.06f);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const Vec3 thigh = s.hip + Vec3{side * 0.1f, 0, 0};
        const Vec3 knee = s.hip + Vec3{side * 0.12f, 0.12f, 0.46f};
        const Vec3 ankle = knee + Vec3{0, -0.4f, 0.16f};
        limb(mb, thigh, knee, 0.08f, 0.065f);
        limb(mb, knee, ankle, 0.06f, 0.05f);
        limb(mb, s.shoulder[i], s.elbow[i], 0.062f, 0.052f);
        limb(mb, s.elbow[i], s.hand[i] - (s.hand[i] - s.elbow[i]).normalized() * 0.06f, 0.052f, 0.042f);
    }
    // 1 helmet
    mb.subMesh(1);
    ball(mb, s.head, 0.135f, {1, 1.02f, 1.08f});
    // 2 visor and the dark parts: balaclava, shoes
    mb.subMesh(2);
    ball(mb, s.head + Vec3{0, -0.005f, 0.082f}, 0.1f, {1.05f, 0.42f, 0.62f});
    limb(mb, s.neck, s.head + Vec3{0, -0.08f, 0}, 0.055f, 0.06f);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        boxAt(mb, s.hip + Vec3{side * 0.12f, -0.3f, 0.66f}, {0.1f, 0.09f, 0.22f}, Quat::identity(), 0.03f);
    }
    // 3 gloves
    mb.subMesh(3);
    for (const Vec3& h : s.hand) ball(mb, h, 0.048f, {1, 1.15f, 1});
    // 4 helmet stripe and overalls trim
    mb.subMesh(4);
    boxAt(mb, s.head + Vec3{0, 0.105f, -0.01f}, {0.05f, 0.06f, 0.27f}, Quat::identity(), 0.02f);
    for (const Vec3& sh : s.shoulder) ball(mb, sh, 0.07f);
    return mb.build("driver");
}

void CarCockpit::buildWheelAndHands() {
    SceneObject* w = steeringWheel.get();
    if (!w) return;
    const Vec3 center = wheelCenter();
    const Seat s = seatFor(*body, eyePoint(), center);
    const Transform& frame = body->transform();
    w->transform().setPositionAndRotation(frame.transformPoint(center), frame.rotation() * s.wheelRot);

    dress(*w, drawn_ ? wheelMesh() : nullptr,
          {lit("wheel rim", {0.04f, 0.04f, 0.045f, 1}, 0.3f), lit("wheel hub", {0.22f, 0.22f, 0.24f, 1}, 0.7f),
           lit("wheel mark", {0.95f, 0.62f, 0.05f, 1}, 0.4f)});

    SceneObject* h = driverHands.get();
    if (!h) return;
    if (h->transform().parent() != &w->transform())
        Log::warning("vehicle", h->path() + ": the driver's hands should hang under the steering wheel to turn with it");
    h->transform().setLocalPosition({});
    h->transform().setLocalRotation(Quat::identity());
    for (int i = 0; i < 2; ++i) {
        wristLocal_[i] = gripOf(i).at(0, 0.02f, -0.07f);  // the end of the glove's cuff
        elbowBody_[i] = s.elbow[i];
    }
    dress(*h, drawn_ ? handsMesh() : nullptr, {lit("gloves", gloves, 0.25f), lit("knuckles", darker(gloves, 0.35f), 0.3f)});

    // The forearms are objects of their own under the hands: the hands turn with the wheel, the
    // forearms reach from the wrists back to elbows that stay put (poseForearms).
    MeshPtr arm;
    if (drawn_) {
        MeshBuilder fb;
        fb.subMesh(0);
        limb(fb, {0, 0, 0.02f}, {0, 0, 1}, 0.044f, 0.055f);
        fb.subMesh(1);
        limb(fb, {0, 0, 0.015f}, {0, 0, 0.05f}, 0.047f, 0.047f);
        arm = fb.build("forearm");
    }
    MaterialPtr sleeve = lit("sleeves", suit, 0.2f), cuff = lit("cuffs", suitTrim, 0.3f);
    for (int i = 0; i < 2; ++i) {
        SceneObject& f = scene().createObject(i == 0 ? "LeftForearm" : "RightForearm", h);
        dress(f, arm, {sleeve, cuff});
        forearms_[i] = &f;
    }
    poseForearms();
}

// The wheel in its own frame: the rim in the xy plane, the column along +z towards the dash.
MeshPtr CarCockpit::wheelMesh() const {
    const float R = kWheelRadius;
    MeshBuilder mb;
    mb.subMesh(0);  // rim
    constexpr int kSegments = 28;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kSegments, a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
        const Vec3 p0{R * std::sin(a0), R * std::cos(a0), 0}, p1{R * std::sin(a1), R * std::cos(a1), 0};
        const float thick = std::fabs(std::sin(a0)) > 0.75f ? 0.021f : 0.018f;  // fuller where the hands hold it
        limb(mb, p0, p1, thick, thick);
    }
    mb.subMesh(1);  // hub, spokes and column
    mb.setTransform(Mat4::trs({0, 0, 0.01f}, Quat::euler(90, 0, 0), {1, 1, 1}));
    mb.cylinder(0.06f, 0.05f, 20);
    for (float a : {90.0f, 270.0f, 180.0f}) {
        const float r = a * kDeg2Rad;
        const Vec3 dir{std::sin(r), std::cos(r), 0};
        slab(mb, dir * 0.05f, dir * (R - 0.012f), 0.042f, 0.014f, 0.006f, Vec3::forward());
    }
    limb(mb, {0, 0, 0.04f}, {0, 0, 0.32f}, 0.032f, 0.04f);
    mb.subMesh(2);  // the straight-ahead mark at the top
    boxAt(mb, {0, R, -0.001f}, {0.022f, 0.05f, 0.046f}, Quat::identity(), 0.008f);
    return mb.build("steering wheel");
}

// The gloved hands in the wheel's frame, holding the rim at ten to two.
MeshPtr CarCockpit::handsMesh() const {
    MeshBuilder hb;
    for (int i = 0; i < 2; ++i) {
        const Grip g = gripOf(i);
        const Quat grip = Quat::lookRotation(Vec3::forward(), g.u);  // local y runs along the rim
        auto at = [&g](float along, float out, float z) { return g.at(along, out, z); };
        hb.subMesh(0);  // glove: the fist round the rim, fingers over its front, the thumb inside
        boxAt(hb, at(0, 0.012f, -0.012f), {0.07f, 0.095f, 0.06f}, grip, 0.026f);
        boxAt(hb, at(0, 0.002f, 0.02f), {0.05f, 0.088f, 0.04f}, grip, 0.018f);  // fingers round the back, tips at the inner edge
        boxAt(hb, at(0.03f, -0.003f, -0.024f), {0.022f, 0.04f, 0.018f}, grip, 0.009f);  // thumb, lying along the rim
        hb.subMesh(1);  // knuckles, a darker padded row along the back of the hand
        for (int k = 0; k < 4; ++k) ball(hb, at(-0.036f + 0.024f * static_cast<float>(k), 0.04f, -0.022f), 0.015f);
        hb.subMesh(0);  // the glove's cuff
        limb(hb, at(0, 0.015f, -0.035f), at(0, 0.02f, -0.07f), 0.036f, 0.04f);
    }
    return hb.build("driver's hands");
}

void CarCockpit::OnLateFrame() {
    if (driverHands && driverHands->activeInHierarchy()) {
        poseForearms();
        updateInstruments();
    }
}

void CarCockpit::poseForearms() {
    SceneObject* w = steeringWheel.get();
    if (!w || !body) return;
    for (int i = 0; i < 2; ++i) {
        SceneObject* f = forearms_[i].get();
        if (!f) continue;
        const Vec3 wrist = w->transform().transformPoint(wristLocal_[i]);
        const Vec3 elbow = body->transform().transformPoint(elbowBody_[i]);
        const Vec3 d = elbow - wrist;
        const float len = d.magnitude();
        if (len < 1e-3f) continue;
        f->transform().setPositionAndRotation(wrist, Quat::lookRotation(d / len, body->transform().up()));
        f->transform().setLocalScale({1, 1, 1});
        // The mesh is a metre long: stretch it to the elbow in the arm's own length only.
        const Vec3 parentScale = f->transform().parent() ? f->transform().parent()->lossyScale() : Vec3{1, 1, 1};
        f->transform().setLocalScale({1 / parentScale.x, 1 / parentScale.y, len / parentScale.z});
    }
}

void CarCockpit::buildInterior(const Vec3& eye) const {
    SceneObject* in = interior.get();
    if (!in) return;
    dress(*in, drawn_ ? interiorMesh(eye) : nullptr,
          {lit("cabin trim", cabin, 0.25f), lit("roof lining", lining, 0.05f), lit("seats", seats, 0.1f)});
    in->transform().setPositionAndRotation(body->transform().position(), body->transform().rotation());
}

MeshPtr CarCockpit::interiorMesh(const Vec3& eye) const {
    const CarBody& b = *body;
    const CarBody::CabinStations st = b.cabinStations();
    const float belt = b.deckHeight(eye.z);
    const float roofHalf = 0.5f * b.width * b.roofWidth;
    const float floorY = b.groundClearance + 0.12f;
    MeshBuilder mb;
    mb.subMesh(0);  // dark trim: dashboard, binnacle, pillars, doors, console
    const float dashRear = std::min(eye.z + 0.62f, st.screenFoot - 0.15f);
    const float dashFront = st.screenFoot + 0.05f;
    const float dashHalf = b.halfWidthAt(dashRear) - 0.09f;
    const float dashTop = b.deckHeight(dashRear) + 0.09f;
    boxAt(mb, {0, 0.5f * (dashTop + floorY + 0.2f), 0.5f * (dashRear + dashFront)},
          {2 * dashHalf, dashTop - floorY - 0.2f, dashFront - dashRear}, Quat::identity(), 0.05f);
    boxAt(mb, {eye.x, dashTop + 0.04f, dashRear + 0.05f}, {0.36f, 0.1f, 0.16f}, Quat::identity(), 0.04f);
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 foot{side * (b.halfWidthAt(st.screenFoot) - 0.1f), b.deckHeight(st.screenFoot) + 0.01f, st.screenFoot};
        const Vec3 top{side * (roofHalf - 0.05f), b.roofHeight - 0.05f, st.roofFront};
        limb(mb, foot, top, 0.028f, 0.028f);
        const float doorHalf = b.halfWidthAt(eye.z) - 0.08f;
        boxAt(mb, {side * doorHalf, 0.5f * (belt - 0.02f + floorY), 0.5f * (st.screenFoot + st.glassFoot) + 0.1f},
              {0.06f, belt - 0.02f - floorY, std::max(st.screenFoot - st.glassFoot - 0.3f, 0.4f)}, Quat::identity(), 0.02f);
    }
    boxAt(mb, {0, floorY + 0.15f, eye.z + 0.1f}, {0.22f, 0.3f, 0.9f}, Quat::identity(), 0.04f);
    // The body is solid up to its belt line, so from the seat its deck (crowned in the middle)
    // would show across the cabin in the paint colour: a trim panel just above it reads as the
    // dark lower cabin.
    {
        const float rear = st.glassFoot + 0.05f, front = dashRear + 0.02f;
        const float half = b.halfWidthAt(eye.z) - 0.11f;
        // The belt may rise towards the rear (a wedge): the panel follows it.
        slab(mb, {0, b.deckHeight(rear) + 0.06f, rear}, {0, b.deckHeight(front) + 0.06f, front}, 2 * half, 0.01f, 0);
    }
    mb.subMesh(1);  // roof lining and the header over the windscreen
    // Both stay above the eyes, however low the roof.
    const float liningY = std::min(std::max(b.roofHeight - 0.05f, eye.y + 0.06f), b.roofHeight - 0.02f);
    boxAt(mb, {0, liningY, 0.5f * (st.roofFront + st.roofRear)}, {2 * roofHalf - 0.04f, 0.03f, st.roofFront - st.roofRear}, Quat::identity());
    if (b.roofHeight - eye.y > 0.14f)  // under a low roof it would hang in the driver's view
        boxAt(mb, {0, b.roofHeight - 0.075f, st.roofFront - 0.05f}, {2 * roofHalf - 0.06f, 0.09f, 0.14f}, Quat::identity(), 0.03f);
    mb.subMesh(2);  // the two front seats
    const Vec3 hip = eye + Vec3{0, -0.68f, 0.1f};
    for (float x : {eye.x, -eye.x}) {
        const Vec3 h{x, hip.y, hip.z};
        boxAt(mb, h + Vec3{0, -0.1f, 0.08f}, {0.5f, 0.12f, 0.52f}, Quat::identity(), 0.05f);
        slab(mb, h + Vec3{0, -0.05f, -0.2f}, h + Vec3{0, 0.5f, -0.34f}, 0.5f, 0.13f, 0.05f);
        boxAt(mb, h + Vec3{0, 0.58f, -0.4f}, {0.24f, 0.13f, 0.09f}, Quat::euler(-12, 0, 0), 0.04f);
    }
    return mb.build("cabin");
}

void CarCockpit::placeInCarView(const Vec3& eye) const {
    SceneObject* v = inCarView.get();
    if (!v) return;
    // The chase camera sits Height above and Distance behind the target: put the target that far
    // ahead of and below the eyes, so the camera lands on them.
    const CameraTarget* t = v->getComponent<CameraTarget>();
    const float ahead = t ? t->Distance : 0.0f, below = t ? t->Height : 0.0f;
    v->transform().setPosition(body->transform().transformPoint(eye + Vec3{0, -below, ahead}));
}

}  // namespace cs

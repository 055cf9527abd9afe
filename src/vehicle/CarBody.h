#pragma once
// The car body generator: on creation it builds the car's visible body, wheels and brake calipers
// from a few authored dimensions, gives them their factory materials (car paint, glass, trim,
// brake lights, head lights, tyres, rims, brake discs, calipers) and lines up the wheel objects,
// the wheel colliders and the hull colliders with the body it built. Generation is deterministic:
// the same dimensions give the same meshes, which are shared by every car built from them.
//
// Frame: the object's own space, x right, y up, z forward; y = 0 is the ground under a car at
// rest, z = 0 the middle of the body's length.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Material.h"
#include "core/render/Mesh.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class BoxCollider;
class SceneObject;
class WheelCollider;

class CarBody : public Component {
public:
    static void describe(Fields<CarBody>& f);
    void OnCreate() override;

    /// Sub-meshes of the body renderer (the materials list follows the same order).
    enum BodyPart { Paint = 0, Windows = 1, Trim = 2, BrakeLights = 3, HeadLights = 4 };
    static constexpr int kBodyParts = 5;
    /// Sub-meshes of each wheel renderer.
    /// RimBlur: a see-through disc over the spokes, clear until the wheel blur shows on it.
    enum WheelPart { Tyre = 0, Rim = 1, BrakeDisc = 2, RimBlur = 3 };
    static constexpr int kWheelParts = 4;
    /// Wheel order of every four-element list: front-left, front-right, rear-left, rear-right.
    enum WheelSlot { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

    /// Rest position of a wheel's centre in this object's space.
    [[nodiscard]] Vec3 wheelCenter(int slot) const;
    /// Top of the side profile of the lower body (bonnet, waist, deck) at z, without the end rounding.
    [[nodiscard]] float deckHeight(float z) const;
    /// Cabin roof height at z (the belt line outside the glass house).
    [[nodiscard]] float roofAt(float z) const;
    /// Half width of the body at z, with tapers and flares.
    [[nodiscard]] float halfWidthAt(float z) const;
    /// Lowest point of the body at z: the sills, raised over the wheels.
    [[nodiscard]] float underside(float z) const;
    /// Where the glass house starts and ends along z: rear glass foot, roof rear, roof front, windscreen foot.
    struct CabinStations { float glassFoot, roofRear, roofFront, screenFoot; };
    [[nodiscard]] CabinStations cabinStations() const;

    /// Where lights and effects attach, in this object's space: the fronts of the head lamps and
    /// the backs of the tail lamps (left, right) and the mouths of the tail pipes.
    struct Mounts {
        Vec3 headLights[2];
        Vec3 tailLights[2];
        std::vector<Vec3> exhausts;
    };
    [[nodiscard]] Mounts mounts() const;

    /// The generated meshes (shared between bodies of equal dimensions).
    [[nodiscard]] MeshPtr bodyMesh() const;
    [[nodiscard]] MeshPtr wheelMesh(bool leftSide) const;
    [[nodiscard]] MeshPtr caliperMesh(bool leftSide) const;

    // Body, metres.
    float length = 4.4f;
    float width = 1.84f;
    float roofHeight = 1.3f;        // ground to roof top
    float groundClearance = 0.14f;  // ground to sills
    float beltHeight = 0.9f;        // ground to the shoulder line under the side glass
    float beltRise = 0.0f;          // the belt rises this much from windscreen to rear glass (a wedge)
    float noseHeight = 0.68f;       // top of the nose at the front end
    float tailHeight = 0.88f;       // top of the tail at the rear end
    float hoodLength = 1.3f;        // front end to the foot of the windscreen
    float windscreenRake = 0.75f;   // length the windscreen covers along z
    float roofLength = 1.15f;
    float rearGlassRake = 0.55f;    // length the rear glass covers along z (about 0: upright)
    float roofWidth = 0.74f;        // roof width as a share of the body width
    float cornerRadius = 0.13f;     // rounding of the body's shoulders
    float endRounding = 0.3f;       // length over which nose and tail round off
    float noseTaper = 0.06f;        // share of the width lost towards the nose
    float tailTaper = 0.03f;        // share of the width lost towards the tail
    float fenderFlare = 0.0f;       // extra half width over the wheels
    float cPillar = 0.15f;          // painted side glass ahead of the roof's rear edge
    bool bPillar = false;           // a painted pillar in the middle of the side glass
    float spoiler = 0.0f;           // height of a rear wing above the deck; 0: none
    bool hoodScoop = false;
    float bedLength = 0.0f;         // open load bed behind the cab (a pickup); 0: none
    int exhausts = 2;               // 0, 1 or 2 tail pipes
    bool interiorShell = true;      // a dark shell inside the glass; off for a car with a cabin of its own

    // Wheels, metres.
    float wheelbase = 2.6f;
    float axleOffset = 0.0f;        // the wheelbase's middle lies this far ahead of the body's middle
    float trackFront = 1.56f;       // wheel centre to wheel centre
    float trackRear = 1.58f;
    float wheelRadius = 0.33f;
    float wheelWidth = 0.235f;
    float rimSize = 0.68f;          // rim radius as a share of the wheel radius
    int spokes = 5;                 // 3..12

    // Factory materials.
    Color paint{0.8f, 0.06f, 0.05f, 1};
    Color paint2{-1, -1, -1, -1};   // paint seen at grazing angles; not given: a darker paint
    float gloss = 0.95f;
    Color glass{0.02f, 0.025f, 0.03f, 0.72f};
    Color rims{0.72f, 0.73f, 0.76f, 1};
    Color calipers{0.8f, 0.05f, 0.03f, 1};
    Color trim{0.03f, 0.03f, 0.035f, 1};
    /// The material of the spinning-rim veil (see WheelPart::RimBlur); a clear one when not set.
    MaterialPtr rimBlur;

    // What the generator lines up with the body, in wheel order (FL, FR, RL, RR).
    std::vector<Ref<SceneObject>> wheels;        // the visible wheels: a wheel renderer is put on each
    std::vector<Ref<SceneObject>> caliperObjects; // a caliper renderer is put on each
    std::vector<Ref<WheelCollider>> wheelColliders;  // placed so each wheel rests where it is drawn
    Ref<BoxCollider> hull;       // sized to the lower body
    Ref<BoxCollider> cabinHull;  // sized to the glass house
    // Put at the lamps and pipes, head lights facing forward, the others backward: what shines
    // or burns there (flares, exhaust flames). Left, right; a single pipe's object is the first.
    std::vector<Ref<SceneObject>> headLightObjects;
    std::vector<Ref<SceneObject>> tailLightObjects;
    std::vector<Ref<SceneObject>> exhaustObjects;
};

}  // namespace cs

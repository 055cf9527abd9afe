#pragma once
// The inside of a car, generated from its body's dimensions on creation (its meshes only in a scene
// that is drawn): a driver in overalls and
// helmet for the outside views, the steering-wheel model and, on it, the driver's gloved hands and
// forearms for the in-car view, and a cabin (dashboard, pillars, doors, seats, roof lining) to sit
// in, since the body shell is seen only from outside; the instruments on the binnacle follow the
// car (CarCockpitInstruments.cpp). It also puts the in-car view's camera target
// where that view puts the camera at the driver's eyes. Left-hand drive.
//
// The driver, hands and wheel objects are the ones CarInputController names; the chase camera
// shows the driver or the hands by the view.

#include "core/foundation/Vec.h"
#include "core/render/Mesh.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarBody;
class DriftController;
class SceneObject;

class CarCockpit : public Component {
public:
    static void describe(Fields<CarCockpit>& f);
    void OnCreate() override;
    void OnLateFrame() override;

    /// The driver's eye point in the body's space (x right, y up from the ground, z forward).
    [[nodiscard]] Vec3 eyePoint() const;
    /// Centre of the steering wheel's rim in the body's space.
    [[nodiscard]] Vec3 wheelCenter() const;

    static constexpr float kWheelRadius = 0.18f;   // m, rim centre line
    static constexpr float kWheelTilt = 22.0f;     // degrees the column points down from level
    static constexpr float kGripAngle = 68.0f;     // degrees from the top of the rim: ten to two

    // Authored.
    Ref<CarBody> body;
    Ref<SceneObject> driver;         // gets the driver's renderer
    Ref<SceneObject> steeringWheel;  // gets the wheel's renderer; turned by the car's input
    Ref<SceneObject> driverHands;    // under the wheel, so the hands turn with it
    Ref<SceneObject> interior;       // gets the cabin's renderer
    Ref<SceneObject> inCarView;      // its CameraTarget is placed to put the camera at the eyes
    float eyeBack = 0.34f;           // m behind the top of the windscreen
    float eyeDrop = 0.2f;            // m under the roof
    Color suit{0.78f, 0.1f, 0.07f, 1};
    Color suitTrim{0.08f, 0.08f, 0.09f, 1};
    Color helmet{0.95f, 0.95f, 0.93f, 1};
    Color helmetStripe{0.1f, 0.3f, 0.85f, 1};
    Color gloves{0.86f, 0.84f, 0.8f, 1};
    Color cabin{0.07f, 0.07f, 0.08f, 1};
    Color seats{0.16f, 0.16f, 0.18f, 1};
    Color lining{0.42f, 0.42f, 0.43f, 1};

private:
    void buildDriver(const Vec3& eye) const;
    void buildWheelAndHands();
    void buildInterior(const Vec3& eye) const;
    // CarCockpitInstruments.cpp
    void buildInstruments(const Vec3& eye);
    void buildMirrors(const Vec3& eye);
    void updateInstruments();
    void placeInCarView(const Vec3& eye) const;
    void poseForearms();
    [[nodiscard]] MeshPtr driverMesh(const Vec3& eye) const;
    [[nodiscard]] MeshPtr wheelMesh() const;
    [[nodiscard]] MeshPtr handsMesh() const;
    [[nodiscard]] MeshPtr interiorMesh(const Vec3& eye) const;

    bool drawn_ = true;  // whether the scene is ever drawn: the meshes are built only then

    Ref<SceneObject> forearms_[2];
    Ref<DriftController> car_;      // the car the instruments read
    Ref<SceneObject> needles_[2];   // rev counter, speed
    Ref<SceneObject> segments_[7];  // the gear digit
    Vec3 wristLocal_[2];  // in the wheel's frame
    Vec3 elbowBody_[2];   // in the body's frame
};

}  // namespace cs

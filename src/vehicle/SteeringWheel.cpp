#include "vehicle/SteeringWheel.h"

#include <cmath>

#include "core/foundation/Mathf.h"
#include "core/foundation/Quat.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"

namespace cs {

namespace {

constexpr float kRadToDeg = 57.29578f;

// The interface turns an element counter-clockwise for a positive z angle (y is up on the canvas),
// so a clockwise angle on screen is a negative z angle.
Quat clockwise(float degrees) { return Quat::angleAxis(-degrees, Vec3::forward()); }

}  // namespace

void SteeringWheel::describe(Fields<SteeringWheel>& f) { f.add("Wheel", &SteeringWheel::Wheel); }

void SteeringWheel::OnCreate() {
    if (!Wheel) Wheel = getComponent<Image>();
}

void SteeringWheel::OnFrame() {
    Transform& image = Wheel ? Wheel->transform() : transform();
    if (isRotating && Input::touchCount() > 0) {
        for (const Touch& touch : Input::touches())
            if (touch.phase == TouchPhase::Moved) t = touch;
        const RectTransform* rect = image.object().getComponent<RectTransform>();
        const Vec2 centre = rect ? rect->screenPosition() : Vec2{};
        // Screen pixels grow downwards; the wheel's angles are measured with y up.
        dir = {t.position.x - centre.x, centre.y - t.position.y};
        dist = dir.magnitude();
        if (dist > 10 && dist < 700) {
            angle = std::atan2(dir.x, dir.y) * kRadToDeg;
            if (angle > -100 && angle < 100) image.setLocalRotation(clockwise(angle));
        }
    }
    if (!isRotating)
        image.setLocalRotation(Quat::lerp(image.localRotation(), Quat::identity(), mathf::clamp01(10 * Time::deltaTime())));
    // Back from the element's z angle (counter-clockwise, 0..360) to clockwise −180..180.
    result = -mathf::deltaAngle(0, image.localEulerAngles().z);
}

}  // namespace cs

/*
 * Turns its object by an angle scaled with the frame time, while an endless sequence started in
 * OnStart logs the time, the yaw and the physics steps counted so far.
 */
#include "DemoSpinner.h"

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void DemoSpinner::describe(Fields<DemoSpinner>& f) {
    f.add("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    f.add("reportEvery", &DemoSpinner::reportEvery);
}

void DemoSpinner::OnStart() { startSequence(reportSequence()); }

void DemoSpinner::OnFrame() { transform().rotate(Vec3::up(), degreesPerSecond * Time::deltaTime()); }

Sequence DemoSpinner::reportSequence() {
    for (;;) {
        // Waiting comes first, so with reportEvery at 1 the first line appears after about a
        // second.
        co_await wait(reportEvery);
        Log::info("Demo", "t=" + format::fixed(Time::time(), 2) + " s, yaw " + format::f0(transform().eulerAngles().y) +
                              " deg, " + std::to_string(physicsSteps_) + " physics steps");
    }
}

}  // namespace cs

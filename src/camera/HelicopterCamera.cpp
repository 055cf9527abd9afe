#include "camera/HelicopterCamera.h"

namespace cs {

void HelicopterCamera::describe(Fields<HelicopterCamera>& f) { f.add("cameraIndex", &HelicopterCamera::cameraIndex); }

}  // namespace cs

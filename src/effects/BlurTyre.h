#pragma once
// Blurs the rims by speed: the rim material's "_MainTex" is the sharp texture below half the
// car's drift speed threshold or while the player brakes, the medium blur up to the threshold and
// the strong blur above it. Every renderer of this car that uses the material shows the change;
// the car takes its own copy on start, so other cars built from the same template keep theirs.

#include <vector>

#include "core/render/Material.h"
#include "core/render/Texture.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Decelerate;
class DriftController;
class HandBrake;
class RigidBody;

class BlurTyre : public Component {
public:
    static void describe(Fields<BlurTyre>& f);

    void OnStart() override;
    void OnFrame() override;

    /// The texture index (0 sharp, 1 medium, 2 strong) for a speed `v` m/s against the
    /// threshold `T`, or −1 to keep the current one (exactly at T/2 or T).
    [[nodiscard]] static int textureFor(float v, float T, bool braking);

    MaterialPtr rimTexture;             // the rims' material
    std::vector<TexturePtr> BlurAmount;  // sharp, medium blur, strong blur

private:
    DriftController* driftController = nullptr;
    RigidBody* rb = nullptr;
    Decelerate* decelerate = nullptr;
    HandBrake* handBrake = nullptr;
    int shown_ = -1;
};

}  // namespace cs

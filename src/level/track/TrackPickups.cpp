#include "level/track/TrackPickups.h"

#include "core/physics/SphereCollider.h"
#include "core/render/Material.h"
#include "core/render/MeshBuilder.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "level/Bonus.h"
#include "level/track/CoinMesh.h"

namespace cs {

void placePickups(SceneObject& parent, const TrackPath& path, const PickupLayout& layout) {
    if (layout.count <= 0 || layout.to <= layout.from) return;
    Scene& scene = parent.scene();
    SceneObject& group = scene.createObject("Pickups", &parent);

    const MeshPtr coinMesh = buildCoinMesh(0.75f, 0.18f);
    MaterialPtr gold = Material::create(ShaderKind::Lit, "PickupGold");
    gold->setColor({1.0f, 0.78f, 0.24f, 1});
    gold->setFloat("_Glossiness", 0.85f);
    gold->setColor("_EmissionColor", {0.55f, 0.36f, 0.04f, 1});  // reads as gold in the shade too

    // Centre, left lane, centre, right lane, ...
    const float offsets[] = {0.0f, -1.0f, 0.0f, 1.0f};
    // The first at `from`, in sight of the start, the last at `to`.
    const float spacing = layout.count > 1 ? (layout.to - layout.from) / static_cast<float>(layout.count - 1) : 0.0f;
    for (int i = 0; i < layout.count; ++i) {
        const TrackSample s = path.at(layout.from + spacing * static_cast<float>(i));
        SceneObject& o = scene.createObject(std::to_string(i + 1), &group);
        o.transform().setLocalPosition(s.position + s.right * (offsets[i % 4] * layout.lane) + Vec3::up() * kPickupHeight);
        Bonus& bonus = o.addComponent<Bonus>();
        bonus.amount = layout.amount;
        SphereCollider& trigger = o.addComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 1.4f;  // a car passing with its side through the coin takes it
        SceneObject& coin = scene.createObject("Coin", &o);
        coin.transform().setLocalEulerAngles({90, 0, 0});  // stood on its edge, turning about the vertical
        MeshRenderer& r = coin.addComponent<MeshRenderer>();
        r.mesh = coinMesh;
        r.materials = {gold};
        r.castShadows = true;
    }
}

}  // namespace cs

#pragma once
// What the selected shop item puts on the player's car: a neon glow on the ground under it, a rear
// wing, light trails from the tail lights or a bar of lamps on the roof. The parts are built in
// the car body's own frame (y = 0 the ground, z forward), sized from its dimensions, under one
// child object "ItemLook" that is replaced whenever the item changes.

#include <string>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"

namespace cs {

class CarBody;
class SceneObject;

class CarItemLook : public Component {
public:
    /// The looks an item may name; anything else shows nothing (and is reported once).
    static constexpr const char* kLooks[] = {"underglow", "wing", "trail", "beacons"};
    [[nodiscard]] static bool isKnownLook(const std::string& look);

    /// Puts `look` in `color` on the car; "" takes the item off.
    void show(const std::string& look, const Color& color);
    void clear();
    [[nodiscard]] const std::string& shownLook() const { return shown_; }
    /// The object holding the parts of the shown look, or nullptr.
    [[nodiscard]] SceneObject* lookObject() const { return parts_.get(); }

private:
    void buildUnderglow(SceneObject& root, const CarBody& body, const Color& color);
    void buildWing(SceneObject& root, const CarBody& body, const Color& color);
    void buildTrail(SceneObject& root, const CarBody& body, const Color& color);
    void buildBeacons(SceneObject& root, const CarBody& body, const Color& color);

    Ref<SceneObject> parts_;
    std::string shown_;
};

}  // namespace cs

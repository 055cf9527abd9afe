#pragma once
// A car's persistent customisation record: the name every key of the car is stored under, its
// price and ownership, its paint (body, second body colour, gloss, glass, rims, calipers), the
// camber of each axle and three upgrade levels. It sits on the body mesh object, loads everything
// on creation and paints the car through per-renderer property blocks, so the car's materials
// stay shared and untouched.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Material.h"
#include "core/render/Texture.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class MeshRenderer;
class MaterialPropertyBlock;
class SceneObject;
class WheelTransform;

class CarSetup : public Component {
public:
    static void describe(Fields<CarSetup>& f);
    void OnCreate() override;

    /// Highest upgrade level of each of the three upgrades; levels are whole numbers 0..kMaxUpgrade.
    static constexpr float kMaxUpgrade = 20.0f;
    /// Camber step of the garage's cycle (0, 8, 16 degrees) and of random paint (0, 7, 14 degrees).
    static constexpr float kCamberStep = 8.0f;
    static constexpr float kRandomCamberStep = 7.0f;

    // Persistence
    /// Ownership, default ownership, paint, camber and upgrades from the store, in that order.
    void initializeValues();
    /// A car that costs nothing is owned: writes "_Owned" = 1 and saves.
    void checkDefaultOwned();
    /// Custom paint from the store when the car is owned and not stock; else the factory paint
    /// is read back from the car's materials (and nothing is applied).
    void loadColors();
    /// Writes every paint key, then "_Stock" = 0, saving after each group.
    void saveColors();
    void loadUpgrades();
    /// Sets and stores all three levels (each made a whole number in 0..20).
    void saveUpgrades(float topSpeed, float accel, float brakes);
    void saveCamberValue();

    // Ownership
    [[nodiscard]] bool isOwned() const { return bOwned; }
    void setOwned(bool owned);
    /// For a car with a price: stored ownership off and factory paint back; the record keeps its
    /// in-memory ownership until it is created again.
    void resetCarPurchase();

    // Paint
    /// textureIndex −1: no livery (the material's own texture shows); otherwise an index into
    /// mainTextures, painted under a white "_Color" while getBodyColor still returns `color`.
    void setBodyColor(const Color& color, float gloss, int textureIndex);
    void setBodyColor2(const Color& color);
    void setRimColor(const Color& color);
    void setCaliperColor(const Color& color);
    void setWindowColor(const Color& color);
    [[nodiscard]] Color getBodyColor() const { return bodyColor; }
    [[nodiscard]] Color getBodyColor2() const { return bodyColor2; }
    [[nodiscard]] float getBodyGloss() const { return bodyGloss; }
    [[nodiscard]] Color getRimsColor() const { return rimsColor; }
    [[nodiscard]] Color getCalipersColor() const { return calipersColor; }
    [[nodiscard]] Color getWindowsColor() const { return windowsColor; }
    [[nodiscard]] int getGetTextureCount() const { return static_cast<int>(mainTextures.size()); }
    /// Random paint and camber for opponents; nothing is stored.
    void randomizeVisuals();

    // Camber
    /// One step of the garage's camber cycle: wheelPos 1 = front axle, 0 = rear axle; any other
    /// value only hands the current pair to the wheel pose again.
    void toggleCamberValue(int wheelPos);
    /// x = front, y = rear, degrees; not stored until saveCamberValue.
    void setCamberValue(const Vec2& value);
    [[nodiscard]] Vec2 getCamberValue() const { return camberValue; }

    // Upgrades
    [[nodiscard]] bool canUpgradeTopSpeed() const { return topSpeedUpgrade < kMaxUpgrade; }
    [[nodiscard]] bool canUpgradeAcceleration() const { return accelerationUpgrade < kMaxUpgrade; }
    [[nodiscard]] bool canUpgradeeBrakes() const { return brakesUpgrade < kMaxUpgrade; }
    void upgradeTopSpeed();
    void upgradeAcceleration();
    void upgradeBrakes();
    [[nodiscard]] float getTopSpeedUpgrade() const { return topSpeedUpgrade; }
    [[nodiscard]] float getAccelerationUpgrade() const { return accelerationUpgrade; }
    [[nodiscard]] float getBrakesUpgrade() const { return brakesUpgrade; }

    // Lights and parts. The brake lights have one owner, this record: the glow the car's own
    // driver switches (brakeLightsON/OFF: the pedals, the hand brake, the opponent's driver) and
    // the tail-light material that follows the player's braking (a BrakeLights on the car hands
    // its materials over once and says each frame whether the player brakes).
    void brakeLightsON();
    void brakeLightsOFF();
    /// The two tail-light looks of one renderer: `on` or `off` goes into slot `slot`, and the
    /// secondary pair, where set, into `slotSecondary`. The renderer's materials as they are now
    /// are what the other slots keep.
    struct TailLights {
        Ref<MeshRenderer> renderer;
        int slot = 0, slotSecondary = 0;
        MaterialPtr off, on, offSecondary, onSecondary;
    };
    void setTailLights(TailLights lights);
    void showPlayerBraking(bool braking);
    [[nodiscard]] const std::vector<Ref<MeshRenderer>>& getWheelMeshes() const { return wheelMeshes; }
    [[nodiscard]] const std::vector<Ref<MeshRenderer>>& getCalipers() const { return calipers; }
    [[nodiscard]] WheelTransform* getWheelTransformScript() const { return wheelTransform.get(); }

    // Authored per car.
    std::string carName;           // prefix of every store key of this car
    int bodyMaterialIndex = 0;     // sub-material of the body paint on this object's renderer
    int rimMaterialIndex = 0;      // sub-material of the rim paint on each rim renderer
    int windowMaterialIndex = 0;   // sub-material of the glass on each window renderer
    int brakeLightsMaterialIndex = 0;
    int caliperMaterialIndex = 0;
    Ref<SceneObject> wheelsParent;    // the wheel meshes lie below it
    Ref<SceneObject> calipersParent;  // the caliper meshes lie below it
    std::vector<Ref<SceneObject>> brakeLightTransforms;  // empty: this object's renderer
    std::vector<Ref<SceneObject>> windowTransforms;      // empty: this object's renderer
    std::vector<Ref<SceneObject>> rimTransforms;         // empty: the wheel meshes
    std::vector<TexturePtr> mainTextures;                // liveries, used by random paint only
    int price = 0;                 // money; 0 = owned from the start

    /// The colours random calipers pick from: black, red, yellow.
    const std::vector<Color> caliperColors{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}};

private:
    /// Clears the shared block, fills it from `renderer`'s block for `index`, lets `edit` replace
    /// what it names and writes the block back, so every other property keeps its value.
    template <class Edit>
    void editBlock(MeshRenderer* renderer, int index, Edit&& edit) const;
    /// Calls `f` with the renderer of each listed object, or with this object's renderer when
    /// the list is empty (windows, brake lights).
    template <class F>
    void forEachListedOrOwn(const std::vector<Ref<SceneObject>>& listed, F&& f) const;
    /// Calls `f` with each rim renderer: the listed rim objects', else the wheel meshes.
    template <class F>
    void forEachRim(F&& f) const;
    void collectWheelMeshes();
    void collectCalipers();
    void loadCamberValue();
    void sendCamber();
    void setBrakeLights(const Color& emission);
    TailLights tailLights_;
    std::vector<MaterialPtr> tailMaterials_;  // the tail-light renderer's list, taken once
    void storeUpgrade(const char* suffix, float level);
    [[nodiscard]] std::string key(const char* suffix) const { return carName + suffix; }

    std::vector<Ref<MeshRenderer>> wheelMeshes;
    std::vector<Ref<MeshRenderer>> calipers;
    // Runtime colours start zeroed, alpha included: the custom paint keeps the alpha the record
    // holds for every channel but the glass.
    Color bodyColor{0, 0, 0, 0};
    Color bodyColor2{0, 0, 0, 0};
    float bodyGloss = 0;
    Color rimsColor{0, 0, 0, 0};
    Color calipersColor{0, 0, 0, 0};
    Color windowsColor{0, 0, 0, 0};
    Vec2 camberValue{};
    int rearCamberValueIndex = 0;
    int frontCamberValueIndex = 0;
    Ref<WheelTransform> wheelTransform;
    float topSpeedUpgrade = 0;
    float accelerationUpgrade = 0;
    float brakesUpgrade = 0;
    bool bOwned = false;
};

}  // namespace cs

#pragma once
// The showroom: every car of the game, each under its own root, one on display at a time. It knows
// which car is shown and which owned car is the player's choice, switches cars with next and
// previous, tells the main menu controller whether to offer the purchase or the owned-car
// controls, drives the paint window's sliders and paint targets, blinks the shown car's lights
// and marks a car as bought.
//
// The cars are the gameplay scene's car templates, each with its drive train, input and engine
// sound. On creation the showroom parks every one of them: its body turns kinematic (nothing can
// push or roll it, and no suspension settles it) and its driving, input, engine-sound and
// camera-shake components are switched off before any of them starts. The wheel pose stays on, so
// camber shows on the parked car.

#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class CarSetup;
class HazardLights;
class Canvas;
class SceneObject;
class Slider;
class Toggle;

/// A car's figures for the car list, measured on the proving ground with the player's controls
/// (tools/measure_car_figures.py writes them into the garage scene from the drive figures).
struct CarFigures {
    static void describe(Fields<CarFigures>& f);

    float topSpeed = 0;     // km/h, stock car
    float zeroTo100 = 0;    // s, 0-100 km/h; 0 = not measured
    float zeroTo60Mph = 0;  // s, 0-60 mph; 0 = not measured
    int drive = 0;          // the car's drive type: 0 rear wheels, 1 all four
};

class VehicleSelectController : public Component {
public:
    static inline VehicleSelectController* ins = nullptr;
    static void describe(Fields<VehicleSelectController>& f);

    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Bound to garage controls.
    void nextVehicle();
    void previousVehicle();
    void setColor();
    void setTransparency();
    void OnPaintToggleClicked(Toggle* t);
    void blinkLights();
    void OnWheelTouched(int wheelPos);

    // For the main menu controller.
    void showVehicle(int index);
    /// Back to the player's chosen car (the main menu shows it), not the one on display.
    void showLastSelectedVehicle();
    void resetPaintUI();
    void setColorSlidersValue();
    void setTransparencySliderValue();
    [[nodiscard]] int getCurrentVehicleIndex() const { return currentVehicleIndex; }
    [[nodiscard]] int getSelectedVehicleIndex() const { return selectedVehicleIndex; }
    /// The object of the shown car's record (its body), or nullptr.
    [[nodiscard]] SceneObject* getCurrentVehicle() const;
    [[nodiscard]] CarSetup* getCurrentVehicleSetup() const { return carSetup.get(); }
    /// The shown car's root (the record's parent), or nullptr.
    [[nodiscard]] SceneObject* getVehicleRoot(int index) const;
    [[nodiscard]] int vehicleCount() const { return static_cast<int>(vehicles.size()); }
    void OnVehiclePurchased(int index);
    void stopBlink();

    /// The shown car's figures again, in the unit the player has just chosen.
    void OnSpeedTypeChanged();

    // Authored: the garage's cars in display order; a car's place here is its vehicle index.
    std::vector<Ref<CarSetup>> vehicles;
    // Authored: each car's figures, by the same index; a car without an entry shows none.
    std::vector<CarFigures> figures;

    int lastSelectedVehicleIndex = 0;
    int selectedVehicleIndex = 0;
    int currentVehicleIndex = 0;
    Ref<CarSetup> carSetup;
    Ref<Canvas> canvas;
    Ref<Slider> redSlider, blueSlider, greenSlider, glossSlider, opacitySlider;
    Ref<Toggle> primaryPaintToggle, secondaryPaintToggle, rimsPaintToggle, calipersPaintToggle, windowsPaintToggle;
    Ref<SceneObject> blinkButton;

private:
    void parkCar(SceneObject& root) const;
    /// The car's name over the showroom (main menu and car selection).
    void showName() const;
    /// The car list's figures of car `index`, in the player's speed unit.
    void showFigures(int index) const;
    [[nodiscard]] HazardLights* currentBlink() const;
    void updateOwnedUI();
    void setSliderShown(const Ref<Slider>& s, bool shown) const;
    void setBlinkButtonColor(bool blinking) const;
    [[nodiscard]] bool isOn(const Ref<Toggle>& t) const;
};

}  // namespace cs

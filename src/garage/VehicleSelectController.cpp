/*
 * Runs the showroom: it parks the cars, shows one at a time and keeps the name, figures, ownership
 * controls and paint sliders in step with it. Every change of car goes through showVehicle, which
 * sets carSetup, the record that the paint and name code work on. Two indexes matter:
 * currentVehicleIndex follows the display, while selectedVehicleIndex moves only when the car
 * shown is owned. Paint flows both ways, from sliders to car in setColor and from car to sliders
 * in setColorSlidersValue, with the active toggle choosing the part.
 */
#include "garage/VehicleSelectController.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <string_view>

#include "audio/SoundManager.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/Slider.h"
#include "core/ui/Text.h"
#include "core/ui/Toggle.h"
#include "flow/PrefKeys.h"
#include "garage/CarSetup.h"
#include "garage/HazardLights.h"
#include "garage/MainMenuController.h"
#include "garage/RotateCamera.h"
#include "settings/SettingsManager.h"

namespace cs {

void CarFigures::describe(Fields<CarFigures>& f) {
    f.add("topSpeed", &CarFigures::topSpeed);
    f.add("zeroTo100", &CarFigures::zeroTo100);
    f.add("zeroTo60Mph", &CarFigures::zeroTo60Mph);
    f.add("drive", &CarFigures::drive);
}

void VehicleSelectController::describe(Fields<VehicleSelectController>& f) {
    f.add("vehicles", &VehicleSelectController::vehicles);
    f.add("figures", &VehicleSelectController::figures);
}

namespace {

// Gives an empty reference when the root is null, the path finds nothing or the object lacks the
// component. A control absent from the scene therefore causes no failure here, but each user must
// test the reference first.
template <class T>
Ref<T> componentAt(SceneObject* root, const char* path) {
    SceneObject* o = root ? root->find(path) : nullptr;
    return Ref<T>(o ? o->getComponent<T>() : nullptr);
}

// Top speeds are kept in km/h and divided by this for display: 250 km/h becomes about 155.3 mph.
constexpr float kKmhPerMph = 1.609344f;

void playClick() {
    if (SoundManager::ins) SoundManager::ins->playSound(SoundManager::ins->clickSound);
}

}  // namespace

// The order matters: the canvas and controls are looked up, the cars parked and the indexes set
// before showVehicle runs at the end, because it writes to the labels and reads
// currentVehicleIndex.
void VehicleSelectController::OnCreate() {
    ins = this;
    SceneObject* main = scene().find("Main");
    SceneObject* canvasObject = main ? main->find("Canvas") : nullptr;
    canvas = Ref<Canvas>(canvasObject ? canvasObject->getComponent<Canvas>() : nullptr);
    redSlider = componentAt<Slider>(canvasObject, "PaintWindow/ColorPanel/RedSlider");
    blueSlider = componentAt<Slider>(canvasObject, "PaintWindow/ColorPanel/BlueSlider");
    greenSlider = componentAt<Slider>(canvasObject, "PaintWindow/ColorPanel/GreenSlider");
    opacitySlider = componentAt<Slider>(canvasObject, "PaintWindow/ColorPanel/OpacitySlider");
    glossSlider = componentAt<Slider>(canvasObject, "PaintWindow/ColorPanel/GlossSlider");
    const char* group = "PaintWindow/ColorPanel/PaintOptionsToggleGroup/";
    // The joined path is a temporary string that lives until the call returns, so handing over its
    // c_str() is valid as long as the pointer is not kept.
    auto toggle = [&](const char* name) { return componentAt<Toggle>(canvasObject, (std::string(group) + name).c_str()); };
    primaryPaintToggle = toggle("PrimaryPaintToggle");
    secondaryPaintToggle = toggle("SecondaryPaintToggle");
    rimsPaintToggle = toggle("RimsPaintToggle");
    calipersPaintToggle = toggle("CalipersPaintToggle");
    windowsPaintToggle = toggle("WindowsPaintToggle");
    blinkButton = canvasObject ? canvasObject->find("SelectVehicleWindow/Top/BlinkButton") : nullptr;

    for (int i = 0; i < vehicleCount(); ++i)
        if (SceneObject* root = getVehicleRoot(i)) parkCar(*root);

    // The first car of the list is every player's car. Its key is built from the record's car name,
    // the name the record reads ownership under.
    if (!vehicles.empty() && vehicles.front()) {
        Prefs::setInt(vehicles.front()->carName + "_Owned", 1);
        Prefs::save();
    }

    // A negative stored index is raised to 0 here; one past the end is handled below. With an
    // empty list even 0 counts as past the end, so the warning is logged and showVehicle has
    // nothing to show.
    int stored = std::max(Prefs::getInt(prefkeys::kSelectedVehicle, 0), 0);
    if (stored >= vehicleCount()) {
        // A choice past the end of the list (a save from a build with more cars) would leave the
        // showroom empty: the garage opens on the first car and the store keeps what it holds.
        Log::warning("Garage", "the stored car " + std::to_string(stored) + " is not in the showroom's list of " +
                                   std::to_string(vehicleCount()) + "; showing car 0");
        stored = 0;
    }
    // All three start equal. Browsing to a car that is not owned then moves currentVehicleIndex
    // away from selectedVehicleIndex.
    lastSelectedVehicleIndex = selectedVehicleIndex = currentVehicleIndex = stored;
    // Both events redraw the figures, since loading the settings can change the unit just as the
    // player can.
    SettingsManager::onSpeedTypeChanged.subscribe(this, &VehicleSelectController::OnSpeedTypeChanged);
    SettingsManager::onSettingsLoaded.subscribe(this, &VehicleSelectController::OnSpeedTypeChanged);
    showVehicle(stored);
}

void VehicleSelectController::OnDisable() {
    SettingsManager::onSpeedTypeChanged.unsubscribeAll(*this);
    SettingsManager::onSettingsLoaded.unsubscribeAll(*this);
}

// Clears ins only if it still points here, so a newer showroom that has already registered itself
// is not lost when this one goes.
void VehicleSelectController::OnDestroy() {
    OnDisable();
    if (ins == this) ins = nullptr;
}

// Expects the car's root, as given by getVehicleRoot: the body and the driving components are
// looked for on that object, not on its children.
void VehicleSelectController::parkCar(SceneObject& root) const {
    if (auto* body = root.getComponent<RigidBody>()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
    // By their registered names: the showroom has no business with the drive train itself.
    static constexpr std::array<std::string_view, 4> kDriving{"DriftController", "CarInputController",
                                                              "CarSoundController", "CarCameraShake"};
    for (const auto& c : root.components())
        if (std::find(kDriving.begin(), kDriving.end(), c->type().name) != kDriving.end()) c->setEnabled(false);
}

// The car's record sits on a child of the root, so the parent is returned; a record without a
// parent counts as its own root. An index out of range or an empty entry gives nullptr, which
// callers must check.
SceneObject* VehicleSelectController::getVehicleRoot(int index) const {
    if (index < 0 || index >= vehicleCount() || !vehicles[static_cast<size_t>(index)]) return nullptr;
    SceneObject& o = vehicles[static_cast<size_t>(index)]->object();
    return o.parent() ? o.parent() : &o;
}

SceneObject* VehicleSelectController::getCurrentVehicle() const { return carSetup ? &carSetup->object() : nullptr; }

// ---------------------------------------------------------------------------------------------
// Which car is shown

void VehicleSelectController::showVehicle(int index) {
    // Visits the whole list so that every other car is hidden. An index that matches no car hides
    // them all and leaves carSetup on the previous one.
    for (int i = 0; i < vehicleCount(); ++i) {
        SceneObject* root = getVehicleRoot(i);
        if (!root) continue;
        if (i == index) {
            // Set before the calls below, since showName and updateOwnedUI read carSetup.
            // updateOwnedUI also reads currentVehicleIndex rather than the index passed in, so
            // nextVehicle, previousVehicle and showLastSelectedVehicle move that first.
            carSetup = vehicles[static_cast<size_t>(i)];
            root->setActive(true);
            if (Scene* s = &scene())
                if (auto* cam = s->findObjectOfType<RotateCamera>()) cam->setTarget(root);
            showName();
            showFigures(i);
            updateOwnedUI();
        } else {
            root->setActive(false);
        }
    }
}

void VehicleSelectController::showName() const {
    SceneObject* c = canvas ? &canvas->object() : nullptr;
    if (!c || !carSetup) return;
    std::string name = carSetup->carName;
    // Works on a copy, so the record's carName, which is also part of the ownership key, keeps its
    // case. The unsigned char parameter is needed because toupper is undefined for negative values
    // other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    for (const char* path : {"MainMenuWindow/CarName/Text", "SelectVehicleWindow/Top/Name/NameText"})
        if (SceneObject* o = c->find(path))
            if (auto* t = o->getComponent<Text>()) t->setText(name);
}

// Looking at an owned car is enough to choose it. From chosen car 0, browsing to owned car 2 makes
// 2 the choice; going on to car 3, not owned, offers its price and leaves the choice at 2, where
// showLastSelectedVehicle returns.
void VehicleSelectController::updateOwnedUI() {
    CarSetup* car = carSetup.get();
    if (!car) return;
    MainMenuController* menu = MainMenuController::ins;
    if (!car->isOwned()) {
        if (menu) menu->showPurchaseUI(car->price);
        return;
    }
    selectedVehicleIndex = currentVehicleIndex;
    if (menu) menu->showOwnedUI();
}

void VehicleSelectController::showLastSelectedVehicle() {
    // The chosen car, which a purchase or a visit to an owned car may have changed since the garage
    // opened: going back must not hand the player the car stored at the start, which PLAY would race.
    currentVehicleIndex = selectedVehicleIndex;
    showVehicle(selectedVehicleIndex);
}

// ---------------------------------------------------------------------------------------------
// Figures

void VehicleSelectController::OnSpeedTypeChanged() {
    // The figures are found by list position, so the shown record is searched for in the list.
    // Nothing happens when no car is shown yet.
    for (int i = 0; i < vehicleCount(); ++i)
        if (carSetup && vehicles[static_cast<size_t>(i)].get() == carSetup.get()) showFigures(i);
}

void VehicleSelectController::showFigures(int index) const {
    SceneObject* c = canvas ? &canvas->object() : nullptr;
    SceneObject* rows = c ? c->find("SelectVehicleWindow/Figures") : nullptr;
    if (!rows) return;
    // The figures list may be shorter than the car list; the whole block is hidden for a car
    // beyond its end, so the previous car's numbers do not stay on screen.
    const bool known = index >= 0 && index < static_cast<int>(figures.size());
    rows->setActive(known);
    if (!known) return;
    const CarFigures& f = figures[static_cast<size_t>(index)];
    // The unit setting is 1 for mph and 2 for km/h; the settings window can change it in the garage.
    // The settings manager holds it once it has loaded (on start, after the showroom's creation).
    const SettingsManager* settings = SettingsManager::ins;
    // A quality of 0 is taken to mean the settings are not loaded yet. The stored unit then
    // decides, with mph when none is stored.
    const int unit = settings && settings->quality != 0 ? settings->speedType : Prefs::getInt(prefkeys::kSpeedType, 1);
    const bool kmh = unit == 2;
    auto set = [&](const char* path, const std::string& value) {
        if (SceneObject* o = rows->find(path))
            if (auto* t = o->getComponent<Text>()) t->setText(value);
    };
    // Each unit has its own measured time, as 60 mph is about 96.6 km/h and not 100. A time of 0
    // is shown as a dash.
    const float sprint = kmh ? f.zeroTo100 : f.zeroTo60Mph;
    set("TopSpeed/Value", kmh ? format::f0(f.topSpeed) + " KM/H" : format::f0(f.topSpeed / kKmhPerMph) + " MPH");
    set("Sprint/Caption", kmh ? "0-100 KM/H" : "0-60 MPH");
    set("Sprint/Value", sprint > 0 ? format::fixed(sprint, 1) + " S" : "-");
    set("Drive/Value", f.drive == 1 ? "ALL WHEELS" : "REAR WHEELS");
}

void VehicleSelectController::nextVehicle() {
    // Has to come before the index moves: currentBlink finds the lights through
    // currentVehicleIndex, so afterwards it would reach the new car and leave the old one
    // blinking.
    stopBlink();
    const int n = vehicleCount();
    // An empty list would make the remainder below a division by zero.
    if (n == 0) return;
    currentVehicleIndex = (currentVehicleIndex + 1) % n;
    showVehicle(currentVehicleIndex);
    playClick();
}

void VehicleSelectController::previousVehicle() {
    stopBlink();
    const int n = vehicleCount();
    if (n == 0) return;
    // Adding n keeps the left side from going negative, because in C++ -1 % 5 is -1. With 5 cars,
    // stepping back from 0 gives (0 - 1 + 5) % 5 = 4.
    currentVehicleIndex = (currentVehicleIndex - 1 + n) % n;
    showVehicle(currentVehicleIndex);
    playClick();
}

void VehicleSelectController::OnVehiclePurchased(int index) {
    if (index < 0 || index >= vehicleCount() || !vehicles[static_cast<size_t>(index)]) return;
    // Marked as owned before the car is shown, because showVehicle asks isOwned to pick between
    // the purchase and the owned controls.
    vehicles[static_cast<size_t>(index)]->setOwned(true);
    showVehicle(index);
}

void VehicleSelectController::OnWheelTouched(int wheelPos) {
    if (carSetup) carSetup->toggleCamberValue(wheelPos);
}

// ---------------------------------------------------------------------------------------------
// Paint

bool VehicleSelectController::isOn(const Ref<Toggle>& t) const { return t && t->getIsOn(); }

void VehicleSelectController::setSliderShown(const Ref<Slider>& s, bool shown) const {
    if (s) s->object().setActive(shown);
}

// Paints the part of the first toggle found on, in the order below; with none on, the car is left
// alone. Gloss goes only to the main body colour and opacity only to the windows, each with a
// fallback when its slider is absent.
void VehicleSelectController::setColor() {
    CarSetup* car = carSetup.get();
    if (!car || !redSlider || !greenSlider || !blueSlider) return;
    const Color c{redSlider->getValue(), greenSlider->getValue(), blueSlider->getValue(), 1};
    if (isOn(primaryPaintToggle)) car->setBodyColor(c, glossSlider ? glossSlider->getValue() : 0.95f, -1);
    else if (isOn(secondaryPaintToggle)) car->setBodyColor2(c);
    else if (isOn(rimsPaintToggle)) car->setRimColor(c);
    else if (isOn(calipersPaintToggle)) car->setCaliperColor(c);
    else if (isOn(windowsPaintToggle)) car->setWindowColor({c.r, c.g, c.b, opacitySlider ? opacitySlider->getValue() : 1.0f});
}

void VehicleSelectController::setTransparency() {
    if (carSetup && opacitySlider) carSetup->setWindowColor({0, 0, 0, opacitySlider->getValue()});
}

// Loads the sliders from the shown car for the part being painted, and shows only the extra slider
// that part uses. Call it after the car or the active toggle has changed, or the next slider move
// would mix in another part's colour.
void VehicleSelectController::setColorSlidersValue() {
    CarSetup* car = carSetup.get();
    if (!car) return;
    // Set without notifying, since the sliders are filled one by one: a change handler running
    // after red alone would paint the car with the new red and the old green and blue.
    auto put = [](const Ref<Slider>& s, float v) {
        if (s) s->setValueWithoutNotify(v);
    };
    auto rgb = [&](const Color& c) {
        put(redSlider, c.r);
        put(greenSlider, c.g);
        put(blueSlider, c.b);
    };
    if (isOn(primaryPaintToggle)) {
        const Color c = car->getBodyColor();
        rgb(c);
        put(glossSlider, car->getBodyGloss());
        put(opacitySlider, c.a);
        setSliderShown(glossSlider, true);
        setSliderShown(opacitySlider, false);
    } else if (isOn(secondaryPaintToggle) || isOn(rimsPaintToggle) || isOn(calipersPaintToggle)) {
        // These three parts have neither gloss nor opacity to edit, so they share one branch and
        // both extra sliders are hidden.
        const Color c = isOn(secondaryPaintToggle) ? car->getBodyColor2()
                        : isOn(rimsPaintToggle)    ? car->getRimsColor()
                                                   : car->getCalipersColor();
        rgb(c);
        put(glossSlider, 0.95f);
        put(opacitySlider, c.a);
        setSliderShown(glossSlider, false);
        setSliderShown(opacitySlider, false);
    } else if (isOn(windowsPaintToggle)) {
        const Color c = car->getWindowsColor();
        rgb(c);
        put(opacitySlider, c.a);
        put(glossSlider, 0.95f);
        setSliderShown(glossSlider, false);
        setSliderShown(opacitySlider, true);
    } else {
        // With no part picked the sliders go to opaque black, and whichever extra slider was
        // showing stays as it was.
        rgb({0, 0, 0, 1});
        put(glossSlider, 0.95f);
        put(opacitySlider, 1.0f);
    }
}

void VehicleSelectController::setTransparencySliderValue() {
    if (carSetup && opacitySlider) opacitySlider->setValueWithoutNotify(carSetup->getWindowsColor().a);
}

void VehicleSelectController::OnPaintToggleClicked(Toggle* t) {
    // Switching parts can report the toggle going off as well as the one coming on; only the
    // latter names the part to load.
    if (t && t->getIsOn()) setColorSlidersValue();
}

void VehicleSelectController::resetPaintUI() {
    // The toggles change silently so that OnPaintToggleClicked does not run halfway through. The
    // sliders are loaded once, at the end, when the primary toggle is the only one on.
    for (const Ref<Toggle>* t : {&secondaryPaintToggle, &rimsPaintToggle, &calipersPaintToggle, &windowsPaintToggle})
        if (*t) (*t)->setIsOnWithoutNotify(false);
    if (primaryPaintToggle) primaryPaintToggle->setIsOnWithoutNotify(true);
    setSliderShown(glossSlider, true);
    setSliderShown(opacitySlider, false);
    setColorSlidersValue();
}

// ---------------------------------------------------------------------------------------------
// Lights

void VehicleSelectController::setBlinkButtonColor(bool blinking) const {
    if (SceneObject* b = blinkButton.get())
        if (auto* image = b->getComponent<Image>()) image->setColor(blinking ? Color{0, 1, 0, 1} : Color{1, 1, 1, 1});
}

// Goes by currentVehicleIndex, not carSetup, and searches below the root, as the lights need not
// be on the root itself.
HazardLights* VehicleSelectController::currentBlink() const {
    SceneObject* root = getVehicleRoot(currentVehicleIndex);
    return root ? root->getComponentInChildren<HazardLights>(true) : nullptr;
}

void VehicleSelectController::blinkLights() {
    HazardLights* blink = currentBlink();
    // toggleBlink both switches the lights and supplies the state the button shows. A car without
    // hazard lights gives false, so the button stays white.
    setBlinkButtonColor(blink && blink->toggleBlink());
    playClick();
}

// Works when nothing is blinking or the car has no lights; the button returns to white in either
// case.
void VehicleSelectController::stopBlink() {
    if (HazardLights* blink = currentBlink()) blink->stopBlink();
    setBlinkButtonColor(false);
}

}  // namespace cs

/*
 * Keeps one car's look and tuning: paint, wheel camber, upgrade levels, ownership and brake lamps.
 * On creation it gathers the wheel and caliper renderers, logs wrong material indices, then loads
 * the stored values. The paint setters write property blocks through editBlock() and remember the
 * colour in a field; saveColors() stores those fields, so painting alone does not persist. Stored
 * paint is used only for an owned car whose _Stock entry is not 1. Camber goes to the
 * WheelTransform looked up at creation, while the tail lights swap whole materials instead of
 * editing blocks.
 */
#include "garage/CarSetup.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/Material.h"
#include "core/render/MaterialProperties.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/SceneObject.h"
#include "settings/Palette.h"
#include "vehicle/WheelTransform.h"

namespace cs {

namespace {

// Property values the body paint always gets with a new colour.
constexpr Color kClearCoatTint{0.8f, 0.8f, 0.8f, 1};
constexpr float kHighlight = 0.4f;
// Only the alpha is read: brakeLightsON() takes the colour from the palette and the 0.7 from here.
constexpr Color kBrakeLightsOn{0.7f, 0, 0, 0.7f};
constexpr Color kBrakeLightsOff{0, 0, 0, 1};

// Factory defaults of the stored custom paint (a key that was never written).
constexpr float kDefaultBody = 0.9f;
constexpr float kDefaultBody2Factor = 0.9f;  // the second colour defaults to a darker body colour
constexpr float kDefaultGloss = 0.95f;
constexpr float kDefaultWindow = 0.0f;
constexpr float kDefaultWindowAlpha = 0.5f;
constexpr float kDefaultRims = 0.2f;
constexpr float kDefaultCalipers = 0.3f;
// One step of the tap cycle, so a car with no stored camber starts on the middle of 0, 8 and 16
// degrees.
constexpr float kDefaultCamber = 8.0f;

// One block for every record: the paint setters run as often as the visual randomiser repaints,
// so they allocate nothing per call. Used and released within one call (main thread only).
MaterialPropertyBlock& sharedBlock() {
    // Built on first use and kept from then on. An edit callback must not call editBlock() itself,
    // because both calls would work on this one block.
    static MaterialPropertyBlock block;
    return block;
}

// Stored levels are whole numbers 0..20; anything else in the store (an edited or damaged file)
// must not give a car hundreds of extra horsepower.
float wholeLevel(float level) {
    // clamp() would let NaN through, since comparisons with it are false, so it is caught first.
    // Infinity also becomes 0 here, not the maximum.
    if (!std::isfinite(level)) return 0;
    // 7.6 becomes 8, -3 becomes 0 and 35 becomes 20.
    return std::clamp(std::round(level), 0.0f, CarSetup::kMaxUpgrade);
}

// Reads the shared material, not a property block, so it gives the factory colour and not applied
// paint. A missing renderer or material gives clear; callers ask hasMaterial() first so that clear
// never replaces a field's value.
Color mainColor(const MeshRenderer* r, int index) {
    const MaterialPtr m = r ? r->sharedMaterial(index) : nullptr;
    return m ? m->getColor("_Color", Color::white()) : Color::clear();
}

bool hasMaterial(const MeshRenderer* r, int index) { return r && r->sharedMaterial(index) != nullptr; }

}  // namespace

// Lists the authored fields only. Ownership, colours, camber and upgrade levels are left out
// because initializeValues() takes them from the preference store or the materials.
void CarSetup::describe(Fields<CarSetup>& f) {
    f.add("carName", &CarSetup::carName);
    f.add("bodyMaterialIndex", &CarSetup::bodyMaterialIndex);
    f.add("rimMaterialIndex", &CarSetup::rimMaterialIndex);
    f.add("windowMaterialIndex", &CarSetup::windowMaterialIndex);
    f.add("brakeLightsMaterialIndex", &CarSetup::brakeLightsMaterialIndex);
    f.add("caliperMaterialIndex", &CarSetup::caliperMaterialIndex);
    f.add("wheelsParent", &CarSetup::wheelsParent);
    f.add("calipersParent", &CarSetup::calipersParent);
    f.add("brakeLightTransforms", &CarSetup::brakeLightTransforms);
    f.add("windowTransforms", &CarSetup::windowTransforms);
    f.add("rimTransforms", &CarSetup::rimTransforms);
    f.add("mainTextures", &CarSetup::mainTextures);
    f.add("price", &CarSetup::price);
}

// The renderers and wheelTransform must be found before initializeValues() runs: factory colours
// are read from the first wheel and caliper, and sendCamber() silently does nothing without a
// wheelTransform.
void CarSetup::OnCreate() {
    rearCamberValueIndex = 0;
    frontCamberValueIndex = 0;
    collectWheelMeshes();
    collectCalipers();
    wheelTransform = getComponentInParent<WheelTransform>();

    // Authoring checks: a wrong index would paint nothing (or the wrong part) without a word.
    const std::string where = object().path() + " [CarSetup].";
    if (carName.empty()) Log::error("garage", where + "carName: empty, so this car's store keys would be shared with other cars");
    MeshRenderer* own = getComponent<MeshRenderer>();
    if (!hasMaterial(own, bodyMaterialIndex))
        Log::error("garage", where + "bodyMaterialIndex: " + std::to_string(bodyMaterialIndex) + " is not a material of this object's renderer");
    // Each checker carries its own reported flag, so a field logs one renderer at most, however
    // many are visited. The loops call the same lambda object throughout, which is what keeps the
    // flag alive between renderers.
    auto check = [&](int index, const char* field) {
        return [&where, index, field, reported = false](const MeshRenderer* r) mutable {
            if (reported || hasMaterial(r, index)) return;
            Log::error("garage", where + field + ": " + std::to_string(index) + " is not a material of the renderer of " + r->object().path());
            reported = true;
        };
    };
    forEachListedOrOwn(windowTransforms, check(windowMaterialIndex, "windowMaterialIndex"));
    forEachListedOrOwn(brakeLightTransforms, check(brakeLightsMaterialIndex, "brakeLightsMaterialIndex"));
    forEachRim(check(rimMaterialIndex, "rimMaterialIndex"));
    // Named outside the loop so that one flag serves all calipers; building the checker inside
    // would log once per caliper.
    auto caliperCheck = check(caliperMaterialIndex, "caliperMaterialIndex");
    for (const auto& c : calipers)
        if (c) caliperCheck(c.get());

    initializeValues();
}

// ---------------------------------------------------------------------------------------------
// Persistence

void CarSetup::initializeValues() {
    bOwned = Prefs::getInt(key("_Owned"), 0) == 1;
    // Has to run before loadColors(), which applies stored paint only when bOwned is true.
    checkDefaultOwned();
    loadColors();
    loadCamberValue();
    loadUpgrades();
}

void CarSetup::checkDefaultOwned() {
    // A price of 0 means the player owns the car from the start. bOwned is set before the stored
    // record is looked at, so it is right even when nothing needs writing, and the early return
    // spares a save each time the car is created.
    if (price != 0) return;
    bOwned = true;
    if (Prefs::getInt(key("_Owned"), 0) == 1) return;  // already on record: nothing to write
    Prefs::setInt(key("_Owned"), 1);
    Prefs::save();
}

void CarSetup::loadColors() {
    // A car that was never painted has no _Stock entry, reads as 1 and takes the factory path
    // below. So does a car that is not owned, even if paint is stored for it.
    if (Prefs::getInt(key("_Stock"), 1) != 1 && bOwned) {
        const float r = Prefs::getFloat(key("_BodyColor_R"), kDefaultBody);
        const float g = Prefs::getFloat(key("_BodyColor_G"), kDefaultBody);
        const float b = Prefs::getFloat(key("_BodyColor_B"), kDefaultBody);
        // The default follows the loaded first colour channel by channel: a red of 0.5 with no
        // second red stored gives 0.45.
        const float r2 = Prefs::getFloat(key("_BodyColor2_R"), r * kDefaultBody2Factor);
        const float g2 = Prefs::getFloat(key("_BodyColor2_G"), g * kDefaultBody2Factor);
        const float b2 = Prefs::getFloat(key("_BodyColor2_B"), b * kDefaultBody2Factor);
        const float gloss = Prefs::getFloat(key("_BodyGloss"), kDefaultGloss);
        const Color window{Prefs::getFloat(key("_WindowsColor_R"), kDefaultWindow),
                           Prefs::getFloat(key("_WindowsColor_G"), kDefaultWindow),
                           Prefs::getFloat(key("_WindowsColor_B"), kDefaultWindow),
                           Prefs::getFloat(key("_WindowsColor_A"), kDefaultWindowAlpha)};
        // Only the window colour has a stored alpha; rims, calipers and both body colours keep the
        // alpha their field already holds.
        const Color rims{Prefs::getFloat(key("_RimsColor_R"), kDefaultRims), Prefs::getFloat(key("_RimsColor_G"), kDefaultRims),
                         Prefs::getFloat(key("_RimsColor_B"), kDefaultRims), rimsColor.a};
        const Color calipersPaint{Prefs::getFloat(key("_CalipersColor_R"), kDefaultCalipers),
                                  Prefs::getFloat(key("_CalipersColor_G"), kDefaultCalipers),
                                  Prefs::getFloat(key("_CalipersColor_B"), kDefaultCalipers), calipersColor.a};
        // The livery index is not part of the stored paint, so -1 selects the material's own
        // texture.
        setBodyColor({r, g, b, bodyColor.a}, gloss, -1);
        setBodyColor2({r2, g2, b2, bodyColor2.a});
        setWindowColor(window);
        setRimColor(rims);
        setCaliperColor(calipersPaint);
        return;
    }

    // Factory paint: whatever the car's materials say, nothing applied.
    if (const MeshRenderer* own = getComponent<MeshRenderer>())
        if (const MaterialPtr m = own->sharedMaterial(bodyMaterialIndex)) {
            bodyColor = m->getColor("_Color", Color::white());
            bodyColor2 = m->getColor("_ColOut", Color::white());
            bodyGloss = m->getFloat("_GlossOut", kDefaultGloss);
        }
    // Follows the choice made by forEachListedOrOwn(), but looks at the first entry only. If that
    // entry is null, window stays null, hasMaterial() fails and windowsColor keeps its value.
    const MeshRenderer* window = nullptr;
    if (windowTransforms.empty()) window = getComponent<MeshRenderer>();
    else if (windowTransforms.front()) window = windowTransforms.front()->getComponent<MeshRenderer>();
    if (hasMaterial(window, windowMaterialIndex)) windowsColor = mainColor(window, windowMaterialIndex);
    // Same precedence as forEachRim(): a non-empty rim list rules out the wheel meshes, even when
    // its first entry is null.
    const MeshRenderer* rim = nullptr;
    if (!rimTransforms.empty()) {
        if (rimTransforms.front()) rim = rimTransforms.front()->getComponent<MeshRenderer>();
    } else if (!wheelMeshes.empty()) {
        rim = wheelMeshes.front().get();
    }
    if (hasMaterial(rim, rimMaterialIndex)) rimsColor = mainColor(rim, rimMaterialIndex);
    if (!calipers.empty() && hasMaterial(calipers.front().get(), caliperMaterialIndex))
        calipersColor = mainColor(calipers.front().get(), caliperMaterialIndex);
}

// Stores the remembered fields, not what the renderers show, so it has to follow the setters whose
// colours are to be kept.
void CarSetup::saveColors() {
    Prefs::setFloat(key("_BodyColor_R"), bodyColor.r);
    Prefs::setFloat(key("_BodyColor_G"), bodyColor.g);
    Prefs::setFloat(key("_BodyColor_B"), bodyColor.b);
    Prefs::setFloat(key("_BodyColor2_R"), bodyColor2.r);
    Prefs::setFloat(key("_BodyColor2_G"), bodyColor2.g);
    Prefs::setFloat(key("_BodyColor2_B"), bodyColor2.b);
    Prefs::setFloat(key("_BodyGloss"), bodyGloss);
    Prefs::setFloat(key("_WindowsColor_R"), windowsColor.r);
    Prefs::setFloat(key("_WindowsColor_G"), windowsColor.g);
    Prefs::setFloat(key("_WindowsColor_B"), windowsColor.b);
    Prefs::setFloat(key("_WindowsColor_A"), windowsColor.a);
    Prefs::setFloat(key("_RimsColor_R"), rimsColor.r);
    Prefs::setFloat(key("_RimsColor_G"), rimsColor.g);
    Prefs::setFloat(key("_RimsColor_B"), rimsColor.b);
    Prefs::setFloat(key("_CalipersColor_R"), calipersColor.r);
    Prefs::setFloat(key("_CalipersColor_G"), calipersColor.g);
    Prefs::setFloat(key("_CalipersColor_B"), calipersColor.b);
    // From here on loadColors() uses the stored paint, provided the car is owned. The flag goes
    // into the same save as the colours, so it is not set without them.
    Prefs::setInt(key("_Stock"), 0);
    Prefs::save();  // one transaction: a kill never leaves half a paint job on disk
}

void CarSetup::loadUpgrades() {
    topSpeedUpgrade = wholeLevel(Prefs::getFloat(key("_TopSpeedUpgrade"), 0));
    accelerationUpgrade = wholeLevel(Prefs::getFloat(key("_AccelerationUpgrade"), 0));
    brakesUpgrade = wholeLevel(Prefs::getFloat(key("_BrakesUpgrade"), 0));
}

// Levels pass through wholeLevel() before reaching both field and store, so the two agree: a top
// speed of 12.4 is kept and stored as 12.
void CarSetup::saveUpgrades(float topSpeed, float accel, float brakes) {
    topSpeedUpgrade = wholeLevel(topSpeed);
    accelerationUpgrade = wholeLevel(accel);
    brakesUpgrade = wholeLevel(brakes);
    Prefs::setFloat(key("_TopSpeedUpgrade"), topSpeedUpgrade);
    Prefs::setFloat(key("_AccelerationUpgrade"), accelerationUpgrade);
    Prefs::setFloat(key("_BrakesUpgrade"), brakesUpgrade);
    Prefs::save();
}

// toggleCamberValue() and setCamberValue() change only the shown camber; it survives a reload once
// this has run. In camberValue, x is the front and y the rear.
void CarSetup::saveCamberValue() {
    Prefs::setFloat(key("_CamberValueFront"), camberValue.x);
    Prefs::setFloat(key("_CamberValueRear"), camberValue.y);
    Prefs::save();
}

void CarSetup::loadCamberValue() {
    camberValue = {Prefs::getFloat(key("_CamberValueFront"), kDefaultCamber), Prefs::getFloat(key("_CamberValueRear"), kDefaultCamber)};
    sendCamber();
}

// ---------------------------------------------------------------------------------------------
// Ownership

void CarSetup::setOwned(bool owned) {
    bOwned = owned;
    Prefs::setInt(key("_Owned"), owned ? 1 : 0);
    Prefs::save();
}

// Changes the stored record only; bOwned and the paint on show are left alone by this call. The
// stored colours stay too, but _Stock at 1 makes loadColors() pass over them. A free car is
// skipped, as checkDefaultOwned() would grant it again.
void CarSetup::resetCarPurchase() {
    if (price == 0) return;
    Prefs::setInt(key("_Owned"), 0);
    Prefs::setInt(key("_Stock"), 1);
    Prefs::save();
}

// ---------------------------------------------------------------------------------------------
// Paint

template <class Edit>
void CarSetup::editBlock(MeshRenderer* renderer, int index, Edit&& edit) const {
    // Indices outside the renderer's block range would assert inside the renderer; the creation
    // check has already named them.
    if (!renderer || index < 0 || index >= 64) return;
    MaterialPropertyBlock& block = sharedBlock();
    block.clear();
    // Starts from the values the renderer already holds for this material, so an edit that sets
    // one property, as setBodyColor2() does, keeps the others.
    renderer->getPropertyBlock(block, index);
    edit(block);
    renderer->setPropertyBlock(block, index);
    // Lets go of what the block refers to, such as a livery texture, which the static block would
    // otherwise hold until the next edit.
    block.clear();
}

// An empty list means the part belongs to the car's own mesh. A list whose entries are all null or
// have no renderer visits nothing; it does not fall back to the car.
template <class F>
void CarSetup::forEachListedOrOwn(const std::vector<Ref<SceneObject>>& listed, F&& f) const {
    if (listed.empty()) {
        if (MeshRenderer* own = getComponent<MeshRenderer>()) f(own);
        return;
    }
    for (const auto& o : listed)
        if (o)
            if (MeshRenderer* r = o->getComponent<MeshRenderer>()) f(r);
}

// Listed rims win over the meshes under wheelsParent. Unlike forEachListedOrOwn() there is no
// fallback to the car's own renderer, which would put rim paint on the body, so a car with neither
// gets no rim paint.
template <class F>
void CarSetup::forEachRim(F&& f) const {
    if (!rimTransforms.empty()) {
        for (const auto& o : rimTransforms)
            if (o)
                if (MeshRenderer* r = o->getComponent<MeshRenderer>()) f(r);
        return;
    }
    for (const auto& w : wheelMeshes)
        if (w) f(w.get());
}

void CarSetup::collectWheelMeshes() {
    // Emptied first because setRimColor() may collect again, and a wheel must not be listed twice.
    wheelMeshes.clear();
    if (wheelsParent)
        for (MeshRenderer* r : wheelsParent->getComponentsInChildren<MeshRenderer>(true)) wheelMeshes.emplace_back(r);
}

void CarSetup::collectCalipers() {
    calipers.clear();
    if (calipersParent)
        for (MeshRenderer* r : calipersParent->getComponentsInChildren<MeshRenderer>(true)) calipers.emplace_back(r);
}

// Any index outside mainTextures, -1 included, means no livery; with three textures, 0 to 2 select
// one. Under a livery the material colour is white so the texture is not tinted, but bodyColor
// still remembers the colour passed in, and that is what saveColors() stores.
void CarSetup::setBodyColor(const Color& color, float gloss, int textureIndex) {
    const bool textured = textureIndex >= 0 && textureIndex < static_cast<int>(mainTextures.size());
    const TexturePtr livery = textured ? mainTextures[static_cast<size_t>(textureIndex)] : nullptr;
    editBlock(getComponent<MeshRenderer>(), bodyMaterialIndex, [&](MaterialPropertyBlock& b) {
        b.setColor("_Color", textured ? Color::white() : color);
        // No livery means the material's own texture: a livery chosen earlier must not stay on.
        if (textured) b.setTexture("_MainTex", livery);
        else b.properties().remove(propertyId("_MainTex"));
        b.setFloat("_GlossOut", gloss);
        b.setFloat("_GlossIn", gloss);
        b.setColor("_ColIn", kClearCoatTint);
        b.setFloat("_Highlight", kHighlight);
    });
    bodyColor = color;
    bodyGloss = gloss;
}

void CarSetup::setBodyColor2(const Color& color) {
    // setBodyColor() does not touch _ColOut, so the two setters can be called in either order.
    editBlock(getComponent<MeshRenderer>(), bodyMaterialIndex, [&](MaterialPropertyBlock& b) { b.setColor("_ColOut", color); });
    bodyColor2 = color;
}

void CarSetup::setRimColor(const Color& color) {
    // Collects again when the list is empty or its first wheel has gone null; later entries are
    // not examined here, and forEachRim() skips null ones. With rims listed the wheel meshes are
    // not used, so the step is left out.
    if (rimTransforms.empty() && (wheelMeshes.empty() || !wheelMeshes.front())) collectWheelMeshes();
    forEachRim([&](MeshRenderer* r) { editBlock(r, rimMaterialIndex, [&](MaterialPropertyBlock& b) { b.setColor("_Color", color); }); });
    rimsColor = color;
}

void CarSetup::setCaliperColor(const Color& color) {
    if (calipers.empty() || !calipers.front()) collectCalipers();
    for (const auto& c : calipers)
        if (c) editBlock(c.get(), caliperMaterialIndex, [&](MaterialPropertyBlock& b) { b.setColor("_Color", color); });
    calipersColor = color;
}

void CarSetup::setWindowColor(const Color& color) {
    forEachListedOrOwn(windowTransforms, [&](MeshRenderer* r) {
        editBlock(r, windowMaterialIndex, [&](MaterialPropertyBlock& b) { b.setColor("_Color", color); });
    });
    windowsColor = color;
}

// Draws paint and camber and applies them through the usual setters, so the fields follow the new
// look. Nothing is written to the store.
void CarSetup::randomizeVisuals() {
    // The order of the draws is fixed, so a seeded run paints the same opponents.
    const float r = Random::range(0.0f, 1.0f);
    const float g = Random::range(0.0f, 1.0f);
    const float b = Random::range(0.0f, 1.0f);
    // One factor for all three channels darkens the second colour without shifting its hue: 0.5,
    // 0.2, 0.1 at 0.8 gives 0.4, 0.16, 0.08.
    const float darken = Random::range(0.8f, 0.9f);
    // The upper end of an integer draw is excluded: −1 (no livery) up to the second-to-last livery.
    const int texture = Random::range(-1, getGetTextureCount() - 1);
    const float gloss = Random::range(0.2f, 1.0f);
    setBodyColor({r, g, b, 1}, gloss, texture);
    setBodyColor2({std::max(r * darken, 0.0f), std::max(g * darken, 0.0f), std::max(b * darken, 0.0f), 1});

    const float rimR = Random::range(0.0f, 0.7f);
    const float rimG = Random::range(0.0f, 0.7f);
    const float rimB = Random::range(0.0f, 0.7f);
    setRimColor({rimR, rimG, rimB, 1});

    // Draws 0, 1 or 2, as the upper end is excluded, so caliperColors needs at least three
    // entries.
    setCaliperColor(caliperColors[static_cast<size_t>(Random::range(0, 3))]);

    const float wr = Random::range(0.0f, 0.5f);
    const float wg = Random::range(0.0f, 0.5f);
    const float wb = Random::range(0.0f, 0.5f);
    const float wa = Random::range(0.2f, 0.9f);
    setWindowColor({wr, wg, wb, wa});

    // Front and rear are drawn separately, each 0, 1 or 2 steps; with steps of 7 degrees, draws of
    // 2 and 1 give 14 in front and 7 at the rear.
    const int front = Random::range(0, 3);
    const int rear = Random::range(0, 3);
    camberValue = {kRandomCamberStep * static_cast<float>(front), kRandomCamberStep * static_cast<float>(rear)};
    sendCamber();
}

// ---------------------------------------------------------------------------------------------
// Camber

namespace {

// The step of the cycle (0, 8, 16 degrees) nearest to a shown camber; a value outside the cycle
// (an opponent's 7 or 14, a stored 20) counts as the step it is closest to.
int camberStepOf(float degrees) {
    // 7 / 8 = 0.875 rounds to step 1 and 14 / 8 = 1.75 to step 2. 20 / 8 = 2.5 rounds away from
    // zero to 3, which the clamp brings back to 2.
    const int step = static_cast<int>(std::lround(degrees / CarSetup::kCamberStep));
    return std::clamp(step, 0, 2);
}

}  // namespace

// wheelPos is 1 for the front and 0 for the rear; any other value changes nothing and just sends
// the current camber again.
void CarSetup::toggleCamberValue(int wheelPos) {
    // A tap moves on from what the wheel shows: a car loaded at 8 degrees goes to 16, then 0, then 8.
    // The step index follows the shown value, so a camber loaded, set or randomised is never
    // skipped back to the start of the cycle.
    if (wheelPos == 1) {
        // From 14 degrees: step 2, plus 1, modulo 3 is 0, so the front goes to 0 degrees.
        frontCamberValueIndex = (camberStepOf(camberValue.x) + 1) % 3;
        camberValue.x = static_cast<float>(frontCamberValueIndex) * kCamberStep;
    } else if (wheelPos == 0) {
        rearCamberValueIndex = (camberStepOf(camberValue.y) + 1) % 3;
        camberValue.y = static_cast<float>(rearCamberValueIndex) * kCamberStep;
    }
    sendCamber();
}

void CarSetup::setCamberValue(const Vec2& value) {
    camberValue = value;
    sendCamber();
}

void CarSetup::sendCamber() {
    // Without a WheelTransform camberValue is still kept and can be saved; it just isn't passed
    // on.
    if (WheelTransform* w = wheelTransform.get()) w->setCamberValue(camberValue.x, camberValue.y);
}

// ---------------------------------------------------------------------------------------------
// Upgrades

void CarSetup::storeUpgrade(const char* suffix, float level) {
    Prefs::setFloat(key(suffix), level);
    Prefs::save();
}

// Handles no payment and does not report a refusal, so a caller that charges for the step has to
// ask canUpgradeTopSpeed() before taking the money. The same holds for the other two upgrades.
void CarSetup::upgradeTopSpeed() {
    if (!canUpgradeTopSpeed()) return;
    // Loaded and saved levels are already whole, so adding 1 keeps them whole without another
    // wholeLevel() call.
    topSpeedUpgrade += 1;
    storeUpgrade("_TopSpeedUpgrade", topSpeedUpgrade);
}

void CarSetup::upgradeAcceleration() {
    if (!canUpgradeAcceleration()) return;
    accelerationUpgrade += 1;
    storeUpgrade("_AccelerationUpgrade", accelerationUpgrade);
}

void CarSetup::upgradeBrakes() {
    if (!canUpgradeeBrakes()) return;
    brakesUpgrade += 1;
    storeUpgrade("_BrakesUpgrade", brakesUpgrade);
}

// ---------------------------------------------------------------------------------------------
// Lights

void CarSetup::setBrakeLights(const Color& emission) {
    // Only the emission changes, so the lamps keep their own colour when unlit. With no lamps
    // listed, the car's own renderer is edited at brakeLightsMaterialIndex.
    forEachListedOrOwn(brakeLightTransforms, [&](MeshRenderer* r) {
        editBlock(r, brakeLightsMaterialIndex, [&](MaterialPropertyBlock& b) { b.setColor("_EmissionColor", emission); });
    });
}

// The palette's brake colour (red, or vermillion for colour-blind players) at the lamps' glow.
void CarSetup::brakeLightsON() { setBrakeLights(cueFill(Cue::Brake).withAlpha(kBrakeLightsOn.a)); }

void CarSetup::brakeLightsOFF() { setBrakeLights(kBrakeLightsOff); }

// Copies the renderer's whole material list once, so that showPlayerBraking() can replace single
// slots and hand the full list back. If the renderer's materials are changed elsewhere later, call
// this again, or the next brake change puts the old ones back. Without a renderer the copy stays
// empty.
void CarSetup::setTailLights(TailLights lights) {
    tailLights_ = std::move(lights);
    tailMaterials_.clear();
    if (MeshRenderer* r = tailLights_.renderer.get()) tailMaterials_ = r->sharedMaterials();
}

void CarSetup::showPlayerBraking(bool braking) {
    MeshRenderer* r = tailLights_.renderer.get();
    if (!r) return;
    // A null material or a slot outside the copied list is skipped, so a car with one lamp
    // material can leave the secondary slot at -1.
    auto put = [&](int slot, const MaterialPtr& material) {
        if (material && slot >= 0 && static_cast<size_t>(slot) < tailMaterials_.size())
            tailMaterials_[static_cast<size_t>(slot)] = material;
    };
    put(tailLights_.slot, braking ? tailLights_.on : tailLights_.off);
    // Written last, so it wins if both slots name the same material.
    put(tailLights_.slotSecondary, braking ? tailLights_.onSecondary : tailLights_.offSecondary);
    r->setSharedMaterials(tailMaterials_);
}

}  // namespace cs

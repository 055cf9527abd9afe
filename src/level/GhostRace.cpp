#include "level/GhostRace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/physics/WheelCollider.h"
#include "core/prefs/PreferenceStore.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "garage/CarSetup.h"
#include "level/Game.h"
#include "level/LapChart.h"
#include "settings/Palette.h"
#include "settings/SettingsManager.h"
#include "vehicle/DriftController.h"
#include "vehicle/PhysicsVersion.h"

namespace cs {

namespace {

// Steps of the lap clock per ghost sample: the physics step is fixed, so samples fall on it exactly.
const long kStepsPerSample = std::lround(Ghost::kSampleInterval / Time::kPhysicsStep);

float wrap180(float deg) {
    deg = std::fmod(deg + 180.0f, 360.0f);
    if (deg < 0) deg += 360.0f;
    return deg - 180.0f;
}

void emit(const std::string& line) {
    if (GhostRace::report) GhostRace::report(line);
    else Log::info("Ghost", line);
}

}  // namespace

void GhostRace::describe(Fields<GhostRace>& f) {
    f.add("panel", &GhostRace::panel);
    f.add("deltaLabel", &GhostRace::deltaLabel);
    f.add("refreshInterval", &GhostRace::refreshInterval);
    f.add("ghostColour", &GhostRace::ghostColour);
}

void GhostRace::OnCreate() {
    ins = this;
    DriftController::onPlayerLap.subscribe(this, &GhostRace::OnPlayerLap);
}

void GhostRace::OnStart() {
    switchedOn_ = Prefs::getInt(prefkeys::kGhostsOn, 1) == 1;
    SettingsManager::onSettingsChanged.subscribe(this, &GhostRace::OnSettingsChanged);
    Palette::onPaletteChanged.subscribe(this, &GhostRace::recolourLabel);
}

void GhostRace::OnDestroy() {
    DriftController::onPlayerLap.unsubscribeAll(*this);
    SettingsManager::onSettingsChanged.unsubscribeAll(*this);
    Palette::onPaletteChanged.unsubscribeAll(*this);
    if (ins == this) ins = nullptr;
}

void GhostRace::OnSettingsChanged() {
    // Switched off mid-race the ghost goes at once; switched on it comes back with the next lap.
    switchedOn_ = Prefs::getInt(prefkeys::kGhostsOn, 1) == 1;
    if (!switchedOn_) raced_.reset();
}

float GhostRace::lapClock() const { return static_cast<float>(stepInLap_) * Time::kPhysicsStep; }

bool GhostRace::begin(DriftController& car) {
    begun_ = true;
    Game* game = Game::ins;
    levelName_ = game->getLevelName();
    level_ = game->getLevelToLoad();
    const CarSetup* setup = car.getCarSetup();
    carName_ = setup && !setup->carName.empty() ? setup->carName : car.object().name();

    std::vector<Vec3> points;
    for (AINode* n = AIPath::firstNode(scene()); n && points.size() < 10000; n = n->nextNode.get())
        points.push_back(n->transform().position());
    loop_ = RouteLoop(std::move(points));

    const Quat bodyInverse = car.transform().rotation().inverse();
    for (size_t i = 0; i < 4; ++i)
        if (WheelCollider* w = car.m_WheelColliders[i].get())
            wheelBase_[i] = bodyInverse * (w->transform().position() - car.transform().position());

    std::optional<Ghost> stored = Ghost::load(Prefs::store(), levelName_, carName_);
    if (stored) storedLap_ = stored->lapTime;
    if (stored && switchedOn_) {
        raced_ = std::move(stored);
        tracker_ = GhostDelta(*raced_);
        if (runMaxAbsDelta < 0) runMaxAbsDelta = 0;
    }
    recording_ = Ghost();
    return true;
}

GhostPose GhostRace::poseOf(DriftController& car) {
    GhostPose p;
    p.position = car.transform().position();
    p.rotation = car.transform().rotation();
    const Quat bodyInverse = p.rotation.inverse();
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = car.m_WheelColliders[i].get();
        if (!w) continue;
        Vec3 position;
        Quat rotation;
        w->GetWorldPose(position, rotation);
        GhostWheel& g = p.wheels[i];
        g.steer = w->steerAngle;
        g.height = (bodyInverse * (position - p.position)).y - wheelBase_[i].y;
        // The pose gives the roll within a turn; the wheel's speed says how many turns it made.
        const Quat roll = Quat::angleAxis(g.steer, Vec3::up()).inverse() * (bodyInverse * rotation);
        const float measured = 2.0f * std::atan2(roll.x, roll.w) * 57.29578f;
        const float predicted = spin_[i];  // advanced by the wheel's speed every step (OnPhysicsStep)
        spin_[i] = predicted + wrap180(measured - predicted);
        g.spin = spin_[i];
    }
    return p;
}

void GhostRace::OnPhysicsStep() {
    GameManager* gm = GameManager::ins;
    Game* game = Game::ins;
    if (ended_ || !gm || !game || gm->gameState != GameState::Running) return;
    if (game->isFreeRide() || game->isParkingMission()) return;
    DriftController* car = game->getPlayerCar();
    if (!car) return;
    if (car->trackCompleted) {
        ended_ = true;
        return;
    }
    if (!begun_) begin(*car);
    // The wheels' turns are counted every step from their speed (a fast wheel turns more than half
    // a turn between samples); the whole pose is read only for a sample.
    for (size_t i = 0; i < 4; ++i)
        if (const WheelCollider* w = car->m_WheelColliders[i].get()) spin_[i] += w->rpm() * 6.0f * Time::kPhysicsStep;
    if (stepInLap_ % kStepsPerSample == 0) recording_.samples.push_back(poseOf(*car));
    if (raced_) delta_ = tracker_.sample(car->transform().position(), lapClock());
    ++stepInLap_;
}

void GhostRace::OnPlayerLap() {
    Game* game = Game::ins;
    DriftController* car = game ? game->getPlayerCar() : nullptr;
    if (!begun_ || !car) return;
    const float lapTime = lapClock();
    // The lap ends where the car crossed the line, between two samples or on one.
    recording_.samples.push_back(poseOf(*car));
    recording_.lapTime = lapTime;
    recording_.level = level_;
    recording_.levelName = levelName_;
    recording_.car = carName_;
    recording_.physicsVersion = kPhysicsVersion;

    const std::string delta = raced_ ? deltaText(lapTime - raced_->lapTime) : "none";
    const bool faster = recording_.samples.size() >= 2 && lapTime > 0 && (storedLap_ < 0 || lapTime < storedLap_);
    if (faster) {
        recording_.store(Prefs::store());
        Prefs::save();  // inside the lap's transaction: commits with the best lap time
        storedLap_ = lapTime;
    }
    emit("lap: n=" + std::to_string(car->lapsCompleted) + " time=" + format::fixed(lapTime, 2) +
         " best=" + format::fixed(car->bestLap, 2) + " ghost_delta=" + delta);
    // The lap chart compares the lap with the ghost it raced (before a faster lap takes its place).
    if (raced_ && LapChart::ins) LapChart::ins->setReference(ghostTrace(), "GHOST");
    // The next lap races the best one.
    if (faster && switchedOn_) {
        raced_ = std::move(recording_);
        tracker_ = GhostDelta(*raced_);
        if (runMaxAbsDelta < 0) runMaxAbsDelta = 0;
    }
    if (!raced_ && switchedOn_) {  // switched back on during the race
        if (std::optional<Ghost> stored = Ghost::load(Prefs::store(), levelName_, carName_)) {
            raced_ = std::move(stored);
            tracker_ = GhostDelta(*raced_);
            if (runMaxAbsDelta < 0) runMaxAbsDelta = 0;
        }
    }
    recording_ = Ghost();
    tracker_.startLap();
    stepInLap_ = 0;
    delta_ = 0;
}

LapTrace GhostRace::ghostTrace() const { return raced_ ? raced_->trace(loop_) : LapTrace(); }

std::string GhostRace::deltaText(float delta) {
    // Rounded to the hundredth first, so -0.004 s reads "+0.00" rather than "-0.00".
    const float hundredths = std::round(delta * 100.0f) / 100.0f;
    return (hundredths < 0 ? "-" : "+") + format::fixed(std::abs(hundredths), 2);
}

void GhostRace::OnFrame() {
    GameManager* gm = GameManager::ins;
    const bool running = gm && gm->gameState == GameState::Running && begun_ && !ended_ && raced_;
    if (panel && panel->activeSelf() != running) panel->setActive(running);
    if (running && scene().presented()) {
        if (!modelBuilt_) buildModel(*Game::ins->getPlayerCar());
        placeModel();
    } else if (model_ && model_->activeSelf()) {
        model_->setActive(false);
    }
    if (!running) return;
    const float now = Time::time();
    if (now < nextRefresh_) return;
    // Steps of the interval rather than from now, so the label keeps ten a second on any frame rate.
    nextRefresh_ = std::max(nextRefresh_ + refreshInterval, now);
    refreshLabel();
}

void GhostRace::refreshLabel() {
    shownDelta_ = delta_;
    runMaxAbsDelta = std::max(runMaxAbsDelta, std::abs(shownDelta_));
    if (!deltaLabel) return;
    deltaLabel->setText(deltaText(shownDelta_));
    recolourLabel();
}

// Ahead and behind in the player's palette.
void GhostRace::recolourLabel() {
    if (deltaLabel) deltaLabel->setColor(cueColor(std::round(shownDelta_ * 100.0f) < 0 ? Cue::Ahead : Cue::Behind));
}

void GhostRace::buildModel(DriftController& car) {
    modelBuilt_ = true;
    // One see-through material over every part: the car's own meshes, none of its paint.
    MaterialPtr look = Material::create(ShaderKind::Transparent, "ghost");
    look->setColor(ghostColour);
    look->setFloat("_Glossiness", 0.6f);
    SceneObject& root = scene().createObject("Ghost");
    model_ = &root;
    const Transform& body = car.transform();
    const Quat bodyInverse = body.rotation().inverse();
    for (size_t i = 0; i < 4; ++i) {
        SceneObject& wheel = scene().createObject("Wheel" + std::to_string(i), &root);
        wheel.transform().setLocalPosition(wheelBase_[i]);
        modelWheels_[i] = &wheel;
    }
    // Parts below a wheel model turn with that wheel; the rest ride on the body.
    auto wheelOf = [&](const SceneObject& o) -> int {
        for (size_t i = 0; i < 4; ++i)
            if (const SceneObject* w = car.m_WheelMeshes[i].get(); w && (&o == w || o.isDescendantOf(*w))) return static_cast<int>(i);
        return -1;
    };
    for (MeshRenderer* r : car.object().getComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh || !r->enabled()) continue;
        const SceneObject& source = r->object();
        const int w = wheelOf(source);
        SceneObject& part = scene().createObject(source.name(), &root);
        if (w >= 0) {
            // Where the part sits against its wheel, from the wheel's pose as it is now.
            part.setParent(modelWheels_[static_cast<size_t>(w)], false);
            Vec3 pos = body.position() + body.rotation() * wheelBase_[static_cast<size_t>(w)];
            Quat rot = body.rotation();
            if (WheelCollider* c = car.m_WheelColliders[static_cast<size_t>(w)].get()) c->GetWorldPose(pos, rot);
            const Quat poseInverse = rot.inverse();
            part.transform().setLocalPosition(poseInverse * (source.transform().position() - pos));
            part.transform().setLocalRotation(poseInverse * source.transform().rotation());
        } else {
            part.transform().setLocalPosition(bodyInverse * (source.transform().position() - body.position()));
            part.transform().setLocalRotation(bodyInverse * source.transform().rotation());
        }
        part.transform().setLocalScale(source.transform().lossyScale());
        MeshRenderer& copy = part.addComponent<MeshRenderer>();
        copy.mesh = r->mesh;
        copy.setSharedMaterials(std::vector<MaterialPtr>(std::max<size_t>(1, r->sharedMaterials().size()), look));
        copy.castShadows = false;
        copy.receiveShadows = false;
    }
}

void GhostRace::placeModel() {
    if (!model_) return;
    const float t = lapClock();
    // The ghost has finished its lap: it leaves the road until the next lap starts.
    const bool show = t <= raced_->lapTime;
    if (model_->activeSelf() != show) model_->setActive(show);
    if (!show) return;
    const GhostPose p = raced_->poseAt(t);
    model_->transform().setPositionAndRotation(p.position, p.rotation);
    for (size_t i = 0; i < 4; ++i) {
        SceneObject* wheel = modelWheels_[i];
        if (!wheel) continue;
        wheel->transform().setLocalPosition(wheelBase_[i] + Vec3::up() * p.wheels[i].height);
        wheel->transform().setLocalRotation(Quat::angleAxis(p.wheels[i].steer, Vec3::up()) *
                                            Quat::angleAxis(p.wheels[i].spin, Vec3::right()));
    }
}

}  // namespace cs

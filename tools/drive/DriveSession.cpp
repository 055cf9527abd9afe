#include "drive/DriveSession.h"

#include <algorithm>
#include <cmath>

#include "ComponentTypes.h"
#include "core/audio/Audio.h"
#include "core/foundation/Quat.h"
#include "core/foundation/Random.h"
#include "core/input/Input.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "level/Game.h"
#include "vehicle/Accelerate.h"
#include "vehicle/ControlChange.h"
#include "vehicle/Decelerate.h"
#include "vehicle/DriftController.h"
#include "vehicle/HandBrake.h"

namespace cs::drive {

namespace {

constexpr float kDegrees = 57.29578f;

void startOnce() {
    static const bool started = [] {
        registerComponentTypes();
        AudioOptions silent;
        silent.output = AudioOutput::Silent;
        Audio::start(silent);
        return true;
    }();
    (void)started;
}

}  // namespace

std::unique_ptr<DriveSession> DriveSession::open(const std::filesystem::path& content, const SessionOptions& options,
                                                 std::string& error) {
    startOnce();
    std::unique_ptr<DriveSession> s(new DriveSession());
    s->store_ = PreferenceStore::openInMemory();
    Prefs::install(s->store_.get());
    Prefs::setInt(prefkeys::kSelectedVehicle, options.car);
    Prefs::setInt(prefkeys::kCurrentLevel, options.level);
    // Tilt steering, which the "Horizontal" axis drives when no sensor is there; sensitivity 1.0.
    Prefs::setInt(prefkeys::kControlType, 1);
    Prefs::setInt(prefkeys::kSensitivity, 3);
    Prefs::setInt(prefkeys::kSound, 0);
    Prefs::setInt(prefkeys::kVibration, 0);
    for (const auto& [key, value] : options.prefs) Prefs::setInt(key, value);
    Prefs::save();
    Input::reset();
    Random::fixSeed(options.seed);

    s->engine_ = std::make_unique<Engine>(content);
    Time::setTimeScale(1.0f);
    s->engine_->pollInput = [] { Input::beginFrame(Time::kPhysicsStep); };
    if (!s->engine_->scenes().loadBuildList() || !s->engine_->scenes().loadSceneNow(options.scene)) {
        error = "the scene \"" + options.scene + "\" did not load from " + content.string();
        return nullptr;
    }
    Game* game = Game::ins;
    if (!game || !game->getPlayerCar()) {
        error = "the scene \"" + options.scene + "\" has no player's car";
        return nullptr;
    }
    if (options.beforeStart) options.beforeStart(*game->getPlayerCar());
    // One frame runs every start step; then the race starts at once (no tap, no countdown).
    s->engine_->frame(Time::kPhysicsStep);
    if (GameManager::ins) GameManager::ins->OnGameStarted();
    s->car_ = game->getPlayerCar();
    s->body_ = s->car_->getComponent<RigidBody>();
    Scene& scene = s->scene();
    s->accelerate_ = scene.findObjectOfType<Accelerate>(true);
    s->decelerate_ = scene.findObjectOfType<Decelerate>(true);
    s->handBrake_ = scene.findObjectOfType<HandBrake>(true);
    s->steeringControls_ = scene.findObjectOfType<ControlChange>(true) != nullptr;
    if (!s->body_) {
        error = "the player's car in \"" + options.scene + "\" has no rigid body";
        return nullptr;
    }
    s->startTime_ = Time::timeAsDouble();
    s->prevYaw_ = s->yaw();
    return s;
}

DriveSession::~DriveSession() {
    if (engine_) engine_->scenes().activate(nullptr);  // the scene goes before the store it reads
    Input::reset();
    Prefs::install(nullptr);
}

Scene& DriveSession::scene() const { return *engine_->activeScene(); }

void DriveSession::step(const Controls& c) {
    // The pedals of the canvas when it has them; without them the car keeps what is set on it.
    const float pedal = (c.throttle ? 1.0f : 0.0f) - (c.brake ? 1.0f : 0.0f);
    if (accelerate_) {
        accelerate_->acc = c.throttle ? 1.0f : 0.0f;
        accelerate_->pressed = c.throttle;
    }
    if (decelerate_) {
        decelerate_->dcc = c.brake ? -1.0f : 0.0f;
        decelerate_->pressed = c.brake;
    }
    if (!accelerate_ && !decelerate_) car_->verticalInput = pedal;
    if (handBrake_) handBrake_->hb = c.handBrake;
    else car_->isBreaking = c.handBrake;
    const float steer = std::isfinite(c.steer) ? std::fmax(-1.0f, std::fmin(1.0f, c.steer)) : 0.0f;
    if (steer != steer_) {
        // Tilt steering turns by twice the sideways tilt in g at sensitivity 1.0 (the setting 3).
        const float tilt = steer * 0.5f;
        Input::push(InputEvent::acceleration({tilt, 0.0f, -std::sqrt(1.0f - tilt * tilt)}));
        // The axis is a stick, which the car takes as steering too (the stronger of the two):
        // it gets the tilt's dead zone, so both steer alike.
        Input::push(InputEvent::axisValue("Horizontal", std::fabs(steer) < 0.06f ? 0.0f : steer));
        steer_ = steer;
    }
    // Without the control switch the car steers with what is set on it: what tilt steering would
    // make of the reading, its dead zone of 0.03 g included, so both kinds of scene drive alike.
    if (!steeringControls_) car_->InputTurn = std::fabs(steer) < 0.06f ? 0.0f : steer;
    engine_->frame(Time::kPhysicsStep);
    const float y = yaw();
    yawRate_ = wrap180(y - prevYaw_) / Time::kPhysicsStep;
    prevYaw_ = y;
}

void DriveSession::hold(const Controls& controls, float seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / Time::kPhysicsStep)); i < n; ++i) step(controls);
}

void DriveSession::place(const Vec3& position, float yawDegrees, bool keepHeight) {
    Transform& t = car_->transform();
    const Vec3 p{position.x, keepHeight ? t.position().y : position.y, position.z};
    t.setPositionAndRotation(p, Quat::euler(0, yawDegrees, 0));
    body_->setVelocity(Vec3{});
    body_->setAngularVelocity(Vec3{});
    prevYaw_ = yaw();
    yawRate_ = 0;
}

Vec3 DriveSession::position() const { return car_->transform().position(); }
Vec3 DriveSession::velocity() const { return body_->velocity(); }
float DriveSession::speedKmh() const { return body_->velocity().magnitude() * DriftController::kKph; }
float DriveSession::yaw() const { return car_->transform().eulerAngles().y; }
float DriveSession::yawRate() const { return yawRate_; }

float DriveSession::slipAngle() const {
    const Vec3 v = velocity();
    if (Vec3{v.x, 0, v.z}.magnitude() < 1.0f) return 0;
    return wrap180(headingOf(car_->transform().forward()) - headingOf(v));
}

float DriveSession::headingOf(const Vec3& v) { return std::atan2(v.x, v.z) * kDegrees; }

float DriveSession::wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0) a += 360.0f;
    return a - 180.0f;
}

float DriveSession::course() const {
    const Vec3 v = velocity();
    return std::sqrt(v.x * v.x + v.z * v.z) > 2.0f ? headingOf(v) : yaw();
}

float Steering::update(const DriveSession& s, float heading, float turnRate) {
    const float error = DriveSession::wrap180(heading - s.course());
    if (car_.m_DriftType == DriftController::DriftType::Automatic) {
        // Steering here also throws the rear wheels out at once, and only steering of exactly 0
        // lets the aim settle on the nose: small proportional touches with yaw damping, and the
        // hands still while the car is within 3 degrees of its course.
        if (turnRate == 0 && std::fabs(error) < 3.0f) return 0;
        const float feedForward = turnRate / std::max(car_.driftSensitivity, 1.0f);
        return std::clamp(feedForward + 0.05f * error - 0.005f * (s.yawRate() - turnRate), -1.0f, 1.0f);
    }
    const float wanted = turnRate + std::clamp(2.0f * error, -60.0f, 60.0f);
    const float rateError = wanted - s.yawRate();
    integral_ = std::clamp(integral_ + 0.02f * rateError * Time::kPhysicsStep, -1.0f, 1.0f);
    return std::clamp(integral_ + 0.004f * rateError, -1.0f, 1.0f);
}

float DriveSession::time() const { return static_cast<float>(Time::timeAsDouble() - startTime_); }

}  // namespace cs::drive

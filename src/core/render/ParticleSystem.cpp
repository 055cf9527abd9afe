/*
 * Spawns, ages and moves particles on the CPU. Each frame tick ends in simulate(), which first
 * moves and removes the live particles, then works out how many new ones are due for the time
 * passed and the distance travelled, and has spawn() create them. stop() ends emission but not the
 * simulation, so live particles fly on until their lifetime is over. Fractions of a particle and
 * the emitter's last position are carried from call to call, which keeps the emission rate
 * independent of the frame rate.
 */
#include "ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/Random.h"
#include "core/render/RenderRegistry.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

void ParticleSystem::describe(Fields<ParticleSystem>& f) {
    f.add("playOnAwake", &ParticleSystem::playOnAwake);
    f.add("looping", &ParticleSystem::looping);
    f.add("duration", &ParticleSystem::duration);
    f.add("startLifetime", &ParticleSystem::startLifetime);
    f.add("startSpeed", &ParticleSystem::startSpeed);
    f.add("startSize", &ParticleSystem::startSize);
    f.add("startColor", &ParticleSystem::startColor);
    f.add("startColors", &ParticleSystem::startColors);
    f.add("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    f.add("fadeIn", &ParticleSystem::fadeIn);
    f.add("gravityModifier", &ParticleSystem::gravityModifier);
    f.add("drag", &ParticleSystem::drag);
    f.add("rateOverTime", &ParticleSystem::rateOverTime);
    f.add("rateOverDistance", &ParticleSystem::rateOverDistance);
    f.add("maxParticles", &ParticleSystem::maxParticles);
    f.add("direction", &ParticleSystem::direction);
    f.add("coneAngle", &ParticleSystem::coneAngle);
    f.add("shapeRadius", &ParticleSystem::shapeRadius);
    f.add("randomness", &ParticleSystem::randomness);
    f.add("angularSpeed", &ParticleSystem::angularSpeed);
    f.add("inheritVelocity", &ParticleSystem::inheritVelocity);
    f.add("velocityStretch", &ParticleSystem::velocityStretch);
    f.add("material", &ParticleSystem::material);
}

void ParticleSystem::OnCreate() {
    if (!material) {
        material = Material::create(ShaderKind::Particle, "Smoke");
        material->setMainTexture(textures::named("smoke"));
    }
    maxParticles = std::clamp(maxParticles, 0, 100000);
    if (playOnAwake) play();
}

void ParticleSystem::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().particleSystems, this); }

void ParticleSystem::OnDisable() {
    RenderRegistry::remove(scene().system<RenderRegistry>().particleSystems, this);
    // Forget the position, so that enabling the component again somewhere else does not count as
    // movement between the two places.
    hasLastPosition_ = false;
}

void ParticleSystem::OnFrame() { simulate(Time::deltaTime()); }

void ParticleSystem::play() {
    // A call while already emitting keeps the clock and the carried fractions, so it does not
    // lengthen a non-looping run.
    if (!playing_) {
        elapsed_ = 0;
        timeCarry_ = 0;
        distanceCarry_ = 0;
    }
    playing_ = true;
}

void ParticleSystem::stop(bool clearParticles) {
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
    const Vec3 at = transform().position();
    for (int i = 0; i < count; ++i) spawn(at, Vec3::zero());
}

void ParticleSystem::spawn(const Vec3& at, const Vec3& emitterVelocity) {
    // At the cap a new particle is dropped, not swapped for an old one. simulate() has already
    // taken it off the carry, so it is not made up later.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // With randomness 0.3, a value of 2 comes out between 1.4 and 2.6.
    auto vary = [this](float v) { return v * (1.0f + Random::range(-randomness, randomness)); };
    Particle p;
    p.position = at + Random::insideUnitSphere() * shapeRadius;
    // A direction inside the cone: tilt the axis by a random angle up to the spread, any way round.
    const Vec3 axis = transform().transformDirection(direction.normalized().sqrMagnitude() > 0 ? direction.normalized() : Vec3::up());
    // The cross product of nearly parallel vectors shrinks to zero, so an axis close to vertical
    // is crossed with right instead of up.
    Vec3 side = Vec3::cross(axis, std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    side = Quat::angleAxis(Random::range(0.0f, 360.0f), axis) * side;
    const Vec3 dir = Quat::angleAxis(Random::range(0.0f, coneAngle), side) * axis;
    p.velocity = dir * vary(startSpeed) + emitterVelocity * inheritVelocity;
    // The floor keeps the lifetime above zero even when randomness exceeds 1; the renderer divides
    // the age by it.
    p.lifetime = std::max(0.05f, vary(startLifetime));
    p.size = std::max(0.0f, vary(startSize));
    p.rotation = Random::range(0.0f, 360.0f);
    p.angularSpeed = angularSpeed * (Random::value() < 0.5f ? -1.0f : 1.0f);
    p.color = startColors.empty() ? startColor
                                  : startColors[static_cast<size_t>(Random::range(0, static_cast<int>(startColors.size())))];
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    // The emitter velocity below divides by dt.
    if (!(dt > 0.0f)) return;
    // Age and move what lives.
    const float gravity = -9.81f * gravityModifier;
    // Exponential decay slows a particle equally however the time is sliced: with drag 1, two
    // steps of 0.5 s keep 0.607 × 0.607 = 0.368, the same as one step of 1 s.
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y += gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularSpeed * dt;
    }
    // Expired particles go before any are born, which frees their room under maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    // The position is tracked even while not playing, so a later play() does not emit along
    // everything travelled since. On the first call both ends are the same point and nothing has
    // moved.
    const Vec3 now = transform().position();
    const Vec3 from = hasLastPosition_ ? lastPosition_ : now;
    lastPosition_ = now;
    hasLastPosition_ = true;
    if (!playing_) return;
    elapsed_ += dt;
    // The step that crosses the duration emits nothing.
    if (!looping && elapsed_ > duration) {
        playing_ = false;
        return;
    }
    const Vec3 emitterVelocity = Vec3::distance(from, now) < 50.0f ? (now - from) * (1.0f / dt) : Vec3::zero();
    // Over time: born at the emitter. Over distance: spread along the path moved this frame, so a
    // fast car leaves an even ribbon of smoke rather than clumps.
    timeCarry_ += std::max(0.0f, rateOverTime) * dt;
    // Truncation keeps the fraction for later: 10 per second at 1/60 s adds 0.167 a step, so about
    // every sixth step bears one particle.
    const int byTime = static_cast<int>(timeCarry_);
    timeCarry_ -= byTime;
    for (int i = 0; i < byTime; ++i) spawn(Vec3::lerp(from, now, Random::value()), emitterVelocity);
    const float moved = Vec3::distance(from, now);
    if (moved < 50.0f) {  // a teleport is no movement
        distanceCarry_ += std::max(0.0f, rateOverDistance) * moved;
        const int byDistance = static_cast<int>(distanceCarry_);
        distanceCarry_ -= byDistance;
        // Each particle gets its own slice of the path: with 4 to place, the one with i = 2 lands
        // between 0.5 and 0.75 of the way.
        for (int i = 0; i < byDistance; ++i) spawn(Vec3::lerp(from, now, (i + Random::value()) / byDistance), emitterVelocity);
    }
}

}  // namespace cs

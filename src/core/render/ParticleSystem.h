#pragma once
// CPU-simulated billboard particles in world space: smoke, dust, flames. Emission follows a rate
// over time and a rate over the distance the emitter moves; particles rise or fall with gravity,
// slow with drag, grow, and fade out over their lifetime. Simulated on every frame tick with game
// time wherever the scene is presented, with or without a renderer (the renderer only draws what is
// here); a scene nobody sees (a headless run) leaves them be.

#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Material.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

struct Particle {
    Vec3 position;
    Vec3 velocity;    // m/s
    float age = 0;    // s
    float lifetime = 1;
    float size = 1;   // m across at birth
    float rotation = 0;       // degrees
    float angularSpeed = 0;   // deg/s
    Color color;
};

class ParticleSystem : public Component {
public:
    static void describe(Fields<ParticleSystem>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    /// Starts emitting (again); particles alive keep living.
    void play();
    /// Stops emitting; with `clearParticles` the live ones vanish too.
    void stop(bool clearParticles = false);
    void clear() { particles_.clear(); }
    /// Emitting now (between play and stop, within the duration when not looping).
    [[nodiscard]] bool isPlaying() const { return playing_; }
    /// Emits `count` particles at once.
    void emit(int count);
    /// Advances the simulation by `dt` seconds (OnFrame calls it with the frame's game time).
    void simulate(float dt);

    void setEmissionRateOverTime(float perSecond) { rateOverTime = perSecond; }
    void setEmissionRateOverDistance(float perMetre) { rateOverDistance = perMetre; }

    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
    /// The material drawn with (a smoke material when none is set).
    [[nodiscard]] const MaterialPtr& drawMaterial() const { return material; }

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;        // s of emission when not looping
    float startLifetime = 2.0f;   // s
    float startSpeed = 1.0f;      // m/s
    float startSize = 0.5f;       // m
    Color startColor = Color::white();
    std::vector<Color> startColors;  // when given, each particle is born with one of these, at random
    float sizeOverLifetime = 1.0f;  // size at death as a multiple of the start size
    float fadeIn = 0.1f;          // fraction of the lifetime spent fading in
    float gravityModifier = 0.0f; // multiple of 9.81 m/s² downwards (negative rises)
    float drag = 0.0f;            // 1/s, velocity lost per second
    float rateOverTime = 10.0f;   // particles per second
    float rateOverDistance = 0.0f;  // particles per metre the emitter moves
    int maxParticles = 500;
    Vec3 direction{0, 1, 0};      // local emission direction
    float coneAngle = 25.0f;      // degrees of spread around the direction
    float shapeRadius = 0.1f;     // m, particles are born within this sphere
    float randomness = 0.3f;      // ± fraction of variation of lifetime, size and speed
    float angularSpeed = 45.0f;   // deg/s, random sign
    float inheritVelocity = 0.0f; // share of the emitter's own velocity a particle is born with
                                  // (1: an exhaust flame stays on the pipe of a moving car)
    float velocityStretch = 0.0f; // s: above 0 a particle is drawn as a streak along its motion on
                                  // screen, start size wide and this many seconds of travel long
    MaterialPtr material;

private:
    void spawn(const Vec3& at, const Vec3& emitterVelocity);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0;
    float timeCarry_ = 0;
    float distanceCarry_ = 0;
    Vec3 lastPosition_;
    bool hasLastPosition_ = false;
};

}  // namespace cs

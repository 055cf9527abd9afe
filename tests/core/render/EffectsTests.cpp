// Particles and trails simulate without a renderer wherever the frames are presented (this
// fixture's engine presents them): the game reads and drives them; nobody's frames leave them be.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "core/render/ParticleSystem.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace cs::test {
namespace {

class EffectsTest : public RenderScene {
protected:
    // The fields are spliced in after the comma that follows "type", so they must be at least one
    // JSON member with no trailing comma. The returned reference points into the scene just
    // loaded.
    ParticleSystem& particles(const std::string& fields) {
        Scene& s = load(R"({ "scene": "Test", "objects": [ { "name": "Emitter", "components": [
            { "type": "ParticleSystem", )" + fields + R"( } ] } ] })");
        return *s.find("Emitter")->getComponent<ParticleSystem>();
    }
};

TEST_F(EffectsTest, EmissionOverTimeFollowsTheRateAndParticlesDieAtTheirLifetime) {
    ParticleSystem& ps = particles(R"("rateOverTime": 20, "startLifetime": 1, "randomness": 0, "maxParticles": 1000)");
    EXPECT_TRUE(ps.isPlaying());
    // Each frame advances 1/60 s, so 30 frames at 20 particles per second give 10. The tolerance
    // of 1 allows for a particle that falls due right at a frame boundary.
    frames(30);  // 0.5 s
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    frames(90);  // 2 s in all: a steady state of rate × lifetime
    EXPECT_NEAR(ps.particleCount(), 20, 1);
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    // 66 frames are 1.1 s, just longer than the 1 s lifetime, so even a particle emitted in the
    // last frame before the stop has run out.
    frames(66);
    EXPECT_EQ(ps.particleCount(), 0) << "stopping ends emission; the live particles run out";
    ps.play();
    frames(30);
    EXPECT_GT(ps.particleCount(), 0) << "playing again emits again";
}

TEST_F(EffectsTest, EmissionOverDistanceFollowsTheEmittersPath) {
    // The 10 s lifetime outlasts the whole test, so no particle dies and the count equals what was
    // emitted. With the rate over time at 0, distance is the only source.
    ParticleSystem& ps = particles(R"("rateOverTime": 0, "rateOverDistance": 4, "startLifetime": 10, "maxParticles": 1000)");
    frames(10);
    EXPECT_EQ(ps.particleCount(), 0) << "a standing emitter emits nothing over distance";
    // 5 m in 50 frames: 20 particles, spread along the path.
    for (int i = 0; i < 50; ++i) {
        ps.transform().setPosition({0, 0, 0.1f * (i + 1)});
        frames(1);
    }
    EXPECT_NEAR(ps.particleCount(), 20, 1);
    // The limits start far outside the path, so the first particle replaces both.
    float minZ = 1e9f, maxZ = -1e9f;
    for (const Particle& p : ps.particles()) {
        minZ = std::min(minZ, p.position.z);
        maxZ = std::max(maxZ, p.position.z);
    }
    // Particles all emitted at the emitter's latest position, z = 5, would fail this check. One
    // near the start and one near the end show that they were laid along the way.
    EXPECT_LT(minZ, 1.0f);
    EXPECT_GT(maxZ, 4.0f);
    ps.setEmissionRateOverDistance(0);
    const int before = ps.particleCount();
    // A jump from z = 5 to z = 10 would emit 5 × 4 = 20 particles at the earlier rate, so an
    // unchanged count shows that the new rate of 0 is in force.
    ps.transform().setPosition({0, 0, 10});
    frames(1);
    EXPECT_EQ(ps.particleCount(), before);
}

TEST_F(EffectsTest, ParticlesTakeTheStartValuesAndStayWithinTheCap) {
    // Zero randomness, cone angle and shape radius take the spread out of the start values, so
    // each particle can be compared with the numbers given here.
    ParticleSystem& ps = particles(R"("rateOverTime": 1000, "startLifetime": 5, "startSize": 0.4, "startSpeed": 2,
        "startColor": [0.5, 0.6, 0.7, 0.8], "randomness": 0, "coneAngle": 0, "shapeRadius": 0, "maxParticles": 50)");
    // 20 frames at 1000 per second would emit about 333 particles. None reaches its 5 s lifetime
    // by then, so only the cap holds the count at 50.
    frames(20);
    EXPECT_EQ(ps.particleCount(), 50);
    for (const Particle& p : ps.particles()) {
        EXPECT_FLOAT_EQ(p.size, 0.4f);
        EXPECT_EQ(p.color, Color(0.5f, 0.6f, 0.7f, 0.8f));
        EXPECT_NEAR(p.velocity.y, 2.0f, 1e-4f) << "straight up along the emission direction";
    }
    // Passing true removes the live particles at once: no frame runs before the count is read,
    // whereas a plain stop() lets them live out their time.
    ps.stop(true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(EffectsTest, ParticlesKeepTheirShareOfTheEmittersVelocityAndPickTheirColour) {
    // With a start speed of 0, any sideways velocity must come from the emitter: half of its 6 m/s
    // is the 3 m/s looked for below.
    ParticleSystem& ps = particles(R"("rateOverTime": 120, "startSpeed": 0, "randomness": 0, "inheritVelocity": 0.5,
        "startColors": [[1, 0, 0, 1], [0, 0, 1, 1]])");
    Transform& t = ps.transform();
    for (int i = 0; i < 30; ++i) {
        t.setPosition(t.position() + Vec3{0.1f, 0, 0});  // 6 m/s
        frames(1);
    }
    // The checks below compare shares of the particles, so the test ends here if there are too few
    // to judge by.
    ASSERT_GT(ps.particleCount(), 20);
    int red = 0, moving = 0;
    for (const Particle& p : ps.particles()) {
        moving += std::fabs(p.velocity.x - 3.0f) < 1e-3f ? 1 : 0;
        EXPECT_TRUE(p.color == (Color{1, 0, 0, 1}) || p.color == (Color{0, 0, 1, 1}));
        red += p.color.r > 0 ? 1 : 0;
    }
    // 120 per second is 2 particles a frame, so the allowance of 3 covers the first frame with one
    // to spare.
    EXPECT_GE(moving, ps.particleCount() - 3) << "all but those of the first frame, before the emitter had moved";
    // Only the red start colour has a red channel above 0, so these two checks together require
    // both colours to occur.
    EXPECT_GT(red, 0);
    EXPECT_LT(red, ps.particleCount());
}

TEST_F(EffectsTest, NonLoopingSystemStopsAfterItsDuration) {
    // The duration of 0.5 s is 30 frames: the first check comes after 20 frames, the second after
    // 40.
    ParticleSystem& ps = particles(R"("looping": false, "duration": 0.5, "rateOverTime": 10)");
    frames(20);
    EXPECT_TRUE(ps.isPlaying());
    frames(20);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(EffectsTest, TrailKeepsPointsForItsTimeWithTheirStartColourAndClears) {
    Scene& s = load(R"({ "scene": "Test", "objects": [ { "name": "Mark", "components": [
        { "type": "TrailRenderer", "time": 1, "minVertexDistance": 0.5, "startColor": [0, 0, 0, 0.3] } ] } ] })");
    TrailRenderer& trail = *s.find("Mark")->getComponent<TrailRenderer>();
    for (int i = 0; i < 30; ++i) {
        trail.transform().setPosition({0, 0, 0.25f * i});
        // At 0.25 m a frame, points fall on even values of i. The change at 15 therefore lies
        // between two points: the one at 14 keeps alpha 0.3 and the one at 16 takes 0.9.
        if (i == 15) trail.startColor = Color(0, 0, 0, 0.9f);
        frames(1);
    }
    // A point every 0.5 m along 7.25 m: 15 of them.
    EXPECT_EQ(trail.pointCount(), 15);
    EXPECT_FLOAT_EQ(trail.points().front().color.a, 0.3f);
    EXPECT_FLOAT_EQ(trail.points().back().color.a, 0.9f) << "a point keeps the colour it was laid down with";
    frames(70);  // standing still for more than the trail's time
    EXPECT_EQ(trail.pointCount(), 1) << "old points expire; the one where the object stands stays";
    trail.clear();
    EXPECT_EQ(trail.pointCount(), 0);
}

// Frames nobody sees (a headless run) leave particles and trails as they are; once frames are seen
// again they go on from there.
TEST_F(EffectsTest, UnseenFramesLeaveParticlesAndTrailsBe) {
    // The spacing of 0.1 m is less than the 0.25 m moved per frame, so each simulated frame of the
    // second loop lays a point.
    Scene& s = load(R"({ "scene": "Test", "objects": [
        { "name": "Emitter", "components": [ { "type": "ParticleSystem", "rateOverTime": 20, "startLifetime": 5 } ] },
        { "name": "Mark", "components": [ { "type": "TrailRenderer", "minVertexDistance": 0.1 } ] } ] })");
    ParticleSystem& ps = *s.find("Emitter")->getComponent<ParticleSystem>();
    TrailRenderer& trail = *s.find("Mark")->getComponent<TrailRenderer>();
    engine.headless = true;
    for (int i = 0; i < 60; ++i) {
        trail.transform().setPosition({0, 0, 0.25f * i});
        frames(1);
    }
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(trail.pointCount(), 0);
    EXPECT_TRUE(ps.isPlaying()) << "still playing, only not simulated";
    engine.headless = false;
    // The path goes on from where the unseen frames left it. 30 seen frames give 0.5 s × 20 = 10
    // particles; making up for the unseen second as well would give about 30.
    for (int i = 60; i < 90; ++i) {
        trail.transform().setPosition({0, 0, 0.25f * i});
        frames(1);
    }
    EXPECT_NEAR(ps.particleCount(), 10, 1);
    EXPECT_EQ(trail.pointCount(), 30);
}

}  // namespace
}  // namespace cs::test

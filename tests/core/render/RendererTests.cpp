// Pictures drawn offscreen and read back: what the player would see.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/render/Camera.h"
#include "core/render/LensFlare.h"
#include "core/render/Material.h"
#include "core/render/Overlay2D.h"
#include "core/render/ReflectionProbe.h"
#include "core/render/MeshRenderer.h"
#include "core/render/PostProcessing.h"
#include "core/render/QualitySettings.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace cs::test {
namespace {

// A camera 5 m above the origin looking straight down, and a 4 m quad on the ground.
std::string quadScene(const std::string& material, const std::string& extra = "") {
    return R"({ "scene": "Test", "objects": [
      { "name": "Camera", "tag": "MainCamera", "position": [0, 5, 0], "rotation": [90, 0, 0],
        "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "name": "Quad", "components": [ { "type": "MeshRenderer",
          "mesh": { "primitive": "plane", "size": [4, 1, 4] }, "materials": [ )" + material + R"( ] } ] } )" +
           extra + "] }";
}

class RendererTest : public RenderScene {};

TEST_F(RendererTest, RedUnlitQuadRendersRed) {
    CS_REQUIRE_GL();
    load(quadScene(R"({ "shader": "Unlit", "_Color": [1, 0, 0] })"));
    const Picture pic = draw();
    pic.save("red_quad");
    const Pixel c = pic.at(pic.width / 2, pic.height / 2);
    EXPECT_GE(c.r, 250);
    EXPECT_LE(c.g, 5);
    EXPECT_LE(c.b, 5);
    // Outside the quad: the camera's background, not red.
    const Pixel corner = pic.at(2, 2);
    EXPECT_LT(corner.r, 200);
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// A grey ground, a 2 m box standing on it `boxZ` metres down the z axis, the sun high in the
// sky shining towards +x, and a camera `cameraY` metres up looking at the box.
std::string shadowScene(float boxZ, float fov, float cameraY) {
    return R"({ "scene": "Test", "objects": [
      { "name": "Camera", "tag": "MainCamera", "position": [0, )" + std::to_string(cameraY) + R"(, -6],
        "components": [ { "type": "Camera", "fieldOfView": )" + std::to_string(fov) + R"(, "farClipPlane": 500 } ] },
      { "name": "Sun", "rotation": [60, 90, 0], "components": [ { "type": "Light", "shadowStrength": 1 } ] },
      { "name": "Ground", "components": [ { "type": "MeshRenderer",
          "mesh": { "primitive": "plane", "size": [400, 1, 400] },
          "materials": [ { "shader": "Lit", "_Color": [0.8, 0.8, 0.8], "_Glossiness": 0 } ] } ] },
      { "name": "Box", "position": [0, 1, )" + std::to_string(boxZ) + R"(], "components": [ { "type": "MeshRenderer",
          "mesh": { "primitive": "box", "size": [2, 2, 2] },
          "materials": [ { "shader": "Unlit", "_Color": [0.1, 0.1, 0.9] } ] } ] } ] })";
}

struct ShadowProbe {
    Pixel beside;  // the ground where the box's shadow falls
    Pixel away;    // the ground on the sunny side
};

ShadowProbe shadowAt(RenderScene& fixture, Scene& scene, float boxZ, Picture (RenderScene::*draw)(int, int), const char* name) {
    Camera* cam = Camera::main(scene);
    cam->transform().lookAt({0, 0.5f, boxZ});
    const Vec2 size{320, 180};
    // The sun at 60° elevation shining towards +x: the shadow reaches 1.15 m past the box's +x face.
    const Vec3 shade = cam->worldToScreenPoint({1.5f, 0.0f, boxZ - 0.5f}, size);
    const Vec3 lit = cam->worldToScreenPoint({-1.6f, 0.0f, boxZ - 0.5f}, size);
    Picture pic = (fixture.*draw)(320, 180);
    pic.save(name);
    return {pic.mean(int(shade.x), int(shade.y), 1), pic.mean(int(lit.x), int(lit.y), 1)};
}

class ShadowTest : public RenderScene {
public:
    using RenderScene::draw;
};

TEST_F(ShadowTest, BoxShadowFallsOnTheGroundOnlyWithinTheShadowDistance) {
    CS_REQUIRE_GL();
    QualitySettings::setQualityLevel(3);
    QualitySettings::setShadowDistance(40);
    ShadowProbe nearBox = shadowAt(*this, load(shadowScene(0, 40, 3)), 0, &ShadowTest::draw, "shadow_near");
    EXPECT_LT(nearBox.beside.r, nearBox.away.r * 0.7) << "no shadow next to a box 6 m away";

    // About 120 m away (seen from 60 m up), beyond the shadow distance of 40 m: the ground beside
    // the box is as bright as the ground away from it.
    Scene& far = load(shadowScene(100, 8, 60));
    ShadowProbe farBox = shadowAt(*this, far, 100, &ShadowTest::draw, "shadow_far");
    EXPECT_GT(farBox.away.r, 100);
    EXPECT_NEAR(farBox.beside.r, farBox.away.r, 6) << "a shadow beyond the shadow distance";

    // Raising the distance to 150 m brings it back, from the next frame on.
    QualitySettings::setShadowDistance(150);
    farBox = shadowAt(*this, far, 100, &ShadowTest::draw, "shadow_far_on");
    EXPECT_LT(farBox.beside.r, farBox.away.r * 0.7) << "no shadow within a shadow distance of 150 m";
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// Two quads in one plane: the one drawn last shows (less-or-equal depth). Opaque draws go in the
// order their materials were made, whatever addresses the heap gave them, so the picture is the
// same from run to run and build to build.
TEST_F(RendererTest, CoplanarFacesShowTheLaterMadeMaterialWhateverTheirAddresses) {
    CS_REQUIRE_GL();
    Scene& s = load(quadScene(R"({ "shader": "Unlit", "_Color": [0, 0, 1] })"));
    MeshRenderer& first = *s.find("Quad")->getComponent<MeshRenderer>();
    MeshRenderer& second = s.createObject("Twin").addComponent<MeshRenderer>();
    second.mesh = first.mesh;
    // Made first at the higher address: two slots freed in turn are handed out again in reverse.
    MaterialPtr low = Material::create(ShaderKind::Unlit), high = Material::create(ShaderKind::Unlit);
    const Material* lowAddress = low.get();
    high.reset();
    const MaterialPtr red = Material::create(ShaderKind::Unlit);
    low.reset();
    const MaterialPtr green = Material::create(ShaderKind::Unlit);
    if (!(red.get() > green.get()) || green.get() != lowAddress)
        GTEST_SKIP() << "the heap did not hand out the layout this check needs";
    red->setColor(Color::red());
    green->setColor(Color::green());
    first.setSharedMaterials({red});
    second.setSharedMaterials({green});
    const Pixel c = draw().at(80, 45);
    EXPECT_GE(c.g, 250) << "the later material is drawn last";
    EXPECT_LE(c.r, 5);
}

TEST_F(RendererTest, PropertyBlockColourKeepsTheTextureOnScreen) {
    CS_REQUIRE_GL();
    // An unlit quad with a checker texture under a red tint from the renderer's block.
    Scene& s = load(quadScene(R"({ "shader": "Unlit", "_MainTex": "checker" })"));
    MeshRenderer& r = *s.find("Quad")->getComponent<MeshRenderer>();
    MaterialPropertyBlock block;
    r.getPropertyBlock(block, 0);
    block.setColor("_Color", Color::red());
    r.setPropertyBlock(block, 0);
    const Picture pic = draw(160, 90);
    pic.save("block_checker");
    // Red squares of two brightnesses: the texture still shows under the block's colour.
    int dark = 0, light = 0;
    for (int y = 30; y < 60; ++y)
        for (int x = 60; x < 100; ++x) {
            const Pixel p = pic.at(x, y);
            EXPECT_LT(p.g, 10);
            if (p.r > 200) ++light;
            else if (p.r < 140) ++dark;
        }
    EXPECT_GT(light, 200);
    EXPECT_GT(dark, 200);
}

std::string litScene() {
    return R"({ "scene": "Test", "objects": [
      { "name": "Camera", "tag": "MainCamera", "position": [0, 1.5, -5], "rotation": [10, 0, 0],
        "components": [ { "type": "Camera" }, { "type": "PostProcessing" } ] },
      { "name": "Sun", "rotation": [40, 30, 0], "components": [ { "type": "Light" } ] },
      { "name": "Sky", "components": [ { "type": "Sky" } ] },
      { "name": "Ground", "components": [ { "type": "MeshRenderer", "mesh": { "primitive": "plane", "size": [50, 1, 50] },
          "materials": [ { "shader": "Lit", "_MainTex": "asphalt", "tiling": [10, 10] } ] } ] },
      { "name": "Lamp", "position": [0, 1, 0], "components": [ { "type": "MeshRenderer", "mesh": { "primitive": "sphere", "radius": 0.6 },
          "materials": [ { "shader": "Emissive", "_EmissionColor": [1, 0.9, 0.6] } ] } ] } ] })";
}

TEST_F(RendererTest, DisablingPostProcessingChangesTheOutput) {
    CS_REQUIRE_GL();
    Scene& s = load(litScene());
    PostProcessing* pp = Camera::main(s)->getComponent<PostProcessing>();
    ASSERT_NE(pp, nullptr);
    const Picture with = draw(160, 90);
    pp->setEnabled(false);
    const Picture without = draw(160, 90);
    with.save("post_on");
    without.save("post_off");
    EXPECT_GT(with.meanDifference(without), 4.0) << "tone mapping and bloom should show";
    // Bloom spreads the lamp's glow onto the pixels beside it.
    const Pixel beside = with.at(80 + 24, 45), besideOff = without.at(80 + 24, 45);
    EXPECT_GT(beside.r + beside.g, besideOff.r + besideOff.g);
    pp->setEnabled(true);
    EXPECT_LT(draw(160, 90).meanDifference(with), 1.0) << "enabling it again restores the picture";
}

TEST_F(RendererTest, QualityLevelChangesTakeEffectOnTheNextFrame) {
    CS_REQUIRE_GL();
    Scene& s = load(litScene());
    (void)s;
    QualitySettings::setQualityLevel(4);
    const Picture high = draw(160, 90);
    EXPECT_GT(renderer()->stats().shadowCasters, 0);
    QualitySettings::setQualityLevel(0);  // no shadows, no anti-aliasing, 70 % render scale
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
    const Picture low = draw(160, 90);
    EXPECT_EQ(renderer()->stats().shadowCasters, 0);
    EXPECT_GT(high.meanDifference(low), 1.0);
    QualitySettings::setQualityLevel(4);
    EXPECT_LT(draw(160, 90).meanDifference(high), 1.0) << "switching back gives the same picture";
    // Out-of-range levels are clamped.
    QualitySettings::setQualityLevel(9);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 5);
    QualitySettings::setQualityLevel(-1);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
}

TEST_F(RendererTest, TheRenderScaleSoftensTheSceneButNotTheInterface) {
    CS_REQUIRE_GL();
    QualitySettings::setQualityLevel(2);  // no anti-aliasing: at full scale every edge is hard
    Scene& s = load(quadScene(R"({ "shader": "Unlit", "_Color": [1, 0, 0] })"));
    // One frame with a 40 x 8 px green bar of the interface on top, pixel-aligned at x 20..60.
    auto drawWithBar = [&] {
        engine.frame(1.0f / 60.0f);
        Overlay2D& overlay = s.system<Overlay2D>();
        overlay.screenSize = {160, 90};
        overlay.addRect(20, 2, 60, 10, {0, 1, 0, 1});
        renderer()->renderOffscreen(s, 160, 90);
        Picture pic;
        pic.rgba = renderer()->readPixels(pic.width, pic.height);
        return pic;
    };
    // Pixels of a row that are neither of two colours' green channel but between them: an edge
    // drawn soft. `count` also gives the pixels at exactly `full` green.
    auto between = [](const Picture& pic, int y, int lo, int hi, int* count = nullptr) {
        int soft = 0, full = 0;
        for (int x = 0; x < pic.width; ++x) {
            const int g = pic.at(x, y).g;
            if (g > lo + 8 && g < hi - 8) ++soft;
            if (g >= 250) ++full;
        }
        if (count) *count = full;
        return soft;
    };
    const Picture sharp = drawWithBar();
    const int sky = sharp.at(2, 45).g;  // the camera's background
    ASSERT_GT(sky, 60);
    ASSERT_LT(sharp.at(80, 45).g, 10) << "the red quad in the middle";
    QualitySettings::setRenderScale(0.5f);
    const Picture half = drawWithBar();
    QualitySettings::setRenderScale(1.0f);
    sharp.save("render_scale_100");
    half.save("render_scale_50");

    // The quad's two edges on the middle row: hard at full scale, blended over a few pixels at half.
    EXPECT_EQ(between(sharp, 45, 0, sky), 0);
    EXPECT_GE(between(half, 45, 0, sky), 2);
    // The bar: exactly 40 px of full green with hard ends, at either scale.
    for (const Picture* pic : {&sharp, &half}) {
        int green = 0;
        EXPECT_EQ(between(*pic, 5, sky, 255, &green), 0);
        EXPECT_EQ(green, 40);
        EXPECT_GE(pic->at(20, 5).g, 250);
        EXPECT_LT(pic->at(19, 5).g, sky + 8);
        EXPECT_GE(pic->at(59, 5).g, 250);
        EXPECT_LT(pic->at(60, 5).g, sky + 8);
    }
}

TEST_F(RendererTest, ReflectionProbeRendersOnceOnActivationAndAgainWhenAskedOrResized) {
    CS_REQUIRE_GL();
    Scene& s = load(litScene());
    SceneObject& probeObject = s.createObject("Probe");
    ReflectionProbe& probe = probeObject.addComponent<ReflectionProbe>();
    draw(64, 36);
    EXPECT_EQ(probe.renderCount(), 1u);
    draw(64, 36);
    draw(64, 36);
    EXPECT_EQ(probe.renderCount(), 1u) << "rendered once on activation, not every frame";
    probe.setResolution(200);  // rounds up to 256
    EXPECT_EQ(probe.getResolution(), 256);
    draw(64, 36);
    EXPECT_EQ(probe.renderCount(), 2u);
    probeObject.setActive(false);
    probeObject.setActive(true);
    draw(64, 36);
    EXPECT_EQ(probe.renderCount(), 3u) << "activated again: rendered again";
    probe.setRefreshMode(ReflectionProbeRefreshMode::EveryFrame);
    draw(64, 36);
    draw(64, 36);
    EXPECT_EQ(probe.renderCount(), 5u);
}

TEST_F(RendererTest, LensFlareShowsUnlessTheSceneCoversIt) {
    CS_REQUIRE_GL();
    Scene& s = load(R"({ "scene": "Test", "objects": [
      { "name": "Camera", "tag": "MainCamera", "position": [0, 1, -10], "components": [ { "type": "Camera", "backgroundColor": [0, 0, 0] } ] },
      { "name": "Flare", "position": [0, 1, 0], "components": [ { "type": "LensFlare", "brightness": 1, "color": [1, 1, 1], "ghosts": false } ] },
      { "name": "Wall", "position": [0, 1, -5], "active": false, "components": [ { "type": "MeshRenderer",
          "mesh": { "primitive": "box", "size": [3, 3, 0.2] }, "materials": [ { "shader": "Unlit", "_Color": [0, 0, 0] } ] } ] } ] })");
    const Pixel shining = draw(160, 90).at(80, 45);
    EXPECT_GT(shining.r, 150);
    s.find("Flare")->getComponent<LensFlare>()->brightness = 0;
    EXPECT_LT(draw(160, 90).at(80, 45).r, 10);
    s.find("Flare")->getComponent<LensFlare>()->brightness = 1;
    s.findIncludingInactive("Wall")->setActive(true);
    EXPECT_LT(draw(160, 90).at(80, 45).r, 10) << "a wall between the camera and the light hides its flare";
}

}  // namespace
}  // namespace cs::test

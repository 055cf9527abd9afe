// Materials, property blocks and their scene-file form, headless.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "core/foundation/Log.h"
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"

namespace cs::test {
namespace {

TEST(Material, ReadsSetValuesThenShaderDefaults) {
    Material paint(ShaderKind::CarPaint);
    EXPECT_TRUE(paint.hasProperty("_ColOut"));
    EXPECT_FALSE(paint.hasProperty("_Nonexistent"));
    // Nothing has set this value yet, so it comes from the defaults of the CarPaint shader. The
    // set value takes its place two lines down.
    EXPECT_FLOAT_EQ(paint.getFloat("_GlossOut"), 0.95f);
    paint.setFloat("_GlossOut", 0.3f);
    EXPECT_FLOAT_EQ(paint.getFloat("_GlossOut"), 0.3f);
    // A name that the shader does not know yields the fallback passed by the caller.
    EXPECT_EQ(paint.getColor("_Nonexistent", Color::green()), Color::green());
    // A clone is independent.
    MaterialPtr copy = paint.clone();
    copy->setColor(Color::blue());
    EXPECT_NE(paint.color(), Color::blue());
}

// A named texture is made on its first read, as its generator makes it, once while it is held.
TEST(GeneratedTexture, IsMadeOnFirstReadWithTheGeneratorsPixelsAndSettings) {
    // Pairs a texture's name with a direct call to its generator, which supplies the pixels and
    // settings to compare with.
    struct Case {
        const char* name;
        TexturePtr (*make)();
    };
    const Case cases[] = {
        {"smoke", [] { return textures::smokePuff(); }},  // clamped, colour
        {"flakes", [] { return textures::flakes(); }},    // linear data
        {"asphalt", [] { return textures::asphalt(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on for the whole program, so only its change from here means anything,
        // not its absolute value.
        const int before = textures::madeSoFar();
        const TexturePtr t = textures::named(c.name);
        ASSERT_NE(t, nullptr);
        // Looking the texture up must not generate it. These checks have to come before anything
        // that reads pixels or size, since such a read would make it.
        EXPECT_FALSE(t->realized());
        EXPECT_EQ(t->name, c.name) << "known before the pixels are";
        EXPECT_EQ(textures::madeSoFar(), before);
        t->realize();
        EXPECT_TRUE(t->realized());
        EXPECT_EQ(textures::madeSoFar(), before + 1);
        // Called only after the count has been checked. The direct call is not expected to raise
        // the counter, which must still be before + 1 at the end of the loop.
        const TexturePtr eager = c.make();
        EXPECT_EQ(t->width(), eager->width());
        EXPECT_EQ(t->height(), eager->height());
        // Comparing inside EXPECT_TRUE keeps the pixel values out of the failure message.
        EXPECT_TRUE(t->pixels() == eager->pixels());
        EXPECT_EQ(t->srgb, eager->srgb);
        EXPECT_EQ(t->mipmaps, eager->mipmaps);
        EXPECT_EQ(t->wrap, eager->wrap);
        // t still holds the texture here, so a second lookup must return the same pointer and
        // generate nothing.
        EXPECT_EQ(textures::named(c.name), t) << "the same texture while it is held";
        EXPECT_EQ(textures::madeSoFar(), before + 1);
    }
    // Reading a pixel or its size makes it too.
    const TexturePtr rim = textures::named("rimSharp");
    // There is no realize() call here: reading the pixel has to trigger the generation by itself.
    EXPECT_EQ(rim->pixel(128, 128), textures::rim(0.0f)->pixel(128, 128));
    EXPECT_TRUE(rim->realized());
}

class PropertyBlockTest : public RenderScene {
protected:
    // Hides RenderScene::renderer(), so in these tests the plain name means the car's MeshRenderer
    // and not the shared GL renderer. Slot 0 is the textured body, slot 1 the glass.
    MeshRenderer& renderer() {
        Scene& s = load(R"({ "scene": "Test", "objects": [ { "name": "Car", "components": [ { "type": "MeshRenderer",
            "mesh": { "primitive": "box" },
            "materials": [ { "name": "Body", "shader": "CarPaint", "_Color": [0.2, 0.4, 0.6], "_MainTex": "liveryStripes" },
                           { "name": "Glass", "shader": "Glass" } ] } ] } ] })");
        return *s.find("Car")->getComponent<MeshRenderer>();
    }
};

TEST_F(PropertyBlockTest, BlockThatSetsOnlyColourKeepsTheRenderersTexture) {
    MeshRenderer& r = renderer();
    const TexturePtr livery = r.sharedMaterial(0)->mainTexture();
    ASSERT_TRUE(livery);
    // A first edit puts a texture into the block; a second names only the colour.
    MaterialPropertyBlock block;
    // Setting a block replaces all the overrides of that slot, so an edit first reads the current
    // block, changes it and then sets it again.
    r.getPropertyBlock(block, 0);
    block.setTexture("_MainTex", textures::named("liveryChecker"));
    r.setPropertyBlock(block, 0);
    // Clears only the local copy. The read that follows brings the checker texture back from the
    // renderer; without it, the set below would leave the colour as the only override.
    block.clear();
    r.getPropertyBlock(block, 0);
    block.setColor("_Color", Color::white());
    r.setPropertyBlock(block, 0);
    EXPECT_EQ(r.resolvedColor("_Color", 0), Color::white());
    EXPECT_EQ(r.resolvedTexture("_MainTex", 0), textures::named("liveryChecker")) << "the block's texture stays";
    // Properties no block names come from the shared material, which stays untouched.
    EXPECT_FLOAT_EQ(r.resolvedFloat("_GlossOut", 0), 0.95f);
    // The scene gives three colour components, and alpha is filled in as 1.
    EXPECT_EQ(r.sharedMaterial(0)->color(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(r.sharedMaterial(0)->mainTexture(), livery);
    // Another sub-material has its own block.
    EXPECT_FALSE(r.hasPropertyBlock(1));
    // An empty block removes the overrides.
    r.setPropertyBlock(MaterialPropertyBlock{}, 0);
    EXPECT_EQ(r.resolvedTexture("_MainTex", 0), livery);
}

TEST_F(PropertyBlockTest, InstanceMaterialIsMadeOnceAndChangesNoOtherRenderer) {
    MeshRenderer& r = renderer();
    // Fetched before the instance is made, so that it surely names the material described in the
    // scene.
    const MaterialPtr shared = r.sharedMaterial(0);
    MaterialPtr own = r.instanceMaterial(0);
    EXPECT_NE(own, shared);
    EXPECT_EQ(r.instanceMaterial(0), own) << "the copy is made on first use only";
    own->setColor(Color::red());
    // The instance was painted red, yet the shared material keeps its scene colour, so other
    // renderers using it would not change.
    EXPECT_EQ(shared->color(), Color(0.2f, 0.4f, 0.6f, 1));
}

TEST_F(PropertyBlockTest, SceneFilesShareNamedMaterials) {
    // A describes the material in full and B refers to it by a bare string, with the describing
    // object listed first.
    Scene& s = load(R"({ "scene": "Test", "objects": [
        { "name": "A", "components": [ { "type": "MeshRenderer", "materials": [ { "name": "Shared Red", "shader": "Lit", "_Color": [1, 0, 0] } ] } ] },
        { "name": "B", "components": [ { "type": "MeshRenderer", "materials": [ "Shared Red" ] } ] } ] })");
    // Comparing pointers, not colours, proves that both hold one material and not two equal
    // copies.
    EXPECT_EQ(s.find("A")->getComponent<MeshRenderer>()->sharedMaterial(0), s.find("B")->getComponent<MeshRenderer>()->sharedMaterial(0));
}

TEST_F(PropertyBlockTest, BadMaterialsAndMeshesStopTheLoadNamingTheField) {
    // The component text is spliced into a MeshRenderer's JSON, and the message is a part of the
    // log line expected from the failed load.
    struct Case { const char* name; const char* component; const char* message; };
    const Case cases[] = {
        {"unknown shader", R"("materials": [ { "shader": "Chrome" } ])", "[MeshRenderer].materials[0]: unknown shader \"Chrome\""},
        {"unknown texture", R"("materials": [ { "_MainTex": "marble" } ])", "no generated texture is called \"marble\""},
        {"unknown name", R"("materials": [ "Never Described" ])", "no material called \"Never Described\""},
        {"unknown primitive", R"("mesh": { "primitive": "torus" })", "[MeshRenderer].mesh: unknown primitive \"torus\""},
        {"negative size", R"("mesh": { "primitive": "box", "size": [1, -1, 1] })", "a box needs a positive size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        // Loads directly and not through load(), which would record the refusal expected here as a
        // test failure.
        const bool ok = engine.scenes().loadSceneFromText(
            std::string(R"({ "scene": "Test", "objects": [ { "name": "Thing", "components": [ { "type": "MeshRenderer", )") +
                c.component + " } ] } ] }",
            "Test");
        EXPECT_FALSE(ok);
        // On a mismatch the last captured line is shown, guarded because back() on an empty list
        // is undefined.
        EXPECT_TRUE(log.contains(c.message)) << (log.lines().empty() ? "" : log.lines().back().message);
    }
}

}  // namespace
}  // namespace cs::test

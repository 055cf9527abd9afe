#pragma once
// Private to the renderer: its GL state, caches and passes. Split over Renderer.cpp (frame and
// gathering), RenderPasses.cpp (shadows, surfaces, sky, probes), RenderEffects.cpp (particles,
// trails, flares, overlay) and RenderTargets.cpp (targets, post-processing, read-back).

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/render/GlCommon.h"
#include "core/render/Mat4.h"
#include "core/render/Material.h"
#include "core/render/Mesh.h"
#include "core/render/Renderer.h"
#include "core/render/Texture.h"

namespace cs {

class Camera;
class MeshRenderer;
class RenderRegistry;
class ReflectionProbe;
struct Image2D;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<std::pair<GLuint, GLsizei>> subs;  // first index, index count
    std::uint64_t version = 0;
    std::weak_ptr<Mesh> owner;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    int anisotropy = 1;
    std::weak_ptr<Texture> owner;
};

struct GpuImage {
    GLuint tex = 0;
    std::uint64_t version = 0;
    std::weak_ptr<const Image2D> owner;
};

struct DrawItem {
    const MeshRenderer* renderer;
    GpuMesh* gpu;
    int sub;
    const Material* material;
    const PropertySet* overrides;
    Mat4 model;
    float distance;
};

/// What one view of the scene needs: matrices, and which shadows and reflections it uses.
struct PassInfo {
    Mat4 view, proj, viewProj;
    Vec3 cameraPos;
    bool shadows = false;
    GLuint envCube = 0;
    float envMaxLod = 0;
    bool mirrored = false;  // cube-map faces flip the winding
    std::uint64_t stamp = 0;
};

/// Light, sky and fog of the frame, in linear colour.
struct Lighting {
    Vec3 lightDir{0.3f, -0.8f, 0.5f};
    Vec3 lightColor{0, 0, 0};
    Vec3 ambientSky, ambientGround;
    Vec3 zenith, horizon, ground;
    float sunCos = 0.9999f;
    Vec3 fogColor;
    float fogStart = 0, fogInv = 0;
    bool shadows = false;
    float shadowStrength = 0;
    Mat4 shadowViewProj;    // light clip space
    Mat4 shadowMatrix;      // world to shadow texture space
    float shadowDistance = 0;
    float shadowTexelWorld = 0;
    std::uint64_t skySignature = 0;
};

struct EffectVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
};

struct EffectBatch {
    const Material* material;
    GLint first;
    GLsizei count;
    bool flat;  // lies on a surface: drawn with a depth offset
};

struct Renderer::Impl {
    // Programs: one per surface shader, and the fixed ones.
    gl::Program surface[6];  // Unlit, Lit, CarPaint, Glass, Emissive, Transparent
    struct Binding { PropertyId id; PropertyType type; GLint loc; bool colour; };  // colour: converted to linear
    std::vector<Binding> bindings[6];
    gl::Program depth, sky, effect, bright, blur, composite, flare, overlay;

    GLuint emptyVao = 0;
    GLuint whiteTex = 0, flakesTex = 0, dummyShadowTex = 0;
    TexturePtr flakes;
    MaterialPtr fallbackMaterial;
    bool anisotropy = false;
    int maxSamples = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<const Image2D*, GpuImage> images;

    // Targets. The scene is drawn at the render scale into `scene*` (through `msaa*` when
    // anti-aliased), then composited into the output: the window, or `capture*` offscreen.
    int sceneW = 0, sceneH = 0, samples = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint bloomFbo[4] = {}, bloomTex[4] = {};
    int bloomW[2] = {}, bloomH[2] = {};
    int captureW = 0, captureH = 0;
    GLuint captureFbo = 0, captureTex = 0;
    int shadowRes = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    GLuint skyCube = 0, cubeFbo = 0, cubeDepth = 0;
    int cubeDepthRes = 0;
    std::uint64_t skyCubeSignature = 0;
    struct ProbeCube { GLuint tex = 0; int res = 0; };
    std::unordered_map<const ReflectionProbe*, ProbeCube> probeCubes;

    GLuint effectVao = 0, effectVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::vector<EffectVertex> effectVertices;
    std::vector<EffectBatch> effectBatches;

    std::vector<DrawItem> opaque, transparent, casters;
    Lighting lighting;
    RenderStats stats;
    std::uint64_t frame = 0;
    std::uint64_t passCounter = 0;
    std::string device;

    ~Impl();
    bool init(std::string& error);

    // Renderer.cpp
    void renderFrame(Scene& scene, int outW, int outH, GLuint outFbo);
    void setupLighting(RenderRegistry* reg, const Camera* cam, float aspect);
    void gather(RenderRegistry& reg, const Mat4& viewProj, const Vec3& eye, bool withTransparent);
    void gatherCasters(RenderRegistry& reg);
    void sweepCaches();

    // RenderPasses.cpp
    GpuMesh* gpuMesh(const MeshPtr& mesh);
    GLuint gpuTexture(const TexturePtr& tex);
    void drawItems(const std::vector<DrawItem>& items, const PassInfo& pass);
    void setPassUniforms(gl::Program& p, const PassInfo& pass);
    void drawSky(const PassInfo& pass);
    void shadowPass();
    void renderSkyCube();
    void renderProbe(ReflectionProbe& probe, RenderRegistry& reg);
    void renderCube(GLuint cube, int res, const Vec3& pos, float near, float far, RenderRegistry* reg);

    // RenderEffects.cpp
    void buildEffects(RenderRegistry& reg, const Camera& cam);
    void drawEffects(const PassInfo& pass);
    void drawFlares(RenderRegistry& reg, const PassInfo& pass, float aspect, const Camera& cam);
    void drawOverlay(Scene& scene, int outW, int outH);

    // RenderTargets.cpp
    void ensureSceneTargets(int outW, int outH);
    void ensureCapture(int w, int h);
    void ensureShadowMap(int res);
    void resolveScene();
    void postProcess(const Camera* cam, GLuint outFbo, int outW, int outH);
    void fullscreen();
    void releaseTargets();
};

/// Linear colour from the sRGB-ish values authored in scenes.
[[nodiscard]] inline Vec3 linearRgb(const Color& c) {
    auto f = [](float v) { return v <= 0 ? 0.0f : std::pow(v, 2.2f); };
    return {f(c.r), f(c.g), f(c.b)};
}

}  // namespace cs

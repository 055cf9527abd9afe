/*
 * Sets up an OpenGL ES 3 renderer and draws whole frames of a scene with it. Creation loads the GL
 * functions, checks the context and builds the shader programs, and a failure gives a null
 * renderer with the reason in the error string. Both drawing calls go through renderFrame and
 * differ only in the target framebuffer. A frame first settles lighting and fills culled draw
 * lists, then draws reflection cubes, shadows, the scene, post-processing and the overlay. These
 * steps pass data through shared members of Impl, so their order matters, and the GL context must
 * be current throughout, destruction included.
 */
#include "Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/foundation/Log.h"
#include "core/render/Camera.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/QualitySettings.h"
#include "core/render/ReflectionProbe.h"
#include "core/render/RenderRegistry.h"
#include "core/render/RendererImpl.h"
#include "core/render/ShaderSources.h"
#include "core/render/Sky.h"
#include "core/render/TextureGenerator.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace cs {

namespace {

// The steady clock never runs backwards, so differences are sound timings. A single value means
// nothing by itself.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Walks up to the root, multiplying each parent on the left. A child at x = 1 under a parent at x
// = 10 with scale 2 ends at 10 + 2 * 1 = 12. Using full matrices keeps the shear that rotation
// under uneven scale produces.
Mat4 worldMatrix(const Transform& t) {
    Mat4 m = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    for (const Transform* p = t.parent(); p; p = p->parent()) m = Mat4::trs(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

// Shares its index with kSurfaceKinds and with the surface and bindings arrays. A kind added or
// moved in one must change in the others, or materials would use the wrong program.
constexpr const char* kKindDefines[6] = {"#define KIND_UNLIT\n", "#define KIND_LIT\n", "#define KIND_CARPAINT\n",
                                         "#define KIND_GLASS\n", "#define KIND_EMISSIVE\n", "#define KIND_TRANSPARENT\n"};
constexpr ShaderKind kSurfaceKinds[6] = {ShaderKind::Unlit, ShaderKind::Lit, ShaderKind::CarPaint, ShaderKind::Glass,
                                         ShaderKind::Emissive, ShaderKind::Transparent};

}  // namespace

namespace gl {

// Returns a linked program that the caller must delete, or 0 with the driver's log in error. On
// success error is left untouched.
GLuint buildProgram(const std::string& vs, const std::string& fs, std::string& error) {
    auto compile = [&](GLenum type, const std::string& src) -> GLuint {
        const GLuint s = glCreateShader(type);
        // GLSL wants the version line before everything else, so it is added here, ahead of the
        // kind define that init puts in front of the source. Sources must not bring their own.
        const std::string full = "#version 300 es\n" + src;
        const char* text = full.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vs);
    if (!v) return 0;
    const GLuint f = compile(GL_FRAGMENT_SHADER, fs);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes when the program does, so this also
    // covers the link failure below.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Empties GL's error state and returns the first error found, or null if there was none. The text
// is a string literal, so nobody frees it.
const char* takeError() {
    const char* first = nullptr;
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) {
        // Keep reading after the first: GL can hold several error flags, and one left behind would
        // be blamed on a later check.
        if (first) continue;
        switch (e) {
            case GL_INVALID_ENUM: first = "GL_INVALID_ENUM"; break;
            case GL_INVALID_VALUE: first = "GL_INVALID_VALUE"; break;
            case GL_INVALID_OPERATION: first = "GL_INVALID_OPERATION"; break;
            case GL_OUT_OF_MEMORY: first = "GL_OUT_OF_MEMORY"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: first = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
            default: first = "GL error"; break;
        }
    }
    return first;
}

}  // namespace gl

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    // The GL ES library is opened only now: a run that never makes a renderer never loads it.
    if (!gl::loadFunctions(error)) return nullptr;
    auto impl = std::make_unique<Impl>();
    // On failure impl goes out of scope here, and its destructor frees whatever init had already
    // built.
    if (!impl->init(error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::Impl::init(std::string& error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // GL returns null for its version string when no context is current, which makes this the
    // first thing to test.
    if (!version) {
        error = "no current OpenGL ES context";
        return false;
    }
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device = std::string(version) + " (" + (rendererName ? rendererName : "unknown") + ")";
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) {
        error = "OpenGL ES 3.0 is needed, the context offers " + std::string(version);
        return false;
    }
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    anisotropy = ext && std::string(ext).find("GL_EXT_texture_filter_anisotropic") != std::string::npos;
    // Mesa's software rasterisers filter anisotropically in a slow path: any level above 1 makes
    // a 1280x720 frame take seconds instead of about a tenth of one (the top quality step froze).
    const std::string name = rendererName ? rendererName : "";
    if (anisotropy && (name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos)) {
        anisotropy = false;
        Log::info("Render", "software rasteriser (" + name + "): anisotropic filtering off");
    }
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Drops errors raised before this point, so that the check at the end of init reports only
    // what the set-up itself caused.
    gl::takeError();

    auto build = [&](gl::Program& p, const char* vs, const std::string& fs, const char* what) {
        std::string e;
        p.id = gl::buildProgram(vs, fs, e);
        if (!p.id) error = std::string(what) + ": " + e;
        return p.id != 0;
    };
    for (int i = 0; i < 6; ++i) {
        if (!build(surface[i], glsl::kMeshVertex, std::string(kKindDefines[i]) + glsl::kSurfaceFragment, shaderName(kSurfaceKinds[i])))
            return false;
        // Uniform locations are looked up once per kind, for the properties in that kind's
        // defaults. A property absent from the defaults gets no binding.
        for (const MaterialProperty& prop : shaderDefaults(kSurfaceKinds[i]).all())
            bindings[i].push_back({prop.id, prop.type, surface[i].loc(propertyName(prop.id).c_str()), propertyName(prop.id) != "_MainTex_ST"});
    }
    if (!build(depth, glsl::kDepthVertex, glsl::kDepthFragment, "shadow depth") ||
        !build(sky, glsl::kFullscreenVertex, glsl::kSkyFragment, "sky") ||
        !build(effect, glsl::kEffectVertex, glsl::kEffectFragment, "particles") ||
        !build(bright, glsl::kFullscreenVertex, glsl::kBrightFragment, "bloom bright pass") ||
        !build(blur, glsl::kFullscreenVertex, glsl::kBlurFragment, "bloom blur") ||
        !build(composite, glsl::kFullscreenVertex, glsl::kCompositeFragment, "composite") ||
        !build(flare, glsl::kFlareVertex, glsl::kFlareFragment, "lens flare") ||
        !build(overlay, glsl::kOverlayVertex, glsl::kOverlayFragment, "2D overlay"))
        return false;

    glGenVertexArrays(1, &emptyVao);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A 1×1 "fully lit" shadow map so the shadow sampler always has a valid depth texture.
    glGenTextures(1, &dummyShadowTex);
    glBindTexture(GL_TEXTURE_2D, dummyShadowTex);
    // All bits set is depth 1.0, the farthest value, so under the less-or-equal test every
    // reference depth from 0 to 1 counts as lit.
    const GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    flakes = textures::named("flakes");
    // Stands in for submeshes without a material, see gather.
    fallbackMaterial = Material::create(ShaderKind::Lit, "Default");
    fallbackMaterial->setColor({0.7f, 0.7f, 0.7f, 1});

    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectVbo);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    glEnableVertexAttribArray(0);
    // The offsets must follow the layout of EffectVertex: 12 bytes of position, 8 bytes for the
    // second attribute, then 4 colour bytes from offset 20. Each call records the buffer bound at
    // that moment, so effectVbo has to be bound first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    // Normalised, so bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), reinterpret_cast<void*>(20));

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glEnableVertexAttribArray(0);
    // Eight floats a vertex, split 2, 2 and 4 at offsets 0, 8 and 16, fill the 32-byte stride.
    // Code that fills overlayVbo must keep to this.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glBindVertexArray(0);

    if (const char* e = gl::takeError()) {
        error = std::string("setting up: ") + e;
        return false;
    }
    return true;
}

// The context that made these objects must still be current. Deleting the name 0 does nothing, so
// parts that were never created need no test.
Renderer::Impl::~Impl() {
    releaseTargets();
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.tex);
    for (auto& [id, t] : images) glDeleteTextures(1, &t.tex);
    for (auto& [p, c] : probeCubes) glDeleteTextures(1, &c.tex);
    for (gl::Program& p : surface) glDeleteProgram(p.id);
    for (gl::Program* p : {&depth, &sky, &effect, &bright, &blur, &composite, &flare, &overlay}) glDeleteProgram(p->id);
    glDeleteTextures(1, &whiteTex);
    glDeleteTextures(1, &dummyShadowTex);
    glDeleteTextures(1, &flakesTex);
    glDeleteTextures(1, &skyCube);
    glDeleteFramebuffers(1, &cubeFbo);
    glDeleteRenderbuffers(1, &cubeDepth);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &effectVao);
    glDeleteBuffers(1, &effectVbo);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
}

void Renderer::render(Scene& scene, int width, int height) { impl_->renderFrame(scene, width, height, 0); }

// The capture target has to exist before its framebuffer is passed on. The picture stays there for
// readPixels until the next offscreen frame.
void Renderer::renderOffscreen(Scene& scene, int width, int height) {
    impl_->ensureCapture(width, height);
    impl_->renderFrame(scene, width, height, impl_->captureFbo);
}

// Reads the capture target, whatever render drew since. Before the first offscreen frame the size
// is 0 and the result is empty. The read waits for the GPU to finish drawing.
std::vector<std::uint8_t> Renderer::readPixels(int& width, int& height) {
    width = impl_->captureW;
    height = impl_->captureH;
    std::vector<std::uint8_t> px(static_cast<size_t>(width) * height * 4);
    if (px.empty()) return px;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->captureFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom to top; pictures run top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps row y with row height - 1 - y up to the middle: with 5 rows, 0 trades with 4 and 1
    // with 3, while row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (height - 1 - y) * row);
    return px;
}

// Blocks until the GPU has done all submitted work, which the times in the stats do not wait for.
void Renderer::finish() { glFinish(); }

const RenderStats& Renderer::stats() const { return impl_->stats; }

std::string Renderer::deviceDescription() const { return impl_->device; }

// Fills the shared lighting state from the brightest light and the first sky, with defaults where
// either is missing. On equal brightness the light earlier in the list wins, and the registry's
// swap on removal can change that order. It has to run before gatherCasters, which reads the
// shadow fields.
void Renderer::Impl::setupLighting(RenderRegistry* reg, const Camera* cam, float aspect) {
    Lighting& L = lighting;
    const Light* light = nullptr;
    const Sky* skyc = nullptr;
    if (reg) {
        for (const Light* l : reg->lights)
            if (!light || l->intensity > light->intensity) light = l;
        if (!reg->skies.empty()) skyc = reg->skies.front();
    }
    static const Sky kDefaultSky;
    const Sky& s = skyc ? *skyc : kDefaultSky;
    L.lightDir = light ? light->direction().normalized() : Vec3{0.3f, -0.8f, 0.5f}.normalized();
    // The shadow axes below are built from this direction, so it must not be the zero vector.
    if (L.lightDir.sqrMagnitude() == 0.0f) L.lightDir = Vec3::down();
    L.lightColor = light ? linearRgb(light->color) * std::max(0.0f, light->intensity) : Vec3::zero();
    L.zenith = linearRgb(s.zenithColor);
    L.horizon = linearRgb(s.horizonColor);
    L.ground = linearRgb(s.groundColor);
    // The size is an angle across in degrees, and the cosine is of half of it: a size of 2 gives
    // cos(1°), about 0.99985.
    L.sunCos = std::cos(std::clamp(s.sunSize, 0.05f, 20.0f) * 0.5f * kDeg2Rad);
    const float amb = std::max(0.0f, s.ambientIntensity);
    // The sky's light on surfaces: mostly the bright horizon, a little of the deep zenith blue, so
    // shade is cool but not blue; about a quarter of the sun's strength.
    L.ambientSky = (L.zenith * 0.35f + L.horizon * 0.65f) * (0.55f * amb);
    L.ambientGround = (L.ground * 0.6f + L.horizon * 0.15f) * (0.55f * amb);
    L.fogColor = L.horizon;
    L.fogStart = std::max(0.0f, s.fogStart);
    // Turns distance into a fog fraction by multiplying: a range from 50 to 250 gives 0.005. An
    // empty or reversed range gives 0 instead of a division by zero.
    L.fogInv = s.fogEnd > s.fogStart ? 1.0f / (s.fogEnd - s.fogStart) : 0.0f;
    // What the sky cube map shows depends on these only.
    const float sig[] = {L.zenith.x, L.zenith.y, L.zenith.z, L.horizon.x, L.horizon.y, L.horizon.z, L.ground.x, L.ground.y,
                         L.ground.z, L.lightDir.x, L.lightDir.y, L.lightDir.z, L.lightColor.x, L.lightColor.y, L.lightColor.z, L.sunCos};
    // Hashes the exact bits of each value, so the smallest change gives a new signature and makes
    // renderFrame draw the sky cube again. memcpy reads the bits without breaking aliasing rules.
    std::uint64_t h = 1469598103934665603ull;
    for (float f : sig) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        h = (h ^ bits) * 1099511628211ull;
    }
    L.skySignature = h;

    // Shadows: an orthographic map round the part of the view frustum nearer than the shadow
    // distance, snapped to whole texels so it does not shimmer as the camera moves.
    const QualityLevel& q = QualitySettings::current();
    L.shadowDistance = cam ? std::min(QualitySettings::shadowDistance(), cam->farClipPlane) : 0.0f;
    L.shadows = cam && light && light->shadows && q.shadowResolution > 0 && L.shadowDistance > 0.0f && light->intensity > 0;
    L.shadowStrength = light ? mathf::clamp01(light->shadowStrength) : 0.0f;
    // The matrices below keep their values from an earlier frame when this returns, so readers
    // must check L.shadows first.
    if (!L.shadows) return;
    const Transform& ct = cam->transform();
    const Vec3 eye = ct.position();
    const Quat rot = ct.rotation();
    const Vec3 fwd = rot * Vec3::forward(), right = rot * Vec3::right(), up = rot * Vec3::up();
    // Half the vertical view height at distance 1: a field of view of 90 degrees gives 1, and at
    // an aspect of 2 tanX is 2. The clamp keeps the tangent finite and positive.
    const float tanY = std::tan(std::clamp(cam->fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    const float tanX = tanY * aspect;
    const float nearD = std::max(cam->nearClipPlane, 0.01f), farD = L.shadowDistance;
    const Vec3 center = eye + fwd * ((nearD + farD) * 0.5f);
    float radius = 0;
    for (float d : {nearD, farD})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const Vec3 corner = eye + fwd * d + right * (sx * tanX * d) + up * (sy * tanY * d);
                // The farthest of the eight corners sets a sphere round this slice of the view. A
                // sphere keeps its size as the camera turns, so the map's scale does not change
                // with it.
                radius = std::max(radius, Vec3::distance(corner, center));
            }
    // Rounding up absorbs tiny float differences that would otherwise alter the texel size from
    // frame to frame: 37.2 and 37.3 both become 38.
    radius = std::ceil(radius);
    const Vec3 lf = L.lightDir;
    // For a light pointing almost straight up or down, the usual up vector would be nearly
    // parallel to it and the cross product would collapse, so forward takes its place.
    const Vec3 lu = std::fabs(lf.y) > 0.99f ? Vec3::forward() : Vec3::up();
    const Vec3 lr = Vec3::cross(lu, lf).normalized();
    const Vec3 lup = Vec3::cross(lf, lr);
    const float texel = 2.0f * radius / static_cast<float>(q.shadowResolution);
    // Snap the centre's position across the light to the texel grid.
    const float cx = std::floor(Vec3::dot(center, lr) / texel) * texel;
    const float cy = std::floor(Vec3::dot(center, lup) / texel) * texel;
    // Depth along the light is not snapped, as it does not shift the texel grid.
    const float cz = Vec3::dot(center, lf);
    const Vec3 snapped = lr * cx + lup * cy + lf * cz;
    constexpr float kCasterReach = 80.0f;  // m towards the light beyond the sphere: tall casters outside the view still shade it
    const Vec3 lightEye = snapped - lf * (radius + kCasterReach);
    const Mat4 lview = Mat4::view(lightEye, lr, lup, lf);
    // The eye sits radius + 80 before the centre, so a depth of 2 * radius + 80 reaches exactly
    // the far side of the sphere.
    const Mat4 lproj = Mat4::orthographic(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterReach);
    L.shadowViewProj = lproj * lview;
    // Takes clip coordinates from -1..1 to the 0..1 that texture lookups and stored depth use: -1
    // becomes 0 and 1 becomes 1. Elements 12 to 14 hold the translation.
    Mat4 bias = Mat4::scale({0.5f, 0.5f, 0.5f});
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    L.shadowMatrix = bias * L.shadowViewProj;
    L.shadowTexelWorld = texel;
}

// Replaces the contents of both lists with what this view can see, one item per submesh. Items
// hold raw pointers to renderers, meshes and materials, so they are good only while the scene
// stays unchanged.
void Renderer::Impl::gather(RenderRegistry& reg, const Mat4& viewProj, const Vec3& eye, bool withTransparent) {
    opaque.clear();
    transparent.clear();
    const Frustum frustum(viewProj);
    for (const MeshRenderer* r : reg.renderers) {
        if (!r->mesh || r->mesh->positions.empty()) continue;
        const Mat4 model = worldMatrix(r->transform());
        const Bounds wb = r->mesh->bounds().transformed(model);
        if (!frustum.intersects(wb)) continue;
        // Asked for only after culling, so a mesh outside the view costs no GPU lookup.
        GpuMesh* gpu = gpuMesh(r->mesh);
        if (!gpu) continue;
        ++stats.visibleRenderers;
        const float distance = Vec3::distance(wb.center(), eye);
        for (int i = 0; i < static_cast<int>(gpu->subs.size()); ++i) {
            if (gpu->subs[static_cast<size_t>(i)].second == 0) continue;
            // A renderer may have fewer materials than its mesh has submeshes, and the rest use
            // the fallback. The conditional yields a temporary, which the const reference keeps
            // alive for this pass of the loop.
            const MaterialPtr& m = i < static_cast<int>(r->materials.size()) ? r->materials[static_cast<size_t>(i)] : nullptr;
            const Material* mat = m ? m.get() : fallbackMaterial.get();
            // Neither particle kind is among the six surface programs, so a mesh cannot be drawn
            // with them.
            if (mat->shader() == ShaderKind::Particle || mat->shader() == ShaderKind::ParticleAdditive) continue;
            DrawItem item{r, gpu, i, mat, r->overrides(i), model, distance};
            if (mat->transparent()) {
                if (withTransparent) transparent.push_back(item);
            } else opaque.push_back(item);
        }
    }
    // Grouping by shader and then by material keeps program and uniform changes few.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->shader() != b.material->shader()) return a.material->shader() < b.material->shader();
        if (a.material != b.material) return a.material->id() < b.material->id();
        return a.distance < b.distance;  // front to back within a material: less overdraw
    });
    // Farthest first, because blending needs what lies behind to be drawn already.
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

// Culls against the light's box instead of the camera's view, so objects off screen can still
// throw shadows into it. With shadows off the list is left empty and the count stays at the 0 that
// renderFrame set.
void Renderer::Impl::gatherCasters(RenderRegistry& reg) {
    casters.clear();
    if (!lighting.shadows) return;
    const Frustum frustum(lighting.shadowViewProj);
    for (const MeshRenderer* r : reg.renderers) {
        if (!r->castShadows || !r->mesh || r->mesh->positions.empty()) continue;
        const Mat4 model = worldMatrix(r->transform());
        if (!frustum.intersects(r->mesh->bounds().transformed(model))) continue;
        GpuMesh* gpu = gpuMesh(r->mesh);
        if (!gpu) continue;
        for (int i = 0; i < static_cast<int>(gpu->subs.size()); ++i) {
            // A missing material does not exclude a submesh: gather draws it with the opaque
            // fallback, so it casts a shadow too.
            const MaterialPtr& m = i < static_cast<int>(r->materials.size()) ? r->materials[static_cast<size_t>(i)] : nullptr;
            // Glass and effects let the light through.
            if (m && m->transparent()) continue;
            // Material and overrides stay null and the distance 0, so whatever draws the casters
            // must not read them.
            casters.push_back({r, gpu, i, nullptr, nullptr, model, 0});
        }
    }
    stats.shadowCasters = static_cast<int>(casters.size());
}

void Renderer::Impl::sweepCaches() {
    // Every few seconds, free GPU copies of meshes, textures and images nobody holds any more.
    for (auto it = meshes.begin(); it != meshes.end();) {
        // The owner reference does not keep the resource alive, so expiry means the last real
        // holder has let go.
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry, so the loop must not advance again after it.
            it = meshes.erase(it);
        } else ++it;
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else ++it;
    }
    for (auto it = images.begin(); it != images.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = images.erase(it);
        } else ++it;
    }
}

// Draws one frame into outFbo, where 0 is the window. Without both a camera and a registry it
// skips the 3D work and only clears, but the overlay is drawn either way. Framebuffer 0 is bound
// on return.
void Renderer::Impl::renderFrame(Scene& scene, int outW, int outH, GLuint outFbo) {
    stats = RenderStats{};
    ++frame;
    // The floor of 1 also keeps the aspect ratio below from dividing by zero.
    outW = std::max(1, outW);
    outH = std::max(1, outH);
    const double t0 = nowMs();
    RenderRegistry* reg = scene.findSystem<RenderRegistry>();
    Camera* cam = Camera::main(scene);
    const float aspect = static_cast<float>(outW) / static_cast<float>(outH);

    PassInfo pass;
    if (cam && reg) {
        setupLighting(reg, cam, aspect);
        pass.view = cam->viewMatrix();
        pass.proj = cam->projectionMatrix(aspect);
        pass.viewProj = pass.proj * pass.view;
        pass.cameraPos = cam->transform().position();
        pass.shadows = lighting.shadows;
        gather(*reg, pass.viewProj, pass.cameraPos, true);
        gatherCasters(*reg);
        buildEffects(*reg, *cam);
    }
    const double t1 = nowMs();

    // A scissor left on by other code would cut the clears as well as the drawing.
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CW);
    if (cam && reg) {
        ensureSceneTargets(outW, outH);
        // The sky cube is kept between frames and redrawn only when its signature changes or no
        // cube exists yet.
        if (skyCubeSignature != lighting.skySignature || !skyCube) renderSkyCube();
        // The first probe in the list supplies reflections for the whole view, though each probe
        // that asks for it is still rendered.
        ReflectionProbe* probe = reg->probes.empty() ? nullptr : reg->probes.front();
        for (ReflectionProbe* p : reg->probes)
            if (p->needsRender()) renderProbe(*p, *reg);
        if (lighting.shadows) {
            ensureShadowMap(QualitySettings::current().shadowResolution);
            shadowPass();
        }
        auto cube = probe ? probeCubes.find(probe) : probeCubes.end();
        // A probe without a finished cube falls back on the sky cube, so reflections have a source
        // either way.
        if (cube != probeCubes.end() && cube->second.tex) {
            pass.envCube = cube->second.tex;
            // This is the index of the last mip level: a cube 128 texels wide gives 7.
            pass.envMaxLod = std::log2(static_cast<float>(cube->second.res));
        } else {
            pass.envCube = skyCube;
            pass.envMaxLod = 6;
        }
        pass.stamp = ++passCounter;

        // Bound only now, because preparing the targets and the shadow map above changes the
        // framebuffer binding.
        glBindFramebuffer(GL_FRAMEBUFFER, samples > 0 ? msaaFbo : sceneFbo);
        glViewport(0, 0, sceneW, sceneH);
        const Vec3 bg = reg->skies.empty() ? linearRgb(cam->backgroundColor) : lighting.horizon;
        glClearColor(bg.x, bg.y, bg.z, 1);
        // glClear obeys the depth mask, so writes must be on before it or old depth would survive
        // into this frame.
        glDepthMask(GL_TRUE);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        // Opaque surfaces lay down depth first, the sky follows, and transparent items and effects
        // come last so they blend over both.
        drawItems(opaque, pass);
        if (!reg->skies.empty()) drawSky(pass);
        drawItems(transparent, pass);
        drawEffects(pass);
        // Must come before postProcess, which samples sceneColor and not the multisampled buffer.
        resolveScene();
        postProcess(cam, outFbo, outW, outH);
        drawFlares(*reg, pass, aspect, *cam);
    } else {
        // Nothing to look through: a plain background under the overlay (menus without 3D).
        glBindFramebuffer(GL_FRAMEBUFFER, outFbo);
        glViewport(0, 0, outW, outH);
        glClearColor(0.05f, 0.05f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Comes after post-processing and gets the output size, so the quality scale does not blur it.
    drawOverlay(scene, outW, outH);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Errors are cleared after each frame, but only the first five are logged. The counter is
    // static, so all renderers in the process share that limit.
    if (const char* e = gl::takeError()) {
        static int reported = 0;
        if (reported++ < 5) Log::error("Render", std::string("frame ") + std::to_string(frame) + ": " + e);
    }
    // At 60 frames a second this comes round every 5 seconds.
    if (frame % 300 == 0) sweepCaches();
    const double t2 = nowMs();
    // Both figures are CPU time: preparing the lists, then issuing GL calls. GPU work still
    // running afterwards is not included.
    stats.traversalMs = t1 - t0;
    stats.submitMs = t2 - t1;
}

}  // namespace cs

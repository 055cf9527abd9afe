// Uploads, the shadow pass, the surface passes, the sky and the reflection cube maps.

#include <algorithm>
#include <cmath>

#include "core/render/MeshRenderer.h"
#include "core/render/QualitySettings.h"
#include "core/render/ReflectionProbe.h"
#include "core/render/RenderRegistry.h"
#include "core/render/RendererImpl.h"
#include "core/scene/Transform.h"

namespace cs {

namespace {

// Interleaved vertex as uploaded: position at byte 0, normal at 12, uv at 24, colour at 32, 36
// bytes in total. The attribute pointers in gpuMesh hard-code these offsets, so a field added or
// moved here must be changed there too.
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    std::uint8_t r, g, b, a;
};

// Clamps before scaling so the cast cannot wrap, then rounds to nearest: 0.5 becomes 127.5 and is
// stored as 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f)); }

// The result indexes both surface and bindings in drawItems, so those arrays have to keep this
// order. A kind not listed is drawn as Lit.
int surfaceIndex(ShaderKind k) {
    switch (k) {
        case ShaderKind::Unlit: return 0;
        case ShaderKind::Lit: return 1;
        case ShaderKind::CarPaint: return 2;
        case ShaderKind::Glass: return 3;
        case ShaderKind::Emissive: return 4;
        case ShaderKind::Transparent: return 5;
        default: return 1;
    }
}

// Takes the upper-left 3×3 of the column-major matrix, skipping elements 3, 7 and 11. A negative
// location means the program has no such uniform.
void setMat3(GLint loc, const Mat4& m) {
    if (loc < 0) return;
    const float n[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
    glUniformMatrix3fv(loc, 1, GL_FALSE, n);
}

void setVec3(GLint loc, const Vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}

// Camera axes of the six cube faces, as GL samples a cube map by direction (its faces are
// mirror images of an ordinary view, so the winding flips).
struct CubeFace { Vec3 right, up, forward; };
// In the order +X, −X, +Y, −Y, +Z, −Z, because renderCube uses one index for this table and for
// the GL face constants.
const CubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

}  // namespace

// Finds the GPU copy by mesh id and uploads again only when the version differs, so edits to the
// arrays go unseen until markChanged. Returns nullptr for a broken mesh that was never uploaded.
GpuMesh* Renderer::Impl::gpuMesh(const MeshPtr& mesh) {
    GpuMesh& g = meshes[mesh->id()];
    if (g.version == mesh->version() && g.vao) return &g;
    if (!mesh->valid()) {
        // A broken mesh is skipped, not drawn with garbage; nothing is uploaded for it.
        g.version = mesh->version();
        g.subs.clear();
        g.owner = mesh;
        return g.vao ? &g : nullptr;
    }
    // The GL objects are created once; later versions refill the same buffers.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::vector<MeshVertex> verts(mesh->positions.size());
    const bool colors = !mesh->colors.empty();
    for (size_t i = 0; i < verts.size(); ++i) {
        const Vec3& p = mesh->positions[i];
        const Vec3& n = mesh->normals[i];
        const Vec2& uv = mesh->uvs[i];
        const Color c = colors ? mesh->colors[i] : Color::white();
        verts[i] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    }
    // All sub-meshes share one index buffer, each remembered as (first, count): sizes 6 and 12
    // give (0, 6) and (6, 12). The indices need no rebasing because every sub-mesh refers to the
    // same vertex array.
    std::vector<std::uint32_t> indices;
    g.subs.clear();
    for (const auto& s : mesh->subMeshes) {
        g.subs.emplace_back(static_cast<GLuint>(indices.size()), static_cast<GLsizei>(s.size()));
        indices.insert(indices.end(), s.begin(), s.end());
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(MeshVertex)), verts.data(), GL_STATIC_DRAW);
    // The vertex array object records this binding, so it must be bound already; drawing later
    // needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glEnableVertexAttribArray(3);
    // GL_TRUE scales the bytes back to 0..1 for the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(32));
    glBindVertexArray(0);
    g.version = mesh->version();
    g.owner = mesh;
    return &g;
}

// Returns the GL texture for `tex`, uploading it when new or changed; no texture gives whiteTex.
// An upload binds on whichever unit is active and a cached hit may bind nothing, so callers select
// the unit first and bind the returned name themselves.
GLuint Renderer::Impl::gpuTexture(const TexturePtr& tex) {
    if (!tex) return whiteTex;
    GpuTexture& g = textures[tex->id()];
    tex->realize();  // a generated texture is made when first drawn
    // Anisotropic filtering follows the quality level (it is costly on simple GPUs).
    const int aniso = anisotropy && tex->mipmaps ? std::max(1, QualitySettings::current().anisotropy) : 1;
    if (g.tex && g.version == tex->version()) {
        // A quality switch changes only this sampling parameter, so the pixels are not uploaded
        // again.
        if (g.anisotropy != aniso) {
            glBindTexture(GL_TEXTURE_2D, g.tex);
            glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, static_cast<float>(aniso));
            g.anisotropy = aniso;
        }
        return g.tex;
    }
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With the sRGB format GL converts texels to linear when sampling; other textures are read as
    // stored.
    glTexImage2D(GL_TEXTURE_2D, 0, tex->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, tex->pixels().data());
    const GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (tex->mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Road surfaces are seen at grazing angles: anisotropic filtering keeps them sharp.
        if (anisotropy) glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY_EXT */, static_cast<float>(aniso));
    } else {
        // GL's default minification filter expects mipmaps; without this line a texture that has
        // none would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    g.version = tex->version();
    g.anisotropy = aniso;
    g.owner = tex;
    return g.tex;
}

// Uploads the values shared by a whole pass, once per program and pass stamp. The program must be
// in use already, since glUniform writes to the current one. Changing the lighting or the pass
// under an unchanged stamp would not reach a program that has already seen it.
void Renderer::Impl::setPassUniforms(gl::Program& p, const PassInfo& pass) {
    if (p.passStamp == pass.stamp) return;
    p.passStamp = pass.stamp;
    const Lighting& L = lighting;
    glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, pass.viewProj.m);
    setVec3(p.loc("uCameraPos"), pass.cameraPos);
    setVec3(p.loc("uLightDir"), L.lightDir);
    setVec3(p.loc("uLightColor"), L.lightColor);
    setVec3(p.loc("uAmbientSky"), L.ambientSky);
    setVec3(p.loc("uAmbientGround"), L.ambientGround);
    setVec3(p.loc("uFogColor"), L.fogColor);
    glUniform2f(p.loc("uFog"), L.fogStart, L.fogInv);
    glUniformMatrix4fv(p.loc("uShadowMatrix"), 1, GL_FALSE, L.shadowMatrix.m);
    // At least 1, as the resolution is 0 on levels without shadows and is divided by below.
    const float res = static_cast<float>(std::max(1, shadowRes));
    // Strength 0 marks a pass without shadows, such as the cube faces.
    glUniform4f(p.loc("uShadowParams"), pass.shadows ? L.shadowStrength : 0.0f, L.shadowDistance, L.shadowTexelWorld,
                static_cast<float>(QualitySettings::current().shadowFilterTaps));
    glUniform2f(p.loc("uShadowTexel"), 1.0f / res, 1.0f / res);
    glUniform1f(p.loc("uEnvMaxLod"), pass.envMaxLod);
    // These unit numbers must match the glActiveTexture calls in drawItems.
    glUniform1i(p.loc("_MainTex"), 0);
    glUniform1i(p.loc("uFlakes"), 1);
    glUniform1i(p.loc("uShadowMap"), 2);
    glUniform1i(p.loc("uEnvMap"), 3);
}

// Draws the items in list order, switching program and blending only when they differ from the
// previous item. Nothing is sorted here: grouping by shader saves switches, and blended items must
// arrive in the order they should be layered.
void Renderer::Impl::drawItems(const std::vector<DrawItem>& items, const PassInfo& pass) {
    if (items.empty()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpuTexture(flakes));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, pass.shadows && shadowTex ? shadowTex : dummyShadowTex);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, pass.envCube);
    glFrontFace(pass.mirrored ? GL_CCW : GL_CW);
    int current = -1;
    bool blending = false;
    for (const DrawItem& item : items) {
        const ShaderKind kind = item.material->shader();
        const int si = surfaceIndex(kind);
        gl::Program& p = surface[si];
        if (si != current) {
            glUseProgram(p.id);
            setPassUniforms(p, pass);
            current = si;
        }
        const bool blend = kind == ShaderKind::Glass || kind == ShaderKind::Transparent;
        if (blend != blending) {
            blending = blend;
            if (blend) {
                glEnable(GL_BLEND);
                // The source colour counts as already multiplied by its alpha: 0.3 at alpha 0.5
                // over 0.8 gives 0.3 + 0.8 × 0.5 = 0.7. The second pair of factors leaves the
                // target's alpha untouched. Depth writes go off so a blended surface does not hide
                // what is drawn behind it later.
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        glUniformMatrix4fv(p.loc("uModel"), 1, GL_FALSE, item.model.m);
        // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1,
        // 1) the normal (1, 1, 0) becomes (0.5, 1, 0), not (2, 1, 0).
        setMat3(p.loc("uNormalMatrix"), item.model.inverse().transposed());
        glUniform1f(p.loc("uReceiveShadows"), item.renderer->receiveShadows ? 1.0f : 0.0f);
        // Each property: the renderer's block, else the material, else the shader's default.
        const PropertySet& defaults = shaderDefaults(kind);
        for (const Binding& b : bindings[si]) {
            // Textures pass even without a location, because they are bound to unit 0 rather than
            // written through b.loc.
            if (b.loc < 0 && b.type != PropertyType::Texture) continue;
            const MaterialProperty* v = item.overrides ? item.overrides->find(b.id) : nullptr;
            // A value of the wrong type counts as absent, so the search moves on to the next
            // source.
            if (!v || v->type != b.type) v = item.material->properties().find(b.id);
            if (!v || v->type != b.type) v = defaults.find(b.id);
            if (!v) continue;
            switch (b.type) {
                case PropertyType::Color: {
                    const Color& c = v->color;
                    // _MainTex_ST is a scale and offset, not a colour: no conversion to linear.
                    if (!b.colour) glUniform4f(b.loc, c.r, c.g, c.b, c.a);
                    else {
                        const Vec3 l = linearRgb(c);
                        glUniform4f(b.loc, l.x, l.y, l.z, c.a);
                    }
                    break;
                }
                case PropertyType::Float: glUniform1f(b.loc, v->value); break;
                case PropertyType::Texture:
                    // Unit 0 is selected before gpuTexture runs, since an upload there would
                    // otherwise replace the texture on the unit left active, at first the
                    // environment map's.
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, gpuTexture(v->texture));
                    break;
            }
        }
        glBindVertexArray(item.gpu->vao);
        glVertexAttrib4f(3, 1, 1, 1, 1);
        const auto& [first, count] = item.gpu->subs[static_cast<size_t>(item.sub)];
        // GL wants a byte offset: first = 6 with 4-byte indices starts at byte 24.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
        ++stats.drawCalls;
        stats.triangles += count / 3;
    }
    // If the list ended on a blended item, depth writes are still off, and a later depth clear
    // would then do nothing.
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

// Draws three vertices without setting up any vertex data; the inverse view-projection lets the
// shader turn screen positions into view directions. Culling is off, so the triangle's winding
// does not matter, in the mirrored cube faces either.
void Renderer::Impl::drawSky(const PassInfo& pass) {
    glUseProgram(sky.id);
    const Mat4 inv = pass.viewProj.inverse();
    glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, inv.m);
    setVec3(sky.loc("uCameraPos"), pass.cameraPos);
    setVec3(sky.loc("uZenith"), lighting.zenith);
    setVec3(sky.loc("uHorizon"), lighting.horizon);
    setVec3(sky.loc("uGround"), lighting.ground);
    setVec3(sky.loc("uLightDir"), lighting.lightDir);
    setVec3(sky.loc("uSunColor"), lighting.lightColor);
    glUniform1f(sky.loc("uSunCos"), lighting.sunCos);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Draws the casters' depth from the light. The casters and lighting.shadowViewProj must be ready
// beforehand, and the shadow framebuffer and viewport stay set afterwards, so the next pass has to
// choose its own.
void Renderer::Impl::shadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowRes, shadowRes);
    // Comes before the clear, which obeys the depth mask.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides cast: thin one-sided parts (planes, panels) still throw a shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so lit surfaces do not
    // shadow themselves through rounding.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(depth.id);
    glUniformMatrix4fv(depth.loc("uViewProj"), 1, GL_FALSE, lighting.shadowViewProj.m);
    const GLint modelLoc = depth.loc("uModel");
    for (const DrawItem& c : casters) {
        glUniformMatrix4fv(modelLoc, 1, GL_FALSE, c.model.m);
        glBindVertexArray(c.gpu->vao);
        const auto& [first, count] = c.gpu->subs[static_cast<size_t>(c.sub)];
        if (count == 0) continue;
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
        ++stats.drawCalls;
        stats.triangles += count / 3;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Renders the six faces of `cube` from `pos`, then builds its mipmaps. With a null `reg` only the
// sky is drawn. It changes the viewport and clear colour and ends on framebuffer 0, so the caller
// sets up its own view afterwards.
void Renderer::Impl::renderCube(GLuint cube, int res, const Vec3& pos, float near, float far, RenderRegistry* reg) {
    if (!cubeFbo) glGenFramebuffers(1, &cubeFbo);
    // One depth buffer serves all cubes and is reallocated when the size changes, for example
    // going from the 64-pixel sky cube to a 128-pixel probe.
    if (cubeDepthRes != res) {
        if (!cubeDepth) glGenRenderbuffers(1, &cubeDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, cubeDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, res, res);
        cubeDepthRes = res;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, cubeFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, cubeDepth);
    // Keep the main view's lists: the probe gathers its own for each face.
    std::vector<DrawItem> keepOpaque, keepTransparent;
    keepOpaque.swap(opaque);
    keepTransparent.swap(transparent);
    for (int face = 0; face < 6; ++face) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, 0);
        glViewport(0, 0, res, res);
        const Vec3 bg = lighting.horizon;
        glClearColor(bg.x, bg.y, bg.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PassInfo pass;
        const CubeFace& f = kCubeFaces[face];
        pass.view = Mat4::view(pos, f.right, f.up, f.forward);
        // 90 degrees at aspect 1 makes the six views meet exactly at the cube's edges.
        pass.proj = Mat4::perspective(90.0f, 1.0f, near, far);
        pass.viewProj = pass.proj * pass.view;
        pass.cameraPos = pos;
        pass.shadows = false;
        // Surfaces seen by a probe reflect the sky cube, not the cube being drawn, which would
        // read and write one texture at once. The sky cube therefore has to exist before any probe
        // is rendered.
        pass.envCube = skyCube;
        // The last mipmap of the 64-pixel sky cube: 64 halves to 1 in six steps.
        pass.envMaxLod = 6;
        pass.mirrored = true;
        // A fresh stamp for each face makes setPassUniforms send the new view even to a program
        // the previous face used.
        pass.stamp = ++passCounter;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        if (reg) {
            gather(*reg, pass.viewProj, pos, false);
            // Only the opaque list is drawn, so glass and transparent items do not appear in
            // reflections.
            drawItems(opaque, pass);
        }
        drawSky(pass);
    }
    opaque.swap(keepOpaque);
    transparent.swap(keepTransparent);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
// Gives the cube storage for its top level, keeping the texture name when only the size changes.
// The filter set below needs mipmaps, which renderCube generates after drawing, so the cube is not
// ready to sample before that.
void allocateCube(GLuint& tex, int res) {
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex);
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_SRGB8_ALPHA8, res, res, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}
}  // namespace

void Renderer::Impl::renderSkyCube() {
    constexpr int kRes = 64;
    if (!skyCube) allocateCube(skyCube, kRes);
    // With no registry there is no geometry, so position and clip planes only shape the view
    // directions.
    renderCube(skyCube, kRes, Vec3::zero(), 0.1f, 10.0f, nullptr);
    // Records which sky the cube now shows, so a changed sky can be recognised.
    skyCubeSignature = lighting.skySignature;
}

void Renderer::Impl::renderProbe(ReflectionProbe& probe, RenderRegistry& reg) {
    ProbeCube& c = probeCubes[&probe];
    // The field is public and can bypass setResolution, so the range is enforced again; a size
    // such as 100 is kept, not rounded to a power of two.
    const int res = std::clamp(probe.resolution, 16, 2048);
    if (c.res != res || !c.tex) {
        allocateCube(c.tex, res);
        c.res = res;
    }
    // Keeps the near plane above zero and the far plane beyond it: near 0.3 with far 0 renders out
    // to 1.3 m.
    renderCube(c.tex, res, probe.transform().position(), std::max(0.01f, probe.nearClipPlane),
               std::max(probe.nearClipPlane + 1.0f, probe.farClipPlane), &reg);
    // Clears the pending request, so the probe waits for the next one unless it refreshes every
    // frame.
    probe.markRendered();
    ++stats.probeRenders;
}

}  // namespace cs

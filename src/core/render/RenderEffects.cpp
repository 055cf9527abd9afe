// Particles, trails, lens flares and the 2D overlay.

#include <algorithm>
#include <cmath>

#include "core/render/Camera.h"
#include "core/render/LensFlare.h"
#include "core/render/Overlay2D.h"
#include "core/render/ParticleSystem.h"
#include "core/render/RenderRegistry.h"
#include "core/render/RendererImpl.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/Time.h"
#include "core/scene/Transform.h"

namespace cs {

namespace {

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(mathf::clamp01(v) * 255.0f)); }

// The colour has to be linear already, as it is packed without conversion.
EffectVertex vertex(const Vec3& p, float u, float v, const Vec3& linear, float alpha) {
    return {p.x, p.y, p.z, u, v, byte(linear.x), byte(linear.y), byte(linear.z), byte(alpha)};
}

}  // namespace

// Rebuilds the effect geometry for one camera: world-space triangles in effectVertices, and in
// effectBatches one vertex range per visible system or trail, in the order drawEffects() draws
// them. The quads are turned towards this camera, so another view needs its own build.
void Renderer::Impl::buildEffects(RenderRegistry& reg, const Camera& cam) {
    effectVertices.clear();
    effectBatches.clear();
    const Transform& ct = cam.transform();
    const Vec3 eye = ct.position();
    const Quat cr = ct.rotation();
    const Vec3 right = cr * Vec3::right(), up = cr * Vec3::up(), fwd = cr * Vec3::forward();

    // Whole systems back to front, and the particles of each system back to front too.
    struct Entry { float distance; const ParticleSystem* ps; const TrailRenderer* trail; };
    // Each entry has a single depth along the view direction, taken at a system's emitter or a
    // trail's first point. Particles of different systems are therefore not interleaved.
    std::vector<Entry> order;
    for (const ParticleSystem* ps : reg.particleSystems)
        if (!ps->particles().empty()) order.push_back({Vec3::dot(ps->transform().position() - eye, fwd), ps, nullptr});
    for (const TrailRenderer* t : reg.trails)
        if (!t->points().empty()) order.push_back({Vec3::dot(t->points().front().position - eye, fwd), nullptr, t});
    // Blending needs the far effects first, since they write no depth that could sort them out
    // later.
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.distance > b.distance; });

    // Holds pointers into a system's particle vector, which must not change while its quads are
    // built.
    std::vector<std::pair<float, const Particle*>> sorted;
    const float now = Time::time();
    for (const Entry& e : order) {
        const GLint first = static_cast<GLint>(effectVertices.size());
        if (e.ps) {
            const ParticleSystem& ps = *e.ps;
            sorted.clear();
            for (const Particle& p : ps.particles()) sorted.emplace_back(Vec3::dot(p.position - eye, fwd), &p);
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& [d, p] : sorted) {
                // Skips particles behind the eye or less than 5 cm in front of it, where a quad
                // could cover the whole picture.
                if (d < 0.05f) continue;
                const float t = mathf::clamp01(p->age / p->lifetime);
                const float fadeIn = ps.fadeIn > 0 ? mathf::clamp01(t / ps.fadeIn) : 1.0f;
                // The square makes the fade quick at first: halfway through life a quarter of the
                // opacity is left. With fadeIn 0.1 and t = 0.05, the two factors are 0.5 and
                // 0.9025, giving about 0.45 of the colour's alpha.
                const float fadeOut = (1.0f - t) * (1.0f - t);
                const float alpha = p->color.a * fadeIn * fadeOut;
                // Saves the blending cost of quads nobody could see, including newborn ones whose
                // fade-in still stands at 0.
                if (alpha <= 0.002f) continue;
                // A particle of size 0.5 with sizeOverLifetime 3 has doubled at t = 0.5, so half
                // is 0.5 and the quad 1 m across.
                const float half = 0.5f * p->size * mathf::lerpUnclamped(1.0f, ps.sizeOverLifetime, t);
                Vec3 r, u;
                // Removing the part along the view leaves the sideways motion. A particle flying
                // straight at the camera has none, so it has no streak direction and is drawn as
                // an ordinary billboard.
                const Vec3 across = p->velocity - fwd * Vec3::dot(p->velocity, fwd);  // motion on screen
                if (ps.velocityStretch > 0 && across.sqrMagnitude() > 1e-6f) {
                    // A streak: as long as the distance travelled in velocityStretch, `half` wide.
                    const Vec3 along = across.normalized();
                    // The full speed counts here, not just the sideways part: 10 m/s with a
                    // stretch of 0.1 s adds 0.5 m at each end.
                    u = along * (half + 0.5f * p->velocity.magnitude() * ps.velocityStretch);
                    r = Vec3::cross(fwd, along).normalized() * half;
                } else {
                    const float a = p->rotation * kDeg2Rad;
                    r = (right * std::cos(a) + up * std::sin(a)) * half;
                    u = (up * std::cos(a) - right * std::sin(a)) * half;
                }
                const Vec3 c = linearRgb(p->color);
                const EffectVertex v0 = vertex(p->position - r - u, 0, 1, c, alpha), v1 = vertex(p->position + r - u, 1, 1, c, alpha);
                const EffectVertex v2 = vertex(p->position + r + u, 1, 0, c, alpha), v3 = vertex(p->position - r + u, 0, 0, c, alpha);
                // Two triangles sharing the diagonal from v0 to v2, written out as six vertices
                // because the draw call uses no index buffer.
                effectVertices.insert(effectVertices.end(), {v0, v1, v2, v0, v2, v3});
                ++stats.particles;
            }
            // Both numbers count vertices, as glDrawArrays expects. If every particle was skipped
            // the range is empty and no batch is made.
            const GLsizei count = static_cast<GLsizei>(effectVertices.size()) - first;
            if (count > 0) effectBatches.push_back({ps.drawMaterial().get(), first, count, false});
        } else {
            const TrailRenderer& tr = *e.trail;
            const auto& pts = tr.points();
            // The newest end follows the object itself between laid-down points.
            std::vector<TrailPoint> line(pts.begin(), pts.end());
            const Vec3 head = tr.transform().position();
            // A head within 1 cm of the last point would give a segment too short for a reliable
            // direction. back() is valid because trails without points never entered the order.
            if (tr.emitting && Vec3::distance(head, line.back().position) > 0.01f)
                line.push_back({head, tr.transform().up(), now, tr.startColor});
            // One point has no direction, so a ribbon needs at least two.
            if (line.size() < 2) continue;
            float along = 0;
            const float life = std::max(0.001f, tr.time);
            EffectVertex prevL{}, prevR{};
            for (size_t i = 0; i < line.size(); ++i) {
                const TrailPoint& p = line[i];
                // An inner point takes its tangent from both neighbours, so adjoining segments
                // share one edge and bend without gaps. At the ends the index stops at the point
                // itself, which leaves the direction of the single segment there.
                const Vec3 next = line[std::min(i + 1, line.size() - 1)].position;
                const Vec3 prev = line[i == 0 ? 0 : i - 1].position;
                const Vec3 tangent = (next - prev).normalized();
                // Runs from 0 at a point laid now to 1 at the end of its life. With a time of 2 s,
                // a point laid 0.5 s ago has t = 0.25, so a width going from 0.4 to 0 is 0.3
                // there.
                const float t = mathf::clamp01((now - p.born) / life);
                const float width = mathf::lerpUnclamped(tr.startWidth, tr.endWidth, t);
                const Color col = Color::lerp(p.color, tr.endColor, t);
                // Facing the camera, the side is perpendicular to the path and the line of sight,
                // which shows the ribbon at full width. Otherwise it is perpendicular to the
                // point's own up vector, so the ribbon lies flat.
                Vec3 side = tr.faceCamera ? Vec3::cross(tangent, (eye - p.position).normalized()) : Vec3::cross(p.up, tangent);
                side = side.normalized() * (width * 0.5f);
                // The distance in metres from the first point becomes the texture's v coordinate,
                // so uneven spacing of the points does not stretch the image.
                if (i > 0) along += Vec3::distance(p.position, line[i - 1].position);
                const Vec3 lin = linearRgb(col);
                const EffectVertex l = vertex(p.position - side, 0, along, lin, col.a);
                const EffectVertex r = vertex(p.position + side, 1, along, lin, col.a);
                // Joins this pair of edge vertices to the previous one; 4 points give 3 quads, or
                // 18 vertices.
                if (i > 0) effectVertices.insert(effectVertices.end(), {prevL, l, r, prevL, r, prevR});
                prevL = l;
                prevR = r;
            }
            const GLsizei count = static_cast<GLsizei>(effectVertices.size()) - first;
            if (count > 0) effectBatches.push_back({tr.material.get(), first, count, !tr.faceCamera});
        }
    }
}

// Uploads what buildEffects() left and draws the batches in that order, so it must run after the
// build for the same camera. On the way out it switches blending off, and depth writes and face
// culling on.
void Renderer::Impl::drawEffects(const PassInfo& pass) {
    if (effectBatches.empty()) return;
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    // Respecifying the whole buffer lets the driver hand out fresh storage instead of waiting for
    // earlier draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices.size() * sizeof(EffectVertex)), effectVertices.data(),
                 GL_STREAM_DRAW);
    glUseProgram(effect.id);
    glUniformMatrix4fv(effect.loc("uViewProj"), 1, GL_FALSE, pass.viewProj.m);
    glUniform3f(effect.loc("uCameraPos"), pass.cameraPos.x, pass.cameraPos.y, pass.cameraPos.z);
    glUniform3f(effect.loc("uFogColor"), lighting.fogColor.x, lighting.fogColor.y, lighting.fogColor.z);
    glUniform2f(effect.loc("uFog"), lighting.fogStart, lighting.fogInv);
    // Smoke is lit by the sky and, less, by the sun; it never glows brighter than white.
    const Vec3 light = lighting.ambientSky * 0.9f + lighting.lightColor * 0.45f;
    glUniform3f(effect.loc("uEffectLight"), std::min(light.x, 1.1f), std::min(light.y, 1.1f), std::min(light.z, 1.1f));
    glUniform1i(effect.loc("_MainTex"), 0);
    glEnable(GL_BLEND);
    // With depth writes on, a nearly clear quad would hide whatever is drawn behind it later.
    glDepthMask(GL_FALSE);
    // Ribbons and quads are single sheets that have to show from either side.
    glDisable(GL_CULL_FACE);
    for (const EffectBatch& b : effectBatches) {
        const Material* m = b.material ? b.material : fallbackMaterial.get();
        const bool additive = m->shader() == ShaderKind::ParticleAdditive;
        // Additive blending ignores the source alpha, so uAdditive tells the shader which mode is
        // in force. Both modes leave the target's alpha as it was.
        if (additive) glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUniform1f(effect.loc("uAdditive"), additive ? 1.0f : 0.0f);
        const Color c = m->color();
        const Vec3 l = linearRgb(c);
        glUniform4f(effect.loc("_Color"), l.x, l.y, l.z, c.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(m->mainTexture()));
        if (b.flat) {
            // Marks lie on the road: pull them towards the camera so they never flicker into it.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -2.0f);
        }
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        if (b.flat) glDisable(GL_POLYGON_OFFSET_FILL);
        ++stats.drawCalls;
        stats.triangles += b.count / 3;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Draws each flare as additive sprites in screen space, six vertices apiece, placed by uniforms
// alone. The scene's depth is sampled as a texture, so it must be finished and must not be
// attached to the target drawn into.
void Renderer::Impl::drawFlares(RenderRegistry& reg, const PassInfo& pass, float aspect, const Camera& cam) {
    if (reg.flares.empty()) return;
    glUseProgram(flare.id);
    glBindVertexArray(emptyVao);
    // The sprites are not depth tested; the shader gets the scene's depth and the light's own
    // depth instead.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sceneDepth);
    glUniform1i(flare.loc("uDepth"), 1);
    glUniform1i(flare.loc("uTexture"), 0);
    // Keeps near above zero and far beyond near, as the depth formula below divides by their
    // difference.
    const float near = std::max(cam.nearClipPlane, 0.001f), far = std::max(cam.farClipPlane, near + 0.01f);
    for (const LensFlare* f : reg.flares) {
        if (f->brightness <= 0.0f) continue;
        float w = 0;
        const Vec3 clip = pass.viewProj.transformPoint(f->transform().position(), w);
        // In a perspective view w is the distance along the view direction. A light behind the
        // camera has a negative w, and dividing by it would mirror the light into the picture.
        if (w <= near) continue;
        const Vec3 ndc = clip / w;
        // The margin beyond 1 keeps a flare whose centre has just left the picture, so its glow
        // does not vanish at the edge.
        if (std::fabs(ndc.x) > 1.2f || std::fabs(ndc.y) > 1.2f) continue;
        // The depth the scene would hold just in front of the light (10 cm nearer), so the lamp
        // that carries the flare does not hide it.
        const float zv = std::max(near, w - 0.1f);
        // The perspective depth OpenGL stores, -1 at near and 1 at far before the shift to 0..1.
        // With near 1, far 100 and zv 10 it is 0.818, passed on as 0.909.
        const float depthNdc = (far + near) / (far - near) - 2.0f * far * near / ((far - near) * zv);
        glUniform3f(flare.loc("uFlarePos"), ndc.x, ndc.y, depthNdc * 0.5f + 0.5f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpuTexture(f->texture));
        // Strength stops growing at brightness 3 and size at 2: the size factor is 1.0 at
        // brightness 1 and 1.4 from 2 upwards.
        const float b = std::min(f->brightness, 3.0f);
        const float half = std::max(0.0f, f->size) * (0.6f + 0.4f * std::min(b, 2.0f));
        auto sprite = [&](float cx, float cy, float scale, const Color& tint, float strength) {
            glUniform2f(flare.loc("uCenter"), cx, cy);
            // The picture spans -1 to 1 both ways whatever its shape, so x is divided by the
            // aspect to keep the sprite from being stretched sideways.
            glUniform2f(flare.loc("uHalfSize"), half * scale / aspect, half * scale);
            glUniform4f(flare.loc("uTint"), tint.r, tint.g, tint.b, strength);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            ++stats.drawCalls;
        };
        sprite(ndc.x, ndc.y, 1.0f, f->color, b);
        if (f->ghosts) {
            // Reflections inside the lens sit on the line from the light through the centre.
            const struct { float at, scale, strength; Color tint; } kGhosts[] = {
                {-0.35f, 0.25f, 0.12f, {0.6f, 0.8f, 1.0f, 1}}, {-0.7f, 0.45f, 0.06f, {0.8f, 1.0f, 0.7f, 1}},
                {-1.1f, 0.18f, 0.10f, {1.0f, 0.6f, 0.4f, 1}}, {0.45f, 0.12f, 0.08f, {0.7f, 0.7f, 1.0f, 1}}};
            // The centre is (0, 0), so a negative factor puts the ghost opposite the light: a
            // light at x = 0.5 with at = -0.7 gives -0.35.
            for (const auto& g : kGhosts) sprite(ndc.x * g.at, ndc.y * g.at, g.scale, g.tint, g.strength * b);
        }
    }
    // Depth testing and culling stay off, so whatever draws next has to set them for itself.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Draws the 2D batches over the picture in list order, a later one covering an earlier one.
void Renderer::Impl::drawOverlay(Scene& scene, int outW, int outH) {
    const Overlay2D* ov = scene.findSystem<Overlay2D>();
    if (!ov || ov->batches().empty()) return;
    glViewport(0, 0, outW, outH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(overlay.id);
    // The overlay may be laid out in its own units; output pixels serve when either side of its
    // size is not positive.
    const Vec2 screen = ov->screenSize.x > 0 && ov->screenSize.y > 0 ? ov->screenSize : Vec2{float(outW), float(outH)};
    glUniform2f(overlay.loc("uScreen"), screen.x, screen.y);
    glUniform1i(overlay.loc("uTexture"), 0);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    size_t total = 0;
    for (const Batch2D& b : ov->batches()) total += b.vertices.size();
    // Reserves room for all batches without copying anything; the loop then fills in one slice per
    // batch.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Vertex2D)), nullptr, GL_STREAM_DRAW);
    static_assert(sizeof(Vertex2D) == 32, "the overlay's vertex layout is 2 + 2 + 4 floats");
    size_t offset = 0;
    for (const Batch2D& b : ov->batches()) {
        if (b.vertices.empty()) continue;
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Vertex2D)),
                        static_cast<GLsizeiptr>(b.vertices.size() * sizeof(Vertex2D)), b.vertices.data());
        GLuint tex = whiteTex;
        // The pixel array must really hold width × height × 4 bytes, or the upload would read past
        // its end. An image that falls short leaves the batch with whiteTex.
        if (const Image2D* img = b.image.get(); img && img->width > 0 && img->height > 0 &&
                                                 img->rgba.size() >= static_cast<size_t>(img->width) * img->height * 4) {
            GpuImage& g = images[img];
            // The cache is keyed by address. An expired owner means the image that lived there is
            // gone, and a new one at the same address could carry the same version number, so the
            // pixels are uploaded again.
            if (!g.tex || g.version != img->version || g.owner.expired()) {
                if (!g.tex) glGenTextures(1, &g.tex);
                glBindTexture(GL_TEXTURE_2D, g.tex);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
                // Only level 0 is uploaded, so the minifying filter must be one without mipmaps;
                // the OpenGL default would leave the texture incomplete.
                const GLint filter = img->linearFilter ? GL_LINEAR : GL_NEAREST;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                g.version = img->version;
                g.owner = b.image;
            }
            tex = g.tex;
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(offset), static_cast<GLsizei>(b.vertices.size()));
        ++stats.drawCalls;
        // Counts vertices, the unit of the draw call, and is turned into bytes only for the
        // upload.
        offset += b.vertices.size();
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace cs

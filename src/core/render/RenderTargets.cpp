// Render targets, the resolve of anti-aliasing, post-processing, and writing pictures.

#include <algorithm>
#include <cmath>

#include <stb/stb_image_write.h>

#include "core/foundation/Log.h"
#include "core/render/Camera.h"
#include "core/render/PostProcessing.h"
#include "core/render/QualitySettings.h"
#include "core/render/RendererImpl.h"
#include "core/scene/SceneObject.h"

namespace cs {

namespace {

// Allocates level 0 only and leaves it without data, so the filter must not be a mipmap one. The
// new texture stays bound to GL_TEXTURE_2D, which ensureShadowMap relies on when it sets its
// compare mode. The caller owns the returned name.
GLuint makeTexture(GLenum internal, int w, int h, GLenum format, GLenum type, GLint filter) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Clamping keeps filters that sample past an edge from pulling in the opposite side of the
    // picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Looks at whatever is bound to GL_FRAMEBUFFER, so call it before unbinding. It only logs: the
// caller carries on with the incomplete target.
void checkComplete(const char* what) {
    const GLenum s = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (s != GL_FRAMEBUFFER_COMPLETE) Log::error("Render", std::string(what) + " target is incomplete (status " + std::to_string(s) + ")");
}

}  // namespace

// Needs the GL context to be current. GL ignores the name 0 in delete calls, so targets that were
// never created need no check, and zeroing the names afterwards makes a second call harmless.
void Renderer::Impl::releaseTargets() {
    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColor);
    glDeleteTextures(1, &sceneDepth);
    glDeleteFramebuffers(4, bloomFbo);
    glDeleteTextures(4, bloomTex);
    glDeleteFramebuffers(1, &captureFbo);
    glDeleteTextures(1, &captureTex);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    msaaFbo = msaaColor = msaaDepth = sceneFbo = sceneColor = sceneDepth = captureFbo = captureTex = shadowFbo = shadowTex = 0;
    std::fill(std::begin(bloomFbo), std::end(bloomFbo), 0u);
    std::fill(std::begin(bloomTex), std::end(bloomTex), 0u);
    // The sizes go with the names, so the next ensure call sees a mismatch and builds again.
    sceneW = sceneH = samples = captureW = captureH = shadowRes = 0;
}

void Renderer::Impl::ensureSceneTargets(int outW, int outH) {
    const QualityLevel& q = QualitySettings::current();
    const float scale = std::clamp(QualitySettings::sceneScale(), 0.25f, 1.0f);
    // A tiny output can round to nothing (1 pixel at 0.25 gives 0), and a texture of size 0 could
    // not be attached, hence the floor of 1.
    const int w = std::max(1, static_cast<int>(std::lround(outW * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(outH * scale)));
    const int s = std::min(q.antiAliasing, maxSamples);
    if (w == sceneW && h == sceneH && s == samples && sceneFbo) return;

    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteFramebuffers(1, &sceneFbo);
    glDeleteTextures(1, &sceneColor);
    glDeleteTextures(1, &sceneDepth);
    glDeleteFramebuffers(4, bloomFbo);
    glDeleteTextures(4, bloomTex);
    // Only the multisampled names are cleared, because they are made again only when samples > 0.
    // The others are overwritten below. A stale name left here would be deleted a second time
    // later, when GL may have given it to another object.
    msaaFbo = msaaColor = msaaDepth = 0;
    sceneW = w;
    sceneH = h;
    samples = s;

    // Colour is stored as sRGB: blending happens in linear light, and 8 bits keep dark tones smooth.
    sceneColor = makeTexture(GL_SRGB8_ALPHA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
    // GL ES cannot filter a depth texture linearly without compare mode, so this one uses nearest.
    sceneDepth = makeTexture(GL_DEPTH_COMPONENT24, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth, 0);
    checkComplete("scene");
    if (samples > 0) {
        glGenRenderbuffers(1, &msaaColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        // Size and formats repeat those of the scene textures, since GL ES demands matching
        // formats when resolveScene blits multisampled colour and depth.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_SRGB8_ALPHA8, w, h);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        checkComplete("anti-aliased scene");
    }
    // Bloom at a quarter and an eighth of the scene's size, two buffers each for the blur.
    for (int level = 0; level < 2; ++level) {
        // The divisor is 4 at level 0 and 8 at level 1, so a 1280x720 scene gets 320x180 and
        // 160x90.
        bloomW[level] = std::max(1, w / (4 << level));
        bloomH[level] = std::max(1, h / (4 << level));
        for (int k = 0; k < 2; ++k) {
            // Level 0 owns buffers 0 and 1, level 1 owns 2 and 3. The pass order in postProcess
            // depends on this numbering.
            const int i = level * 2 + k;
            bloomTex[i] = makeTexture(GL_RGBA8, bloomW[level], bloomH[level], GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
            glGenFramebuffers(1, &bloomFbo[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bloomTex[i], 0);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Takes the output size without the quality scale. The floor of 1 is the same as in renderFrame,
// so target and viewport agree even when a size of 0 is asked for.
void Renderer::Impl::ensureCapture(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (captureFbo && w == captureW && h == captureH) return;
    glDeleteFramebuffers(1, &captureFbo);
    glDeleteTextures(1, &captureTex);
    captureTex = makeTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST);
    glGenFramebuffers(1, &captureFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, captureFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, captureTex, 0);
    checkComplete("offscreen");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    captureW = w;
    captureH = h;
}

void Renderer::Impl::ensureShadowMap(int res) {
    if (shadowTex && res == shadowRes) return;
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTex);
    shadowTex = makeTexture(GL_DEPTH_COMPONENT24, res, res, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_LINEAR);
    // Compare mode with linear filtering: every lookup is a 2×2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup passes, meaning lit, where the compared depth is not greater than the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    // With no colour attachment, drawing and reading colour are both switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    checkComplete("shadow");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowRes = res;
}

// Without multisampling the scene was drawn straight into sceneFbo, so there is nothing to copy.
// Otherwise framebuffer 0 is bound on return, and the next pass must bind its own target.
void Renderer::Impl::resolveScene() {
    if (samples <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    // A multisample resolve cannot scale, so both rectangles are equal, and a blit that includes
    // depth must use nearest filtering.
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// The vertex array carries no attributes, so the bound vertex shader has to make the three corners
// by itself. Program, target, viewport and textures are the caller's to set.
void Renderer::Impl::fullscreen() {
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Runs the composite pass even when the camera has no settings, because this is the step that
// carries the scene into outFbo. Missing settings become neutral values: bloom 0, exposure 1,
// saturation 1, vignette 0. Depth test, culling and blending stay off on return.
void Renderer::Impl::postProcess(const Camera* cam, GLuint outFbo, int outW, int outH) {
    const PostProcessing* pp = cam ? cam->getComponent<PostProcessing>() : nullptr;
    if (pp && !pp->isActiveAndEnabled()) pp = nullptr;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    const bool bloom = pp && pp->bloom && pp->bloomIntensity > 0;
    if (bloom) {
        glUseProgram(bright.id);
        glUniform1i(bright.loc("uSource"), 0);
        glUniform1f(bright.loc("uThreshold"), pp->bloomThreshold);
        // The step is one texel of the full scene, not of the smaller target, because the shader
        // reads sceneColor.
        glUniform2f(bright.loc("uTexel"), 1.0f / sceneW, 1.0f / sceneH);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo[0]);
        glViewport(0, 0, bloomW[0], bloomH[0]);
        fullscreen();
        glUseProgram(blur.id);
        glUniform1i(blur.loc("uSource"), 0);
        // Blurs along one axis at the target's level. The two indices must differ, since sampling
        // the texture being drawn to is undefined.
        auto blurPass = [&](int from, int to, int level, float dx, float dy) {
            glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo[to]);
            glViewport(0, 0, bloomW[level], bloomH[level]);
            glBindTexture(GL_TEXTURE_2D, bloomTex[from]);
            glUniform2f(blur.loc("uDirection"), dx / bloomW[level], dy / bloomH[level]);
            fullscreen();
        };
        blurPass(0, 1, 0, 1, 0);
        blurPass(1, 0, 0, 0, 1);
        // Downsample the blurred quarter into the eighth and blur again for a wide, soft halo.
        blurPass(0, 2, 1, 1, 0);
        // The second level ends in buffer 3 and the first ended in buffer 0, which is why the
        // composite reads exactly those two.
        blurPass(2, 3, 1, 0, 1);
        blurPass(3, 2, 1, 1, 0);
        blurPass(2, 3, 1, 0, 1);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, outFbo);
    glViewport(0, 0, outW, outH);
    glUseProgram(composite.id);
    glUniform1i(composite.loc("uScene"), 0);
    glUniform1i(composite.loc("uBloomA"), 1);
    glUniform1i(composite.loc("uBloomB"), 2);
    glUniform1f(composite.loc("uBloom"), bloom ? pp->bloomIntensity : 0.0f);
    glUniform1f(composite.loc("uToneMap"), pp && pp->toneMapping ? 1.0f : 0.0f);
    glUniform1f(composite.loc("uExposure"), pp ? pp->exposure : 1.0f);
    glUniform1f(composite.loc("uSaturation"), pp ? pp->saturation : 1.0f);
    glUniform1f(composite.loc("uVignette"), pp ? mathf::clamp01(pp->vignette) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    // With bloom off its strength is 0, and the white texture merely gives the samplers something
    // complete to read.
    glBindTexture(GL_TEXTURE_2D, bloom ? bloomTex[0] : whiteTex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, bloom ? bloomTex[3] : whiteTex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    fullscreen();
    // Depth writes come back on because glClear leaves the depth buffer alone while the mask is
    // off.
    glDepthMask(GL_TRUE);
}

// Expects tightly packed RGBA rows, top row first, as readPixels returns them. The size is
// computed in size_t, so large pictures do not overflow int in this check: 1280x720 needs
// 3,686,400 bytes. A larger buffer is accepted and its tail ignored.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace cs

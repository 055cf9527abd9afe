/*
 * Holds the GLSL text of the render passes as string constants, one vertex or fragment stage each.
 * Scene light is computed in linear values: the surface, sky and effect stages produce it, the
 * bright and blur stages derive bloom from it, and the composite stage adds the two and encodes
 * the result for display. The full-screen vertex stage supplies the inputs that the sky, bright,
 * blur and composite fragments read. Stages link by the names of their in and out variables, so a
 * rename must be made on both sides. No string carries a #version line, so one has to be put in
 * front before compiling.
 */
#include "ShaderSources.h"

namespace cs::glsl {

// Vertex colours are decoded from gamma 2.2 to linear here, so 0.5 arrives as about 0.22, while
// alpha passes unchanged. vUvRaw skips the _MainTex_ST scale and offset, which keeps the paint
// flakes the same size whatever the tiling of the main texture.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 _MainTex_ST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUvRaw;
out vec4 vColor;
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUvRaw = aUv;
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
    gl_Position = uViewProj * wp;
}
)";

// Exactly one KIND_ macro must be defined, or fragColor is never written. The normal is flipped on
// back faces so that both sides take light, and ndv is kept above zero for the powers that use it.
// The shadow lookup is pushed 1.5 texels along the normal to stop a surface shadowing itself, and
// points outside the map count as lit. With a shadow distance of 100, a point at 95 has fade 0.5.
// Gloss 0.5 gives a highlight exponent of 64. Glass and transparent output is premultiplied, so it
// needs a blend factor of one for the source colour.
const char* const kSurfaceFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUvRaw;
in vec4 vColor;
out vec4 fragColor;

uniform vec3 uCameraPos;
uniform vec3 uLightDir;      // the direction the light travels
uniform vec3 uLightColor;    // linear colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFog;           // start distance, 1 / (end - start); 0 when fog is off
uniform mat4 uShadowMatrix;  // world to shadow-map texture space
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // strength (0 off), distance, world texel size, filter taps
uniform vec2 uShadowTexel;   // one texel in shadow-map coordinates
uniform float uReceiveShadows;
uniform samplerCube uEnvMap;
uniform float uEnvMaxLod;
uniform sampler2D uFlakes;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _EmissionStrength;
uniform float _Glossiness;
uniform vec4 _ColOut;
uniform vec4 _ColIn;
uniform float _GlossOut;
uniform float _GlossIn;
uniform float _Highlight;

vec3 ambientLight(vec3 n) { return mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5); }

vec3 applyFog(vec3 c) {
    float d = length(vWorldPos - uCameraPos);
    return mix(c, uFogColor, clamp((d - uFog.x) * uFog.y, 0.0, 1.0));
}

float shadowTerm(vec3 n) {
    if (uShadowParams.x <= 0.0 || uReceiveShadows < 0.5) return 1.0;
    float d = length(vWorldPos - uCameraPos);
    // Shadows end at the shadow distance, fading over its last tenth.
    float fade = clamp((uShadowParams.y - d) / (0.1 * uShadowParams.y), 0.0, 1.0);
    if (fade <= 0.0) return 1.0;
    vec4 sc = uShadowMatrix * vec4(vWorldPos + n * uShadowParams.z * 1.5, 1.0);
    if (sc.x <= 0.0 || sc.y <= 0.0 || sc.x >= 1.0 || sc.y >= 1.0 || sc.z >= 1.0) return 1.0;
    float lit;
    if (uShadowParams.w < 2.0) {
        lit = texture(uShadowMap, sc.xyz);
    } else if (uShadowParams.w < 5.0) {
        vec2 o = uShadowTexel * 0.75;
        lit = 0.25 * (texture(uShadowMap, sc.xyz + vec3(-o.x, -o.y, 0.0)) + texture(uShadowMap, sc.xyz + vec3(o.x, -o.y, 0.0)) +
                      texture(uShadowMap, sc.xyz + vec3(-o.x, o.y, 0.0)) + texture(uShadowMap, sc.xyz + vec3(o.x, o.y, 0.0)));
    } else {
        lit = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, sc.xyz + vec3(vec2(x, y) * uShadowTexel * 1.25, 0.0));
        lit /= 9.0;
    }
    return 1.0 - (1.0 - lit) * uShadowParams.x * fade;
}

// Normalised Blinn-Phong lobe; gloss 0..1 maps to exponents 2..2048.
float specular(vec3 n, vec3 h, float gloss) {
    float e = exp2(gloss * 10.0 + 1.0);
    return pow(max(dot(n, h), 0.0), e) * (e + 8.0) / 25.1327;
}

float fresnel(float ndv, float f0) { return f0 + (1.0 - f0) * pow(1.0 - ndv, 5.0); }

vec3 environment(vec3 r, float gloss) { return textureLod(uEnvMap, r, (1.0 - gloss) * uEnvMaxLod).rgb; }

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 l = -uLightDir;
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    float ndv = max(dot(n, v), 1e-3);
    vec4 tex = texture(_MainTex, vUv);

#if defined(KIND_UNLIT)
    fragColor = _Color * tex * vColor;
#elif defined(KIND_LIT) || defined(KIND_EMISSIVE) || defined(KIND_TRANSPARENT)
    vec4 albedo = _Color * tex * vColor;
    float sh = shadowTerm(n);
    vec3 c = albedo.rgb * (ambientLight(n) + uLightColor * ndl * sh);
    c += uLightColor * specular(n, h, _Glossiness) * ndl * sh * fresnel(ndv, 0.04);
#if defined(KIND_EMISSIVE)
    c += _EmissionColor.rgb * _EmissionStrength;
#else
    c += _EmissionColor.rgb;
#endif
#if defined(KIND_TRANSPARENT)
    // Premultiplied, as the glass is blended.
    float a = clamp(albedo.a, 0.0, 1.0);
    fragColor = vec4(applyFog(c) * a, a);
#else
    fragColor = vec4(applyFog(c), albedo.a);
#endif
#elif defined(KIND_CARPAINT)
    float sh = shadowTerm(n);
    // Two-tone paint: the facing colour turns to the second colour towards the silhouette.
    float facing = pow(ndv, 0.8);
    vec3 base = mix(_ColOut.rgb, _Color.rgb * tex.rgb * vColor.rgb, facing);
    // Metallic flakes: tiny facets tilted at random catch the sun as sparkles.
    vec3 flake = texture(uFlakes, vUvRaw * 37.0).rgb * 2.0 - 1.0;
    vec3 fn = normalize(n + flake * 0.35);
    float sparkle = pow(max(dot(fn, h), 0.0), mix(30.0, 400.0, _GlossIn)) * _Highlight * 3.0;
    vec3 c = base * (ambientLight(n) * 0.9 + uLightColor * ndl * sh);
    c += base * uLightColor * sparkle * sh * ndl;
    c += base * uLightColor * specular(n, h, _GlossIn * 0.6) * 0.15 * ndl * sh;
    // The clear coat: a sharp reflection of the surroundings and a hot sun highlight.
    float f = fresnel(ndv, 0.05);
    vec3 r = reflect(-v, n);
    vec3 coat = environment(r, _GlossOut) * _ColIn.rgb * f * (0.35 + 0.65 * _GlossOut);
    coat += uLightColor * specular(n, h, _GlossOut) * ndl * sh * (0.1 + _Highlight) * f * 4.0;
    c = c * (1.0 - f) + coat + _EmissionColor.rgb;
    fragColor = vec4(applyFog(c), 1.0);
#elif defined(KIND_GLASS)
    float sh = shadowTerm(n);
    float f = fresnel(ndv, 0.04);
    vec3 r = reflect(-v, n);
    float alpha = clamp(_Color.a * tex.a, 0.0, 1.0);
    vec3 body = _Color.rgb * tex.rgb * (ambientLight(n) + uLightColor * ndl * sh);
    vec3 refl = environment(r, 0.95) * (0.25 + 0.75 * f) + uLightColor * specular(n, h, 0.95) * ndl * sh * f * 4.0;
    // Premultiplied: the tint covers what is behind by its opacity, the reflection adds on top.
    vec3 c = body * alpha + refl + _EmissionColor.rgb;
    float a = clamp(alpha + f * (1.0 - alpha), 0.0, 1.0);
    fragColor = vec4(applyFog(c), a);
#endif
}
)";

// Reads the position alone, so meshes laid out for the surface shader can be drawn with it and
// their other attributes ignored.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// The empty main is enough because depth is written by the rasteriser, but an ES program still
// needs a fragment stage to link.
const char* const kDepthFragment = R"(
precision mediump float;
void main() {}
)";

// Builds one oversized triangle from the vertex index, so a draw of three vertices needs no
// buffer. Indices 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), which covers the screen with vUv
// running 0 to 1 over the visible part. Depth lies on the far plane, so a less-or-equal depth test
// keeps the picture behind nearer geometry.
const char* const kFullscreenVertex = R"(
out vec2 vNdc;
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects each pixel on the far plane to get its view direction. Both gradients start from
// uHorizon, so they meet without a seam. The ground colour is reached in full at d.y = -0.25,
// while the upward blend is a square root, halfway to the zenith at d.y = 0.25. The light
// direction is negated because it points away from the sun, and two powers of the same cosine add
// a tight and a wide glow round the disc.
const char* const kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uLightDir;
uniform vec3 uSunColor;
uniform float uSunCos;   // cosine of the sun disc's angular radius
void main() {
    vec4 w = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(w.xyz / w.w - uCameraPos);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.5)) : mix(uHorizon, uGround, pow(min(-d.y * 4.0, 1.0), 0.6));
    float s = max(dot(d, -uLightDir), 0.0);
    float disc = smoothstep(uSunCos - 0.00004, uSunCos + 0.00004, s);
    c += uSunColor * (disc * 6.0 + pow(s, 300.0) * 0.8 + pow(s, 12.0) * 0.18);
    fragColor = vec4(c, 1.0);
}
)";

// Positions must already be in world space, since there is no model matrix. Colours pass through
// as given, without the gamma decoding that the mesh stage applies.
const char* const kEffectVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The two branches need different blend settings. The additive one has already multiplied by alpha
// and writes alpha 0, and fog dims it to black, since adding the fog colour would brighten what
// lies behind. The other leaves its colour unmultiplied and fades to the fog colour. With fog from
// 80 to 700, a point 390 away is half fogged.
const char* const kEffectFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
out vec4 fragColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 uEffectLight;   // how much light smoke receives (ambient plus part of the sun)
uniform float uAdditive;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
void main() {
    vec4 c = texture(_MainTex, vUv) * _Color * vColor;
    float fog = clamp((length(vWorldPos - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    if (uAdditive > 0.5) {
        fragColor = vec4(c.rgb * c.a * (1.0 - fog), 0.0);
    } else {
        fragColor = vec4(mix(c.rgb * uEffectLight, uFogColor, fog), c.a);
    }
}
)";

// Scales the whole colour by the part of its brightest channel above the threshold, which keeps
// the hue. With threshold 1, (3, 1.5, 0) has k = 2/3 and becomes (2, 1, 0), and anything at or
// below the threshold turns black. The 1e-4 floor avoids dividing by zero on black pixels.
const char* const kBrightFragment = R"(
precision highp float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform float uThreshold;
uniform vec2 uTexel;
void main() {
    // Four taps: a cheap 2×2 box filter on the way down.
    vec3 c = 0.25 * (texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb +
                     texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb);
    float b = max(c.r, max(c.g, c.b));
    float k = max(b - uThreshold, 0.0) / max(b, 1e-4);
    fragColor = vec4(c * k, 1.0);
}
)";

// Blurs along one axis, so a full blur takes two passes with uDirection turned. The offsets fall
// between texels, so the source must be sampled with linear filtering. The weights add up to 1,
// which keeps the overall brightness.
const char* const kBlurFragment = R"(
precision highp float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uDirection;  // one texel along the blur axis
void main() {
    // A 9-tap Gaussian folded into 5 bilinear taps.
    vec3 c = texture(uSource, vUv).rgb * 0.2270270;
    c += texture(uSource, vUv + uDirection * 1.3846154).rgb * 0.3162162;
    c += texture(uSource, vUv - uDirection * 1.3846154).rgb * 0.3162162;
    c += texture(uSource, vUv + uDirection * 3.2307692).rgb * 0.0702703;
    c += texture(uSource, vUv - uDirection * 3.2307692).rgb * 0.0702703;
    fragColor = vec4(c, 1.0);
}
)";

// The order matters: bloom is added to linear light, then exposure and the curve compress it, then
// saturation and vignette act on the 0 to 1 result. The curve maps 1.0 to about 0.80. Saturation
// above 1 extrapolates away from grey and can go negative, hence the max. The corners lose about
// 0.94 of uVignette. Gamma encoding runs even with tone mapping off, because the input is linear
// either way.
const char* const kCompositeFragment = R"(
precision highp float;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloomA;
uniform sampler2D uBloomB;
uniform float uBloom;       // 0: no bloom
uniform float uToneMap;     // 0: the picture as drawn
uniform float uExposure;
uniform float uSaturation;
uniform float uVignette;
vec3 filmic(vec3 x) {
    // A fitted filmic curve: gentle toe, soft shoulder.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    if (uBloom > 0.0) c += (texture(uBloomA, vUv).rgb * 0.6 + texture(uBloomB, vUv).rgb * 0.8) * uBloom;
    if (uToneMap > 0.5) {
        c = filmic(c * uExposure);
        float grey = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = max(mix(vec3(grey), c, uSaturation), 0.0);
        vec2 d = vUv - 0.5;
        c *= 1.0 - uVignette * smoothstep(0.3, 0.85, length(d * vec2(1.0, 0.8)) * 1.2);
    }
    fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

// Draws a six-vertex quad at uCenter but tests the depth round uFlarePos, so sprites placed
// elsewhere on the screen still fade with their light. Nine taps in a 3 by 3 grid make the fade
// gradual: with six uncovered, vVisible is 0.67. All corners compute the same value, so it is
// constant across the sprite.
const char* const kFlareVertex = R"(
precision highp float;
uniform vec3 uFlarePos;     // normalised device x, y of the light, and its depth 0..1
uniform vec2 uCenter;       // where this sprite sits, normalised device coordinates
uniform vec2 uHalfSize;     // half extent in normalised device units
uniform sampler2D uDepth;
out vec2 vUv;
out float vVisible;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
    vec2 corner = kCorners[gl_VertexID];
    vUv = corner * 0.5 + 0.5;
    // How much of a small disc round the light the scene leaves uncovered.
    vec2 uv = uFlarePos.xy * 0.5 + 0.5;
    float visible = 0.0;
    for (int i = 0; i < 9; ++i) {
        vec2 o = vec2(float(i % 3) - 1.0, float(i / 3) - 1.0) * 0.006;
        float d = texture(uDepth, uv + o).r;
        visible += d >= uFlarePos.z - 0.00002 ? 1.0 : 0.0;
    }
    vVisible = visible / 9.0;
    gl_Position = vec4(uCenter + corner * uHalfSize, 0.0, 1.0);
}
)";

// Alpha 0 with the colour already multiplied means the sprite adds light and covers nothing when
// blended as premultiplied.
const char* const kFlareFragment = R"(
precision highp float;
in vec2 vUv;
in float vVisible;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uTint;   // colour times brightness
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vec4(t.rgb * t.a * uTint.rgb * uTint.a * vVisible, 0.0);
}
)";

// Takes positions in screen units with the origin at the top left and flips y for clip space. On a
// 1280 by 720 screen, (0, 0) goes to (-1, 1) and (640, 180) to (0, 0.5).
const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// No gamma step here, so overlay colours reach the target as given. Alpha is not multiplied in.
const char* const kOverlayFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace cs::glsl

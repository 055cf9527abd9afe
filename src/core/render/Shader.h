#pragma once
// The shaders the renderer offers, and the properties each reads with their defaults. Materials
// name one; the GLSL itself lives with the renderer.
//
//   Unlit     _Color × _MainTex, no light.
//   Lit       directional light with shadows, sky ambient, fog; _Glossiness, _EmissionColor.
//   CarPaint  two-tone paint with flakes under a clear coat that reflects the environment:
//             _Color (facing colour, × _MainTex) turning to _ColOut at grazing angles, _ColIn (tint
//             of the clear-coat reflection), _GlossOut (clear-coat gloss: sharpness of reflections),
//             _GlossIn (gloss of the flake layer), _Highlight (strength of sun highlight and flake
//             sparkle), _EmissionColor.
//   Glass     tinted, reflective, see-through: _Color (tint; alpha is the opacity), _EmissionColor.
//   Emissive  a lit surface that glows: _Color × _MainTex plus _EmissionColor × _EmissionStrength
//             (lamps, brake lights).
//   Particle / ParticleAdditive  billboards and trails: _Color × _MainTex × vertex colour,
//             alpha-blended or added.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/MaterialProperties.h"

namespace cs {

// Transparent: lit like Lit, blended by the alpha of _Color × _MainTex (decals, a spinning rim's blur).
enum class ShaderKind { Unlit, Lit, CarPaint, Glass, Emissive, Particle, ParticleAdditive, Transparent };

[[nodiscard]] const char* shaderName(ShaderKind kind);
[[nodiscard]] std::optional<ShaderKind> shaderFromName(std::string_view name);
/// "Unlit, Lit, ...", for messages.
[[nodiscard]] std::string shaderNames();
/// Drawn after the opaque geometry, sorted back to front.
[[nodiscard]] bool isTransparent(ShaderKind kind);

/// The properties `kind` reads, with their defaults.
[[nodiscard]] const PropertySet& shaderDefaults(ShaderKind kind);

}  // namespace cs

/*
 * Ties each shader kind to its name and its default material properties. Name lookups in both
 * directions and the printable list scan one small table, while defaults come from a second array
 * indexed by the kind's numeric value. Both tables, the defaults switch and the transparency test
 * must be kept in step when a kind is added.
 */
#include "Shader.h"

namespace cs {

namespace {

constexpr struct { ShaderKind kind; const char* name; } kShaders[] = {
    {ShaderKind::Unlit, "Unlit"},       {ShaderKind::Lit, "Lit"},
    {ShaderKind::CarPaint, "CarPaint"}, {ShaderKind::Glass, "Glass"},
    {ShaderKind::Emissive, "Emissive"}, {ShaderKind::Particle, "Particle"},
    {ShaderKind::ParticleAdditive, "ParticleAdditive"}, {ShaderKind::Transparent, "Transparent"},
};

// Shared properties are set first so that a kind's own values, such as the dark red `_Color` of
// Emissive, can replace them afterwards.
PropertySet makeDefaults(ShaderKind kind) {
    PropertySet s;
    auto color = [&](const char* n, Color c) { s.setColor(propertyId(n), c); };
    auto value = [&](const char* n, float v) { s.setFloat(propertyId(n), v); };
    auto texture = [&](const char* n) { s.setTexture(propertyId(n), nullptr); };
    color("_Color", Color::white());
    texture("_MainTex");
    color("_MainTex_ST", {1, 1, 0, 0});  // texture scale (r, g) and offset (b, a)
    switch (kind) {
        case ShaderKind::Unlit:
        case ShaderKind::Particle:
        case ShaderKind::ParticleAdditive: break;
        case ShaderKind::Lit:
        case ShaderKind::Transparent:
            value("_Glossiness", 0.2f);
            color("_EmissionColor", Color::black());
            break;
        case ShaderKind::CarPaint:
            color("_Color", {0.75f, 0.05f, 0.04f, 1});
            color("_ColOut", {0.35f, 0.02f, 0.05f, 1});
            color("_ColIn", {0.8f, 0.8f, 0.8f, 1});
            value("_GlossOut", 0.95f);
            value("_GlossIn", 0.6f);
            value("_Highlight", 0.4f);
            color("_EmissionColor", Color::black());
            break;
        case ShaderKind::Glass:
            color("_Color", {0.05f, 0.07f, 0.09f, 0.5f});
            color("_EmissionColor", Color::black());
            break;
        case ShaderKind::Emissive:
            color("_Color", {0.3f, 0.02f, 0.02f, 1});
            color("_EmissionColor", Color::black());
            value("_EmissionStrength", 2.0f);
            break;
    }
    return s;
}

}  // namespace

const char* shaderName(ShaderKind kind) {
    for (const auto& s : kShaders)
        if (s.kind == kind) return s.name;
    // Reached only for a value absent from the table, so callers get a usable name rather than
    // null.
    return "Lit";
}

// The match is exact and case-sensitive: "Lit" is found, while "lit" or an empty name gives
// nullopt.
std::optional<ShaderKind> shaderFromName(std::string_view name) {
    for (const auto& s : kShaders)
        if (name == s.name) return s.kind;
    return std::nullopt;
}

std::string shaderNames() {
    std::string out;
    for (const auto& s : kShaders) {
        if (!out.empty()) out += ", ";
        out += s.name;
    }
    return out;
}

// A kind not listed here counts as opaque.
bool isTransparent(ShaderKind kind) {
    return kind == ShaderKind::Glass || kind == ShaderKind::Particle || kind == ShaderKind::ParticleAdditive ||
           kind == ShaderKind::Transparent;
}

const PropertySet& shaderDefaults(ShaderKind kind) {
    // Built once, on the first call, so returned references stay valid between calls. Entries must
    // follow the enum's numeric order, because the kind is used directly as the index, without a
    // search or range check.
    static const PropertySet sets[] = {makeDefaults(ShaderKind::Unlit),    makeDefaults(ShaderKind::Lit),
                                       makeDefaults(ShaderKind::CarPaint), makeDefaults(ShaderKind::Glass),
                                       makeDefaults(ShaderKind::Emissive), makeDefaults(ShaderKind::Particle),
                                       makeDefaults(ShaderKind::ParticleAdditive), makeDefaults(ShaderKind::Transparent)};
    return sets[static_cast<int>(kind)];
}

}  // namespace cs

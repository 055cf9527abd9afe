#pragma once
// A material: a shader and the values of its named properties. Materials are shared by every
// renderer that lists them (change one and all of them show it); per-renderer differences go into
// property blocks (see MaterialPropertyBlock) or into a renderer's own copy (instanceMaterial).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/render/MaterialProperties.h"
#include "core/render/Shader.h"
#include "core/scene/Fields.h"

namespace cs {

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Lit, std::string name = {});
    /// A copy is a material of its own, with an id of its own; assigning keeps the id.
    Material(const Material& other);
    Material& operator=(const Material& other);
    static std::shared_ptr<Material> create(ShaderKind shader = ShaderKind::Lit, std::string name = {});
    /// A new material with the same shader and values.
    [[nodiscard]] std::shared_ptr<Material> clone() const;

    std::string name;
    [[nodiscard]] ShaderKind shader() const { return shader_; }
    /// Switches the shader; values set so far are kept, new properties start at their defaults.
    void setShader(ShaderKind shader);
    [[nodiscard]] bool transparent() const { return isTransparent(shader_); }

    void setColor(std::string_view property, const Color& c) { props_.setColor(propertyId(property), c); }
    void setFloat(std::string_view property, float v) { props_.setFloat(propertyId(property), v); }
    void setTexture(std::string_view property, TexturePtr t) { props_.setTexture(propertyId(property), std::move(t)); }
    /// The value set on the material, else the shader's default, else `fallback`.
    [[nodiscard]] Color getColor(std::string_view property, const Color& fallback = Color::black()) const;
    [[nodiscard]] float getFloat(std::string_view property, float fallback = 0.0f) const;
    [[nodiscard]] TexturePtr getTexture(std::string_view property) const;
    /// Whether the shader reads the property or a value was set.
    [[nodiscard]] bool hasProperty(std::string_view property) const;

    /// "_Color" and "_MainTex", the properties most code touches.
    [[nodiscard]] Color color() const { return getColor("_Color", Color::white()); }
    void setColor(const Color& c) { setColor("_Color", c); }
    [[nodiscard]] TexturePtr mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(TexturePtr t) { setTexture("_MainTex", std::move(t)); }
    /// Repeats of the main texture across the surface, and its offset.
    void setMainTextureScale(const Vec2& scale);
    void setMainTextureOffset(const Vec2& offset);

    /// Values set on this material (not the defaults).
    [[nodiscard]] const PropertySet& properties() const { return props_; }

    /// Materials in the order they were made: the renderer sorts its draws by it, so a frame's
    /// draw order (and where coplanar faces overlap, its pixels) never hangs on heap addresses.
    [[nodiscard]] std::uint64_t id() const { return id_; }

private:
    ShaderKind shader_;
    PropertySet props_;
    std::uint64_t id_;
};

using MaterialPtr = std::shared_ptr<Material>;

/// How a scene file describes a material. Only the properties given are set; the rest keep the
/// shader's defaults. Keys are the property names.
struct MaterialDesc {
    std::string name;
    std::string shader = "Lit";
    Color color{-1, -1, -1, -1};          // "_Color"
    std::string mainTex;                  // "_MainTex": a generated texture's name
    Vec2 tiling{0, 0};                    // repeats of _MainTex
    Color emissionColor{-1, -1, -1, -1};  // "_EmissionColor"
    float emissionStrength = -1;          // "_EmissionStrength"
    float glossiness = -1;                // "_Glossiness"
    Color colOut{-1, -1, -1, -1};         // "_ColOut"
    Color colIn{-1, -1, -1, -1};          // "_ColIn"
    float glossOut = -1;                  // "_GlossOut"
    float glossIn = -1;                   // "_GlossIn"
    float highlight = -1;                 // "_Highlight"
    static void describe(Fields<MaterialDesc>& f);
};

/// The material for a description; nullptr and `problem` set when it names an unknown shader or texture.
[[nodiscard]] MaterialPtr buildMaterial(const MaterialDesc& desc, std::string* problem = nullptr);
/// The most recently described material of that name that is still in use, or nullptr.
[[nodiscard]] MaterialPtr findNamedMaterial(std::string_view name);

/// In scene files a material is either a description (an object, which makes a new material) or
/// the name of one described before (a string, which shares it).
template <>
struct CodecFor<MaterialPtr> {
    static const Codec& get();
};

}  // namespace cs

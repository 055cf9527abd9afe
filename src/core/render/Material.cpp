/*
 * Keeps the values set on a material apart from its shader's defaults, and turns scene-file nodes
 * into shared materials. Colours and floats are looked up in the material's own set, then in the
 * shader's defaults, then in the caller's fallback. An object node is read into a MaterialDesc and
 * passed to buildMaterial, which records named results in a mutex-guarded registry. A string node
 * is looked up in that registry, so a description has to be read before any node that refers to it
 * by name.
 */
#include "Material.h"

#include <atomic>
#include <map>
#include <mutex>

#include "core/render/TextureGenerator.h"

namespace cs {

namespace {
// Atomic, so materials made on different threads still get distinct ids.
std::atomic<std::uint64_t> g_nextMaterialId{1};
}  // namespace

Material::Material(ShaderKind shader, std::string n) : name(std::move(n)), shader_(shader), id_(g_nextMaterialId++) {}

Material::Material(const Material& other) : name(other.name), shader_(other.shader_), props_(other.props_), id_(g_nextMaterialId++) {}

Material& Material::operator=(const Material& other) {
    name = other.name;
    shader_ = other.shader_;
    props_ = other.props_;
    return *this;
}

std::shared_ptr<Material> Material::create(ShaderKind shader, std::string name) {
    return std::make_shared<Material>(shader, std::move(name));
}

std::shared_ptr<Material> Material::clone() const { return std::make_shared<Material>(*this); }

void Material::setShader(ShaderKind shader) { shader_ = shader; }

Color Material::getColor(std::string_view property, const Color& fallback) const {
    const PropertyId id = propertyId(property);
    // The type is checked too: a value stored under this name as a float or texture is passed
    // over, and the search goes on to the default.
    if (const MaterialProperty* p = props_.find(id); p && p->type == PropertyType::Color) return p->color;
    if (const MaterialProperty* p = shaderDefaults(shader_).find(id); p && p->type == PropertyType::Color) return p->color;
    return fallback;
}

float Material::getFloat(std::string_view property, float fallback) const {
    const PropertyId id = propertyId(property);
    if (const MaterialProperty* p = props_.find(id); p && p->type == PropertyType::Float) return p->value;
    if (const MaterialProperty* p = shaderDefaults(shader_).find(id); p && p->type == PropertyType::Float) return p->value;
    return fallback;
}

// Unlike colours and floats, textures have no default looked up here: null means unset, or set as
// another type.
TexturePtr Material::getTexture(std::string_view property) const {
    const MaterialProperty* p = props_.find(propertyId(property));
    return p && p->type == PropertyType::Texture ? p->texture : nullptr;
}

// Looks at the name alone, so true does not promise that a getter of a given type finds a value.
bool Material::hasProperty(std::string_view property) const {
    const PropertyId id = propertyId(property);
    return props_.has(id) || shaderDefaults(shader_).has(id);
}

void Material::setMainTextureScale(const Vec2& s) {
    // One colour packs both settings: scale in r and g, offset in b and a. The old value is read
    // first to keep the other half: scale (2, 3) over offset (0.5, 0) stores (2, 3, 0.5, 0).
    const Color st = getColor("_MainTex_ST", {1, 1, 0, 0});
    setColor("_MainTex_ST", {s.x, s.y, st.b, st.a});
}

void Material::setMainTextureOffset(const Vec2& o) {
    const Color st = getColor("_MainTex_ST", {1, 1, 0, 0});
    setColor("_MainTex_ST", {st.r, st.g, o.x, o.y});
}

namespace {

struct Registry {
    std::mutex mutex;
    // Weak pointers, so being listed does not keep a material alive. The transparent std::less<>
    // lets find() take a string_view without building a string.
    std::map<std::string, std::weak_ptr<Material>, std::less<>> byName;
};

Registry& registry() {
    static Registry r;
    return r;
}

// An unset colour is -1 in all four channels, and one channel at 0 or above makes it count as
// given, so {0, 0, 0, 0} is applied.
bool given(const Color& c) { return c.r >= 0 || c.g >= 0 || c.b >= 0 || c.a >= 0; }

}  // namespace

void MaterialDesc::describe(Fields<MaterialDesc>& f) {
    f.add("name", &MaterialDesc::name);
    f.add("shader", &MaterialDesc::shader);
    f.add("_Color", &MaterialDesc::color);
    f.add("_MainTex", &MaterialDesc::mainTex);
    f.add("tiling", &MaterialDesc::tiling);
    f.add("_EmissionColor", &MaterialDesc::emissionColor);
    f.add("_EmissionStrength", &MaterialDesc::emissionStrength);
    f.add("_Glossiness", &MaterialDesc::glossiness);
    f.add("_ColOut", &MaterialDesc::colOut);
    f.add("_ColIn", &MaterialDesc::colIn);
    f.add("_GlossOut", &MaterialDesc::glossOut);
    f.add("_GlossIn", &MaterialDesc::glossIn);
    f.add("_Highlight", &MaterialDesc::highlight);
}

MaterialPtr buildMaterial(const MaterialDesc& d, std::string* problem) {
    const std::optional<ShaderKind> kind = shaderFromName(d.shader);
    if (!kind) {
        if (problem) *problem = "unknown shader \"" + d.shader + "\" (" + shaderNames() + ")";
        return nullptr;
    }
    MaterialPtr m = Material::create(*kind, d.name);
    if (given(d.color)) m->setColor("_Color", d.color);
    if (given(d.emissionColor)) m->setColor("_EmissionColor", d.emissionColor);
    if (given(d.colOut)) m->setColor("_ColOut", d.colOut);
    if (given(d.colIn)) m->setColor("_ColIn", d.colIn);
    // Negative means not given; 0 is a real value and overrides the shader's default.
    if (d.emissionStrength >= 0) m->setFloat("_EmissionStrength", d.emissionStrength);
    if (d.glossiness >= 0) m->setFloat("_Glossiness", d.glossiness);
    if (d.glossOut >= 0) m->setFloat("_GlossOut", d.glossOut);
    if (d.glossIn >= 0) m->setFloat("_GlossIn", d.glossIn);
    if (d.highlight >= 0) m->setFloat("_Highlight", d.highlight);
    if (!d.mainTex.empty()) {
        TexturePtr t = textures::named(d.mainTex);
        if (!t) {
            if (problem) *problem = "no generated texture is called \"" + d.mainTex + "\" (known: " + textures::knownNames() + ")";
            return nullptr;
        }
        m->setMainTexture(std::move(t));
    }
    // Applied only when both axes are positive; {2, 0} leaves the scale as it was.
    if (d.tiling.x > 0 && d.tiling.y > 0) m->setMainTextureScale(d.tiling);
    // Registered last, so a description that fails above leaves an earlier material of the same
    // name findable. A repeated name replaces the entry, while holders of the older material keep
    // it.
    if (!d.name.empty()) {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.byName[d.name] = m;
    }
    return m;
}

MaterialPtr findNamedMaterial(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    // lock() gives null when the last owner has released the material, the same answer as for an
    // unknown name.
    return it == r.byName.end() ? nullptr : it->second.lock();
}

namespace {

struct MaterialCodec final : Codec {
    std::string expected() const override { return "a material description or the name of one"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        auto& out = *static_cast<MaterialPtr*>(value);
        if (fieldio::isString(node)) {
            std::string name;
            if (!CodecFor<std::string>::get().read(&name, node, ctx)) return false;
            // Assigned before the check, so a failed lookup leaves the target null rather than
            // holding its previous material.
            out = findNamedMaterial(name);
            if (!out) {
                fieldio::fail(ctx, "no material called \"" + name + "\" has been described before this point");
                return false;
            }
            return true;
        }
        MaterialDesc desc;
        if (!CodecFor<MaterialDesc>::get().read(&desc, node, ctx)) return false;
        std::string problem;
        out = buildMaterial(desc, &problem);
        if (!out) {
            fieldio::fail(ctx, problem);
            return false;
        }
        return true;
    }
    // Copies the pointer, not the material: both sides share it, and a change through one shows in
    // the other.
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<MaterialPtr*>(to) = *static_cast<const MaterialPtr*>(from);
    }
};

}  // namespace

const Codec& CodecFor<MaterialPtr>::get() {
    static const MaterialCodec codec;
    return codec;
}

}  // namespace cs

#pragma once
// Named material properties (colour, float, texture), the values shaders read. Names are interned
// to small ids once (propertyId("_Color")) so the renderer compares integers, not strings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/render/Texture.h"

namespace cs {

using PropertyId = std::uint32_t;
/// The id of a property name; the same name always gives the same id.
[[nodiscard]] PropertyId propertyId(std::string_view name);
[[nodiscard]] const std::string& propertyName(PropertyId id);

enum class PropertyType { Color, Float, Texture };

struct MaterialProperty {
    PropertyId id = 0;
    PropertyType type = PropertyType::Float;
    Color color;
    float value = 0;
    TexturePtr texture;
};

/// A small set of properties, at most one per name.
class PropertySet {
public:
    void setColor(PropertyId id, const Color& c);
    void setFloat(PropertyId id, float v);
    void setTexture(PropertyId id, TexturePtr t);
    [[nodiscard]] const MaterialProperty* find(PropertyId id) const;
    [[nodiscard]] bool has(PropertyId id) const { return find(id) != nullptr; }
    bool remove(PropertyId id);
    void clear() { props_.clear(); }
    [[nodiscard]] bool empty() const { return props_.empty(); }
    [[nodiscard]] const std::vector<MaterialProperty>& all() const { return props_; }

private:
    MaterialProperty& slot(PropertyId id, PropertyType type);
    std::vector<MaterialProperty> props_;
};

/// Per-renderer, per-sub-material overrides of material properties. A renderer draws each property
/// from its block when the block names it and from the material otherwise, so the material itself
/// stays shared. The usual edit keeps what the renderer already has:
///
///     block.clear();
///     renderer.getPropertyBlock(block, index);   // the renderer's current overrides
///     block.setColor("_Color", paint);           // replace only what this edit is about
///     renderer.setPropertyBlock(block, index);
class MaterialPropertyBlock {
public:
    void clear() { set_.clear(); }

    void setColor(std::string_view name, const Color& c) { set_.setColor(propertyId(name), c); }
    void setFloat(std::string_view name, float v) { set_.setFloat(propertyId(name), v); }
    void setTexture(std::string_view name, TexturePtr t) { set_.setTexture(propertyId(name), std::move(t)); }
    [[nodiscard]] bool has(std::string_view name) const { return set_.has(propertyId(name)); }
    /// The value the block holds, or `fallback` when it does not name the property (or holds another type).
    [[nodiscard]] Color getColor(std::string_view name, const Color& fallback = Color::clear()) const;
    [[nodiscard]] float getFloat(std::string_view name, float fallback = 0.0f) const;
    [[nodiscard]] TexturePtr getTexture(std::string_view name) const;

    [[nodiscard]] const PropertySet& properties() const { return set_; }
    [[nodiscard]] PropertySet& properties() { return set_; }

private:
    PropertySet set_;
};

}  // namespace cs

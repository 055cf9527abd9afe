/*
 * Gives property names small numeric ids and stores typed values under them. The name table is
 * shared by the process and guarded by a mutex, while the property sets have no lock of their own.
 * Setters go through slot, which keeps one entry for each id, and the block getters check the
 * entry's type before using its value. Ids follow the order in which names are first asked for, so
 * they should not be saved between runs.
 */
#include "MaterialProperties.h"

#include <deque>
#include <map>
#include <mutex>

namespace cs {

namespace {

struct Names {
    std::mutex mutex;
    std::map<std::string, PropertyId, std::less<>> ids;
    std::deque<std::string> names;  // deque: references stay valid as it grows
};

Names& names() {
    static Names n;
    return n;
}

}  // namespace

PropertyId propertyId(std::string_view name) {
    Names& n = names();
    std::lock_guard lock(n.mutex);
    // Lookup and insertion happen under one lock, so two threads asking for a new name get the
    // same id.
    if (auto it = n.ids.find(name); it != n.ids.end()) return it->second;
    // Ids start at 1: the first name gets id 1 and sits at names[0]. A mere lookup of an unknown
    // name also registers it.
    const PropertyId id = static_cast<PropertyId>(n.names.size() + 1);
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& propertyName(PropertyId id) {
    static const std::string none;
    Names& n = names();
    std::lock_guard lock(n.mutex);
    // The reference outlives the lock, which works because entries are never changed or removed.
    // Id 0 and ids not yet given out yield the empty string.
    return id >= 1 && id <= n.names.size() ? n.names[id - 1] : none;
}

MaterialProperty& PropertySet::slot(PropertyId id, PropertyType type) {
    for (MaterialProperty& p : props_)
        if (p.id == id) {
            // Setting a property again under another type converts its entry instead of adding a
            // second one.
            p.type = type;
            return p;
        }
    props_.push_back(MaterialProperty{id, type, {}, 0, nullptr});
    return props_.back();
}

void PropertySet::setColor(PropertyId id, const Color& c) {
    MaterialProperty& p = slot(id, PropertyType::Color);
    p.color = c;
    // Lets go of a texture left from an earlier use of this entry.
    p.texture = nullptr;
}

void PropertySet::setFloat(PropertyId id, float v) {
    MaterialProperty& p = slot(id, PropertyType::Float);
    p.value = v;
    p.texture = nullptr;
}

void PropertySet::setTexture(PropertyId id, TexturePtr t) { slot(id, PropertyType::Texture).texture = std::move(t); }

const MaterialProperty* PropertySet::find(PropertyId id) const {
    for (const MaterialProperty& p : props_)
        if (p.id == id) return &p;
    return nullptr;
}

bool PropertySet::remove(PropertyId id) {
    for (auto it = props_.begin(); it != props_.end(); ++it)
        if (it->id == id) {
            props_.erase(it);
            return true;
        }
    return false;
}

Color MaterialPropertyBlock::getColor(std::string_view name, const Color& fallback) const {
    const MaterialProperty* p = set_.find(propertyId(name));
    // Looks only in the block; a missing or differently typed value gives the fallback, not the
    // material's value.
    return p && p->type == PropertyType::Color ? p->color : fallback;
}

float MaterialPropertyBlock::getFloat(std::string_view name, float fallback) const {
    const MaterialProperty* p = set_.find(propertyId(name));
    return p && p->type == PropertyType::Float ? p->value : fallback;
}

TexturePtr MaterialPropertyBlock::getTexture(std::string_view name) const {
    const MaterialProperty* p = set_.find(propertyId(name));
    return p && p->type == PropertyType::Texture ? p->texture : nullptr;
}

}  // namespace cs

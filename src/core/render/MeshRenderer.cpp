/*
 * Holds a renderer's mesh, materials and per-slot overrides, and answers which value a property
 * has when drawn. While enabled, the component is listed in the scene's RenderRegistry. Lookups go
 * through overrides first and fall back to the material in the same slot. A renderer can differ
 * from others either by a property block, which leaves the material shared, or by
 * instanceMaterial, which swaps a copy into its list.
 */
#include "MeshRenderer.h"

#include <cassert>

#include "core/render/RenderRegistry.h"

namespace cs {

// Property blocks and the record of instanced copies are not listed, so they are not among the
// described fields.
void MeshRenderer::describe(Fields<MeshRenderer>& f) {
    f.add("mesh", &MeshRenderer::mesh);
    f.add("materials", &MeshRenderer::materials);
    f.add("castShadows", &MeshRenderer::castShadows);
    f.add("receiveShadows", &MeshRenderer::receiveShadows);
}

// Registers a plain pointer to this component, so OnDisable has to take it out again from the same
// list.
void MeshRenderer::OnEnable() { RenderRegistry::add(scene().system<RenderRegistry>().renderers, this); }

void MeshRenderer::OnDisable() { RenderRegistry::remove(scene().system<RenderRegistry>().renderers, this); }

MaterialPtr MeshRenderer::sharedMaterial(int index) const {
    return index >= 0 && index < static_cast<int>(materials.size()) ? materials[static_cast<size_t>(index)] : nullptr;
}

void MeshRenderer::setSharedMaterial(int index, MaterialPtr material) {
    assert(index >= 0 && index < 64 && "setSharedMaterial: the sub-material index must be 0..63");
    if (index < 0) return;
    // Skipped slots are filled with null: setting index 2 on an empty list leaves 0 and 1 without
    // a material.
    if (index >= static_cast<int>(materials.size())) materials.resize(static_cast<size_t>(index) + 1);
    materials[static_cast<size_t>(index)] = std::move(material);
}

MaterialPtr MeshRenderer::instanceMaterial(int index) {
    MaterialPtr shared = sharedMaterial(index);
    if (!shared) return nullptr;
    const auto i = static_cast<size_t>(index);
    if (instanced_.size() <= i) instanced_.resize(i + 1, nullptr);
    // The record holds the copy made for this slot. A second call finds it still in the list and
    // returns it; after setSharedMaterial puts in another material the pointers differ and a new
    // copy is made.
    if (instanced_[i] != shared.get()) {
        // Not our own copy yet (or the slot was reassigned since): take one.
        shared = shared->clone();
        // The copy takes the slot in the list, so sharedMaterial and the resolved values use it
        // from now on.
        materials[i] = shared;
        instanced_[i] = shared.get();
    }
    return shared;
}

void MeshRenderer::getPropertyBlock(MaterialPropertyBlock& block, int index) const {
    if (const PropertySet* o = overrides(index))
        for (const MaterialProperty& p : o->all()) {
            // Copies property by property, so names the block already holds are overwritten and
            // its other entries stay.
            switch (p.type) {
                case PropertyType::Color: block.properties().setColor(p.id, p.color); break;
                case PropertyType::Float: block.properties().setFloat(p.id, p.value); break;
                case PropertyType::Texture: block.properties().setTexture(p.id, p.texture); break;
            }
        }
}

void MeshRenderer::setPropertyBlock(const MaterialPropertyBlock& block, int index) {
    assert(index >= 0 && index < 64 && "setPropertyBlock: the sub-material index must be 0..63");
    // Repeats the assert's range because asserts vanish when NDEBUG is defined; the call then does
    // nothing.
    if (index < 0 || index >= 64) return;
    if (index >= static_cast<int>(blocks_.size())) blocks_.resize(static_cast<size_t>(index) + 1);
    // Stores a copy, so later edits to the caller's block have no effect until it is set again.
    blocks_[static_cast<size_t>(index)] = block.properties();
}

bool MeshRenderer::hasPropertyBlock(int index) const { return overrides(index) != nullptr; }

const PropertySet* MeshRenderer::overrides(int index) const {
    if (index < 0 || index >= static_cast<int>(blocks_.size())) return nullptr;
    const PropertySet& s = blocks_[static_cast<size_t>(index)];
    // An empty set counts as no overrides, which is how setting an empty block removes them. The
    // pointer leads into blocks_ and must not be kept across a setPropertyBlock call, which may
    // move the storage.
    return s.empty() ? nullptr : &s;
}

// An override counts only if its type matches: when the block holds the name as a float, the
// colour still comes from the material. A slot without a material gives black.
Color MeshRenderer::resolvedColor(std::string_view property, int index) const {
    if (const PropertySet* o = overrides(index))
        if (const MaterialProperty* p = o->find(propertyId(property)); p && p->type == PropertyType::Color) return p->color;
    const MaterialPtr m = sharedMaterial(index);
    return m ? m->getColor(property) : Color::black();
}

// Same order as resolvedColor, with 0 when the slot has no material.
float MeshRenderer::resolvedFloat(std::string_view property, int index) const {
    if (const PropertySet* o = overrides(index))
        if (const MaterialProperty* p = o->find(propertyId(property)); p && p->type == PropertyType::Float) return p->value;
    const MaterialPtr m = sharedMaterial(index);
    return m ? m->getFloat(property) : 0.0f;
}

// An override of type Texture wins even if its pointer is null, so a block can take a material's
// texture away.
TexturePtr MeshRenderer::resolvedTexture(std::string_view property, int index) const {
    if (const PropertySet* o = overrides(index))
        if (const MaterialProperty* p = o->find(propertyId(property)); p && p->type == PropertyType::Texture) return p->texture;
    const MaterialPtr m = sharedMaterial(index);
    return m ? m->getTexture(property) : nullptr;
}

}  // namespace cs

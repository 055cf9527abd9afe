#pragma once
// Draws a mesh with one material per sub-mesh. Materials are shared; per-renderer differences
// (a car's paint) go into property blocks, one per sub-material.

#include <vector>

#include "core/render/Material.h"
#include "core/render/MaterialProperties.h"
#include "core/render/Mesh.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class MeshRenderer : public Component {
public:
    static void describe(Fields<MeshRenderer>& f);

    void OnEnable() override;
    void OnDisable() override;

    /// The material list, one per sub-mesh (shared with every renderer that lists the same ones).
    [[nodiscard]] const std::vector<MaterialPtr>& sharedMaterials() const { return materials; }
    void setSharedMaterials(std::vector<MaterialPtr> list) { materials = std::move(list); }
    [[nodiscard]] MaterialPtr sharedMaterial(int index = 0) const;
    void setSharedMaterial(int index, MaterialPtr material);
    /// This renderer's own copy of material `index`, made on first use and kept in the list, so
    /// editing it changes no other renderer.
    MaterialPtr instanceMaterial(int index = 0);

    /// Fills `block` with this renderer's current overrides for sub-material `index` (adds to what
    /// the block holds; clear it first for a fresh read).
    void getPropertyBlock(MaterialPropertyBlock& block, int index) const;
    /// Replaces the overrides of sub-material `index` with the block; an empty block removes them.
    void setPropertyBlock(const MaterialPropertyBlock& block, int index);
    [[nodiscard]] bool hasPropertyBlock(int index) const;
    /// What the shader reads for a property of sub-material `index`: the block, else the material,
    /// else the shader's default.
    [[nodiscard]] Color resolvedColor(std::string_view property, int index) const;
    [[nodiscard]] float resolvedFloat(std::string_view property, int index) const;
    [[nodiscard]] TexturePtr resolvedTexture(std::string_view property, int index) const;
    /// The overrides of sub-material `index` (nullptr when there are none); for the renderer.
    [[nodiscard]] const PropertySet* overrides(int index) const;

    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
    bool castShadows = true;
    bool receiveShadows = true;

private:
    std::vector<PropertySet> blocks_;
    std::vector<const Material*> instanced_;  // the copies instanceMaterial made, per slot
};

}  // namespace cs

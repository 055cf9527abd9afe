#pragma once
// Reads scene and template files (JSON) into scenes. See content/README.md for the format.
//
// Every problem is reported once, as "FILE: /Object/Path [Type].field: what is wrong", and a file
// with any problem builds nothing.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Curve.h"

namespace cs {

class Scene;
class SceneObject;
class ComponentRegistry;

struct LoadLimits {
    size_t maxFileBytes = 16u << 20;  // a scene file larger than this is refused
    int maxDepth = 64;                // nesting of JSON values (objects in objects, arrays in arrays)
    size_t maxArrayLength = 200000;   // elements of any one array
    int maxTemplateChain = 16;        // templates using templates, counted from the scene (each adds its own nesting)
};

class SceneLoader {
public:
    explicit SceneLoader(std::filesystem::path contentRoot);

    /// Builds the scene in `file` (relative to the content root). On failure returns nullptr and
    /// fills `errors` (one line per problem).
    std::unique_ptr<Scene> loadScene(std::string_view file, std::string sceneName, int buildIndex,
                                     std::vector<std::string>& errors) const;
    /// The same from text already in memory; `label` names it in messages.
    std::unique_ptr<Scene> loadSceneText(std::string_view text, std::string_view label, std::string sceneName,
                                         int buildIndex, std::vector<std::string>& errors) const;
    /// Loads a template file into the scene's templates (once per file) and returns its root.
    SceneObject* loadTemplate(Scene& scene, std::string_view file, std::vector<std::string>& errors) const;

    [[nodiscard]] const std::filesystem::path& contentRoot() const { return root_; }
    LoadLimits limits;

    /// Reads a content file as text, refusing paths that leave the content folder.
    [[nodiscard]] std::optional<std::string> readContentFile(std::string_view file, std::string& error) const;
    /// The scene names of build.json in their order; nullopt with `error` naming what is wrong.
    [[nodiscard]] std::optional<std::vector<std::string>> readBuildList(std::string& error) const;

private:
    std::filesystem::path root_;
};

/// A designer curve from JSON text: [[time, value], [time, value, inTangent, outTangent], ...].
[[nodiscard]] std::optional<AnimationCurve> parseCurve(std::string_view json, std::string* error = nullptr);

}  // namespace cs

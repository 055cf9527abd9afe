#pragma once
// A template that a scene names but may not use, read from its file the first time it is asked
// for. A list of every level keeps one level's worth of work at load: the others stay files.

#include <string>

#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class Scene;
class SceneLoader;
class SceneObject;

class TemplateRef {
public:
    TemplateRef() = default;

    /// The template's root, loaded on the first call; null for an empty field or a template that
    /// does not load (its errors are logged once, after the field that names it).
    [[nodiscard]] SceneObject* get() const;
    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] bool empty() const { return file_.empty(); }

private:
    friend struct TemplateRefCodec;
    std::string file_;
    std::string where_;  // the field that names it, for messages
    Scene* scene_ = nullptr;
    const SceneLoader* loader_ = nullptr;  // the scene manager's: it outlives the scene
    mutable Ref<SceneObject> loaded_;
    mutable bool tried_ = false;
};

/// Read from {"template": "file"} or null. A file that cannot be read fails the load at once;
/// what is in it is read when the template is first asked for.
template <>
struct CodecFor<TemplateRef> {
    static const Codec& get();
};

}  // namespace cs

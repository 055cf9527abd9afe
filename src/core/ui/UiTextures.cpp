// Picture files for images, decoded with stb_image (compiled in StbImage.cpp).
#include "core/ui/UiSystem.h"

#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "core/foundation/Log.h"
#include "core/render/Overlay2D.h"
#include "core/scene/SceneManager.h"

namespace cs {

std::shared_ptr<const Image2D> UiSystem::texture(std::string_view contentPath) {
    // A stored null counts as found, so a failed picture is not read again. std::less<> lets the
    // map search by string_view without building a string.
    if (auto it = textures_.find(contentPath); it != textures_.end()) return it->second;
    std::shared_ptr<const Image2D> result;
    const std::string path(contentPath);
    if (!scene_.manager()) {
        Log::error("UI", "picture \"" + path + "\": this scene has no content folder to load it from");
    } else {
        std::string error;
        // readContentFile refuses paths that leave the content folder.
        std::optional<std::string> bytes = scene_.manager()->loader().readContentFile(path, error);
        if (!bytes) {
            Log::error("UI", "picture \"" + path + "\": " + error);
        } else {
            int w = 0, h = 0, n = 0;
            // The last argument asks for four channels whatever the file holds, which the copy
            // below relies on; n receives the file's own channel count and is not used.
            stbi_uc* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()),
                                                &w, &h, &n, 4);
            if (!px || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
                Log::error("UI", "picture \"" + path + "\" is not a readable PNG or JPEG of at most 8192×8192 pixels");
            } else {
                auto img = std::make_shared<Image2D>();
                img->width = w;
                img->height = h;
                // The casts make the product size_t instead of int; at the largest accepted size
                // it is 8192 × 8192 × 4 = 268,435,456 bytes.
                img->rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
                result = std::move(img);
            }
            // Outside the branches because a picture rejected for its size has pixels to free too.
            if (px) stbi_image_free(px);
        }
    }
    textures_.emplace(path, result);  // a failure is remembered too, so it is reported once
    return result;
}

}  // namespace cs

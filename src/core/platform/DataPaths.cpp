#include "DataPaths.h"

#include <SDL.h>

#include <system_error>
#include <vector>

namespace cs {

namespace fs = std::filesystem;

std::string userDataFolder() {
#if defined(__EMSCRIPTEN__)
    // The page keeps this folder in the browser's lasting storage (web/loader.js mounts it).
    return "/saves/";
#else
    std::string dir;
    // No organisation folder: SDL would otherwise nest the game's name twice.
    if (char* p = SDL_GetPrefPath("", "countersteer")) {
        dir = p;
        SDL_free(p);
    }
    return dir;
#endif
}

fs::path adoptOlderSaveFolder(const fs::path& folder, const std::string& fileName, std::string& error) {
    const fs::path older = folder / "countersteer";
    std::error_code ec;
    if (fs::exists(folder / fileName, ec) || !fs::is_directory(older, ec) || !fs::exists(older / fileName, ec)) return folder;

    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(older, ec)) {
        const std::string name = e.path().filename().string();
        if (name != fileName && name.rfind(fileName, 0) == 0) files.push_back(e.path());
    }
    if (ec) {
        error = "cannot read " + older.string() + ": " + ec.message();
        return older;
    }
    files.push_back(older / fileName);
    std::vector<fs::path> moved;
    for (const fs::path& from : files) {
        fs::rename(from, folder / from.filename(), ec);
        if (ec) {
            error = "cannot move " + from.string() + " to " + folder.string() + ": " + ec.message();
            // Put back what went ahead: the main file must keep its journal beside it.
            std::error_code back;
            for (const fs::path& m : moved) fs::rename(folder / m.filename(), m, back);
            return older;
        }
        moved.push_back(from);
    }
    fs::remove(older, ec);  // only when empty; anything else of the player's stays where it was
    return folder;
}

}  // namespace cs

#include "DataPaths.h"

#include <SDL.h>

namespace cs {

std::string userDataFolder() {
    std::string dir;
    if (char* p = SDL_GetPrefPath("countersteer", "countersteer")) {
        dir = p;
        SDL_free(p);
    }
    return dir;
}

}  // namespace cs

// The game executable: parses the options, opens the saved game, loads the first scene and runs
// the loop, in a window or headless.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ComponentTypes.h"
#include "Options.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"

namespace {

using namespace cs;

std::filesystem::path defaultDataDir() {
    // SDL's per-user folder: ~/.local/share/countersteer on Linux, the app's files folder on Android.
    if (char* p = SDL_GetPrefPath("countersteer", "countersteer")) {
        std::filesystem::path dir = p;
        SDL_free(p);
        return dir;
    }
    return std::filesystem::current_path() / "countersteer-data";
}

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (driver && *driver);
}

void applyPrefs(const Options& o, PreferenceStore& store) {
    if (o.prefs.empty()) return;
    for (const PrefAssignment& a : o.prefs) {
        switch (a.type) {
            case PrefAssignment::Type::Int: store.setInt(a.key, a.intValue); break;
            case PrefAssignment::Type::Float: store.setFloat(a.key, a.floatValue); break;
            case PrefAssignment::Type::String: store.setString(a.key, a.stringValue); break;
        }
    }
    if (!store.save()) Log::error("App", "the --pref values could not be saved");
}

void dumpPrefs(const PreferenceStore& store) {
    for (const PreferenceStore::Entry& e : store.entries()) {
        switch (e.type) {
            case PreferenceStore::Type::Int: std::printf("pref: %s int %d\n", e.key.c_str(), e.intValue); break;
            case PreferenceStore::Type::Float: std::printf("pref: %s float %.9g\n", e.key.c_str(), e.floatValue); break;
            case PreferenceStore::Type::String: std::printf("pref: %s string %s\n", e.key.c_str(), e.stringValue.c_str()); break;
        }
    }
}

// Until the renderer draws scenes, the window shows a plain sky colour and handles quit.
struct Window {
    SDL_Window* window = nullptr;
    bool open(Log::Sink&) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        window = SDL_CreateWindow("Countersteer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        return window != nullptr;
    }
    bool pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return false;
        if (SDL_Surface* s = SDL_GetWindowSurface(window)) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 120, 170, 220));
            SDL_UpdateWindowSurface(window);
        }
        return true;
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> parsed = parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "countersteer: %s\n", error.c_str());
        return 2;
    }
    const Options& options = *parsed;
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    if (options.seed) Random::seed(*options.seed);
    registerComponentTypes();

    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
    std::unique_ptr<PreferenceStore> store = PreferenceStore::open(dataDir / "prefs.db");
    Prefs::install(store.get());
    applyPrefs(options, *store);

    const std::filesystem::path content = options.contentDir.empty() ? std::filesystem::path(COUNTERSTEER_CONTENT_DIR)
                                                                     : std::filesystem::path(options.contentDir);
    Engine engine(content);
    if (!engine.scenes().loadBuildList() || engine.scenes().buildList().empty()) {
        Log::error("App", "no scenes to run in " + content.string());
        return 1;
    }
    const std::string first = options.scene.empty() ? engine.scenes().buildList().front() : options.scene;
    if (!engine.scenes().loadSceneNow(first)) {
        Log::error("App", "the first scene \"" + first + "\" did not load");
        return 1;
    }

    bool headless = options.headless;
    std::unique_ptr<Window> window;
    if (!headless) {
        Log::Sink none;
        window = std::make_unique<Window>();
        if (!displayAvailable() || !window->open(none)) {
            Log::warning("App", "no display found: running headless");
            window.reset();
            headless = true;
        }
    }

    const auto wallStart = std::chrono::steady_clock::now();
    long long frames = 0;
    if (headless) {
        // Headless: fixed 1/60 s frames as fast as the machine goes; 10 s of game time by default.
        const double seconds = options.seconds.value_or(10.0);
        frames = engine.runFor(static_cast<float>(seconds));
    } else {
        auto last = std::chrono::steady_clock::now();
        while (window->pump()) {
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            engine.frame(dt);
            ++frames;
            if (options.seconds && Time::time() >= *options.seconds) break;
            SDL_Delay(1);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    store->save();
    if (headless) {
        std::printf("figure: frames %lld count\n", frames);
        std::printf("figure: game_seconds %s s\n", format::fixed(Time::time(), 2).c_str());
        std::printf("figure: headless_realtime_factor %s x\n", format::fixed(wall > 0 ? Time::time() / wall : 0.0, 1).c_str());
    }
    if (options.dumpPrefs) dumpPrefs(*store);
    Prefs::install(nullptr);
    return 0;
}

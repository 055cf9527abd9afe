// The game executable: parses the options, opens the saved game, loads the first scene and runs
// the loop, in a window or headless.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentTypes.h"
#include "core/ads/AdOverlay.h"
#include "core/ads/OfflineAdNetwork.h"
#include "core/audio/Audio.h"
#include "core/input/Input.h"
#include "core/input/InputSdl.h"
#include "core/input/Key.h"
#include "core/input/ScriptedInput.h"
#include "core/ui/UiInput.h"
#include "harness/DevShortcuts.h"
#include "vehicle/PlayerOdometer.h"
#include "vehicle/TelemetryRecorder.h"
#include "DevOverlay.h"
#include "FrameTimes.h"
#include "Options.h"
#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/foundation/Random.h"
#include "core/platform/DataPaths.h"
#include "core/platform/MainLoop.h"
#include "core/platform/WebPage.h"
#include "core/platform/DeviceServices.h"
#include "core/platform/Quit.h"
#include "core/platform/Window.h"
#include "core/render/Overlay2D.h"
#include "core/render/Renderer.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/Time.h"
#include "level/Ghost.h"
#include "level/GhostRace.h"
#include "harness/HeadlessRace.h"
#include "services/BackgroundSave.h"
#include "settings/AutoQuality.h"
#include "settings/DisplaySettings.h"

namespace {

using namespace cs;

// Hz of an --audio-out recording.
constexpr int kRecordingRate = 48000;

// Ends an --audio-out recording and says what it holds (figures for a headless run).
void finishRecording(bool printFigures) {
    if (!Audio::recording()) return;
    const AudioRecording r = Audio::stopRecording();
    if (!r.complete) Log::error("App", "--audio-out: " + r.error);
    else Log::info("App", "wrote " + r.path + " (" + format::fixed(r.seconds, 2) + " s of sound)");
    if (!printFigures) return;
    std::printf("figure: audio_out_seconds %s s\n", format::fixed(r.seconds, 2).c_str());
    std::printf("figure: audio_out_peak %s fs\n", format::fixed(r.peak, 3).c_str());
    std::printf("figure: audio_out_clipped_samples %lld count\n", r.clippedSamples);
}

std::filesystem::path defaultDataDir() {
    const std::string dir = userDataFolder();
    if (dir.empty()) return std::filesystem::current_path() / "countersteer-data";
    std::string error;
    const std::filesystem::path folder = adoptOlderSaveFolder(dir, "prefs.db", error);
    if (!error.empty()) Log::warning("App", "the saved game stays in " + folder.string() + ": " + error);
    return folder;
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

// One line per key; a value that is not on disk as shown (its save failed, or the store could
// not be written this run) is marked, so a support log never passes it off as stored.
void dumpPrefs(const PreferenceStore& store) {
    for (const PreferenceStore::Entry& e : store.entries()) {
        const char* unsaved = e.saved ? "" : " (unsaved)";
        switch (e.type) {
            case PreferenceStore::Type::Int:
                std::printf("pref: %s int %d%s\n", e.key.c_str(), e.intValue, unsaved);
                break;
            case PreferenceStore::Type::Float:
                std::printf("pref: %s float %.9g%s\n", e.key.c_str(), e.floatValue, unsaved);
                break;
            case PreferenceStore::Type::String:
                std::printf("pref: %s string %s%s\n", e.key.c_str(), e.stringValue.c_str(), unsaved);
                break;
        }
    }
}

// The window, its renderer and the device services, for a windowed run or a screenshot.
struct Graphics {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<DeviceServices> device;
    ~Graphics() {
        input::stopSdlDevices();
        Device::install(nullptr);
    }
};

std::unique_ptr<Graphics> openGraphics(const Options& o, bool hidden, std::string& error) {
    auto g = std::make_unique<Graphics>();
    WindowSettings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.hidden = hidden;
    ws.vsync = !hidden;
    g->window = Window::open(ws, error);
    if (!g->window) return nullptr;
    g->renderer = Renderer::create(error);
    if (!g->renderer) return nullptr;
    Log::info("Render", g->renderer->deviceDescription());
    g->device = makeSdlDeviceServices();
    Device::install(g->device.get());
    input::startSdlDevices();
    g->window->setEventListener([](const void* e) { input::feedSdlEvent(e); });
    // Offscreen windows may never report their size: tell input what the framebuffer is.
    InputEvent size;
    size.type = InputEvent::Type::ScreenSize;
    size.position = g->window->drawableSize();
    Input::push(size);
    return g;
}

ads::OfflineAdSettings offlineAdSettings(const std::string& fail, const Options& o) {
    ads::OfflineAdSettings s;
    s.fill = o.adsFill;
    s.latency = o.adsLatency;
    s.failInitialization = fail == "init";
    s.failLoads = fail == "load";
    s.failShows = fail == "show";
    if (fail == "hang") s.initLatency = 1e9f;  // a network whose start never answers
    if (o.seed) s.seed = *o.seed;
    return s;
}

// Cold start to the garage: from the top of main to the end of the first frame drawn of the garage
// scene (headless: the first frame run), printed once. The start-up scene's own exit is timed too,
// for builds where the garage is not what follows it.
const auto processStart = std::chrono::steady_clock::now();

void noteFrameDrawn(const Scene& scene) {
    static bool garage = false, inStartup = false, leftStartup = false;
    const auto ms = [] {
        return format::fixed(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count(), 0);
    };
    if (scene.name() == "Startup") inStartup = true;
    else if (inStartup && !leftStartup) {
        leftStartup = true;
        std::printf("figure: start_to_startup_exit_ms %s ms\n", ms().c_str());
    }
    if (!garage && scene.name() == "MainMenu") {
        garage = true;
        std::printf("figure: start_to_garage_ms %s ms\n", ms().c_str());
        // In the browser the run starts only once the page has downloaded it: count from the page's start too.
        if (const std::optional<double> page = webpage::sincePageStartMs())
            std::printf("figure: web_load_to_garage_ms %s ms\n", format::fixed(*page, 0).c_str());
    }
}

/// Keeps the 2D overlay's idea of the screen size current, before the frame's producers run.
void setOverlaySize(Engine& engine, float width, float height) {
    if (Scene* s = engine.activeScene()) s->system<Overlay2D>().screenSize = {width, height};
}

int takeScreenshot(const Options& o, Engine& engine, PreferenceStore& store) {
    if (!displayAvailable()) useOffscreenVideoDriver();
    std::string error;
    std::unique_ptr<Graphics> g = openGraphics(o, true, error);
    if (!g) {
        Log::error("App", "--screenshot needs OpenGL ES 3.0: " + error);
        return 1;
    }
    Renderer& renderer = *g->renderer;
    const auto draw = [&](Scene& scene) {
        renderer.renderOffscreen(scene, o.width, o.height);
        noteFrameDrawn(scene);
    };
    // The scene stays presented on the undrawn frames (particles, trails and the interface run on),
    // so the last frames show what drawing every frame would have shown.
    const int firstDrawn = o.drawFrames > 0 ? std::max(0, o.frames - o.drawFrames) : 0;
    double simulation = 0, traversal = 0, submission = 0;
    for (int i = 0; i < o.frames; ++i) {
        engine.render = i >= firstDrawn ? std::function<void(Scene&)>(draw) : nullptr;
        setOverlaySize(engine, static_cast<float>(o.width), static_cast<float>(o.height));
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0f / 60.0f);
        const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (i < firstDrawn) {
            simulation += total;
            continue;
        }
        const RenderStats& st = renderer.stats();
        simulation += total - st.traversalMs - st.submitMs;
        traversal += st.traversalMs;
        submission += st.submitMs;
    }
    int w = 0, h = 0;
    const std::vector<std::uint8_t> pixels = renderer.readPixels(w, h);
    engine.render = nullptr;
    store.save();
    if (!writePng(o.screenshot, w, h, pixels, error)) {
        Log::error("App", "screenshot: " + error);
        return 1;
    }
    Log::info("App", "wrote " + o.screenshot + " (" + std::to_string(w) + "x" + std::to_string(h) + ", " +
                         std::to_string(o.frames) + " frames)");
    const double n = o.frames, drawn = o.frames - firstDrawn;
    std::printf("figure: screenshot_draw_calls %d count\n", renderer.stats().drawCalls);
    std::printf("figure: screenshot_shadow_casters %d count\n", renderer.stats().shadowCasters);
    std::printf("figure: screenshot_visible_renderers %d count\n", renderer.stats().visibleRenderers);
    std::printf("figure: screenshot_simulation_ms %s ms\n", format::fixed(simulation / n, 2).c_str());
    std::printf("figure: screenshot_traversal_ms %s ms\n", format::fixed(traversal / drawn, 2).c_str());
    std::printf("figure: screenshot_submission_ms %s ms\n", format::fixed(submission / drawn, 2).c_str());
    return 0;
}


// One run of the game in a window or headless: opens what it needs, loads the first scene, then runs
// a frame each time the loop asks for one, and finally prints its figures and closes everything.
class Run {
public:
    explicit Run(Options options) : o_(std::move(options)) {}
    ~Run() { close(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    /// Opens the saved game, sound, ads and the window, and loads the first scene. Nothing when the
    /// run is ready for its frames; otherwise the exit status of a run that ends before its first.
    std::optional<int> start();
    /// One frame; false once the run is over (by --seconds, or the window closed).
    bool frame();
    /// Prints the figures, saves, closes everything and returns the exit status.
    int finish();
    [[nodiscard]] LoopPacing pacing() const { return headless_ ? LoopPacing::Unpaced : LoopPacing::Display; }

private:
    // The steps of start(), in order.
    /// The saved game, and what reads it from the first frame.
    void openSavedGame();
    /// Decides whether the run is headless and starts the sound (and its recording); an exit
    /// status when the recording cannot start.
    std::optional<int> startSound();
    /// Both ad networks and the telemetry file.
    void startServices();
    /// The engine with its per-scene hooks and the input script, and the first scene loaded; an
    /// exit status when that fails.
    std::optional<int> loadFirstScene(const std::filesystem::path& content);
    /// The window, or the headless run where there is none, ready for the first frame.
    void prepareFrames();

    bool windowFrame();
    void close();

    Options o_;
    std::unique_ptr<PreferenceStore> store_;
    bool audioStarted_ = false;
    std::unique_ptr<ads::OfflineAdNetwork> adNetwork_;
    std::unique_ptr<ads::OfflineAdNetwork> secondAdNetwork_;
    std::shared_ptr<TelemetryFile> telemetry_;
    std::shared_ptr<Odometer> odometer_ = std::make_shared<Odometer>();
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<BackgroundSave> backgroundSave_;
    std::unique_ptr<DevOverlay> overlay_;
    std::optional<Engine::FixedRun> headlessRun_;
    bool headless_ = false;
    bool record_ = false;
    bool firstFrame_ = true;
    long long frames_ = 0;
    FrameTimes frameTimes_;  // a windowed run's frame-to-frame times
    std::uint64_t frameRateVersion_ = 0;  // the last cap request the window took up
    std::chrono::steady_clock::time_point wallStart_;
    std::chrono::steady_clock::time_point last_;
};

std::optional<int> Run::start() {
    openSavedGame();
    if (o_.listGhosts) {
        for (const std::string& line : Ghost::list(*store_)) std::printf("%s\n", line.c_str());
        return 0;
    }
    // Each lap's line goes out as it is counted, with the run's other results.
    GhostRace::report = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    // The frame-rate cap and the render scale hold from the first frame, in every scene.
    DisplaySettings::apply(DisplaySettings::stored());

    const std::filesystem::path content = o_.contentDir.empty() ? std::filesystem::path(COUNTERSTEER_CONTENT_DIR)
                                                                : std::filesystem::path(o_.contentDir);
    if (std::optional<int> status = startSound()) return status;
    startServices();
    if (std::optional<int> status = loadFirstScene(content)) return status;

    if (!o_.screenshot.empty()) {
        int status = takeScreenshot(o_, *engine_, *store_);
        if (!Input::scriptError().empty()) status = 1;
        finishRecording(true);
        if (o_.dumpPrefs) dumpPrefs(*store_);
        return status;
    }
    prepareFrames();
    return std::nullopt;
}

void Run::openSavedGame() {
    const std::filesystem::path dataDir = o_.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o_.dataDir);
    store_ = PreferenceStore::open(dataDir / "prefs.db");
    // Opening may have written files (a new store, a backup, a damaged file moved aside); every
    // later save says so itself.
    store_->onCommitted = [] { webpage::persistSaves(); };
    webpage::persistSaves();
    Prefs::install(store_.get());
    applyPrefs(o_, *store_);
}

std::optional<int> Run::startSound() {
    // Without a display the run is headless. That is known before anything starts, so the player
    // reads it first and no sound card is opened that nobody hears.
    headless_ = o_.headless;
    if (!headless_ && o_.screenshot.empty() && !displayAvailable()) {
        Log::warning("App", "no display found: running headless");
        headless_ = true;
    }
    // Sound: the silent device for headless runs, screenshots and recordings, the system's device
    // otherwise.
    record_ = !o_.audioOut.empty();
    const bool silent = headless_ || !o_.screenshot.empty() || record_;
    AudioOptions audioOptions;
    audioOptions.output = silent ? AudioOutput::Silent : AudioOutput::Auto;
    // Nobody hears a headless run: the silent device only keeps the clips' clocks. A recording is
    // listened to.
    if (headless_ && !record_) audioOptions.silentSampleRate = AudioOptions::kUnheardSampleRate;
    if (record_) audioOptions.silentSampleRate = kRecordingRate;
    Audio::start(audioOptions);
    audioStarted_ = true;
    if (record_) {
        std::string recordError;
        if (!Audio::startRecording(o_.audioOut, recordError)) {
            Log::error("App", "--audio-out: " + recordError);
            return 2;
        }
        Log::info("App", "recording the sound to " + o_.audioOut + " at " + std::to_string(Audio::sampleRate()) + " Hz");
    }
    return std::nullopt;
}

void Run::startServices() {
    // The built-in ad network, shown over every scene, and a second instance of it with settings of
    // its own for the second network.
    adNetwork_ = std::make_unique<ads::OfflineAdNetwork>(offlineAdSettings(o_.adsFail, o_));
    secondAdNetwork_ = std::make_unique<ads::OfflineAdNetwork>(offlineAdSettings(o_.secondAdsFail, o_));
    ads::AdServices::install(adNetwork_.get());
    ads::AdServices::installSecondary(secondAdNetwork_.get());

    // Telemetry: one file for the whole run, one recorder in every scene. A file that cannot be
    // written has been reported; the game runs on without it.
    if (!o_.telemetry.empty()) {
        telemetry_ = TelemetryFile::open(o_.telemetry);
        if (!telemetry_->isOpen()) telemetry_.reset();
    }
}

std::optional<int> Run::loadFirstScene(const std::filesystem::path& content) {
    engine_ = std::make_unique<Engine>(content);
    Engine& engine = *engine_;
    // Known before the first scene loads, so it builds nothing that only a picture would show. A
    // screenshot is drawn, headless or not.
    engine.headless = headless_ && o_.screenshot.empty();
    resolveScriptedClicks(engine);
    ads::OfflineAdNetwork& adNetwork = *adNetwork_;
    ads::OfflineAdNetwork& secondAdNetwork = *secondAdNetwork_;
    engine.scenes().onSceneBuilt = [&adNetwork, &secondAdNetwork, dev = o_.dev, telemetry = telemetry_,
                                    odometer = odometer_, record = record_](Scene& scene) {
        AdOverlay::attach(scene, adNetwork);
        AdOverlay::attach(scene, secondAdNetwork);
        if (record) Audio::keepClockIn(scene);  // the recording runs on through scenes without sound
        if (dev) scene.createObject("DevShortcuts").addComponent<DevShortcuts>();
        if (telemetry) scene.createObject("TelemetryRecorder").addComponent<TelemetryRecorder>().file = telemetry;
        scene.createObject("PlayerOdometer").addComponent<PlayerOdometer>().odometer = odometer;
    };
    // Each frame: input first, then the interface sees the touches, then the ad network answers.
    engine.pollInput = [&engine, &adNetwork, &secondAdNetwork] {
        Input::beginFrame(Time::unscaledDeltaTime());
        if (Scene* scene = engine.activeScene()) feedUiFromInput(*scene);
        adNetwork.pump(Time::unscaledDeltaTime());
        secondAdNetwork.pump(Time::unscaledDeltaTime());
    };
    if (!o_.inputScript.empty()) {
        std::string scriptError;
        std::optional<ScriptedInput> script = ScriptedInput::load(o_.inputScript, scriptError);
        if (!script) {
            Log::error("App", scriptError);
            return 2;
        }
        Input::play(std::make_shared<ScriptedInput>(std::move(*script)));
    }
    if (!engine.scenes().loadBuildList() || engine.scenes().buildList().empty()) {
        Log::error("App", "no scenes to run in " + content.string());
        return 1;
    }
    const std::string first = o_.scene.empty() ? engine.scenes().buildList().front() : o_.scene;
    if (engine.scenes().buildIndexOf(first) < 0) {
        Log::error("App", "there is no scene \"" + first + "\"; the scenes are " + sceneNamesText(engine.scenes().buildList()));
        return 1;
    }
    if (!engine.scenes().loadSceneNow(first)) {
        Log::error("App", "the first scene \"" + first + "\" did not load");
        return 1;
    }
    return std::nullopt;
}

void Run::prepareFrames() {
    Engine& engine = *engine_;
    if (!headless_) {
        std::string windowError;
        graphics_ = openGraphics(o_, false, windowError);
        if (!graphics_) {
            Log::warning("App", "no window (" + windowError + "): running headless");
            headless_ = true;
        }
    }

    wallStart_ = std::chrono::steady_clock::now();
    if (headless_) {
        // Headless: fixed 1/60 s frames as fast as the machine goes; 10 s of game time by default.
        engine.headless = true;
        engine.render = [](Scene& scene) { noteFrameDrawn(scene); };  // nothing is drawn, only timed
        headlessRun_.emplace(engine, static_cast<float>(o_.seconds.value_or(10.0)));
        return;
    }
    Window& window = *graphics_->window;
    Renderer& renderer = *graphics_->renderer;
    // The window stops the loop while the app is in the background.
    backgroundSave_ = std::make_unique<BackgroundSave>(window.lifecycle(), *store_);
    engine.render = [&window, &renderer, drawn = false](Scene& scene) mutable {
        renderer.render(scene, window.drawableWidth(), window.drawableHeight());
        noteFrameDrawn(scene);
        if (!drawn) webpage::firstFrameDrawn();
        drawn = true;
    };
    // The developer overlay takes the clicks and keys meant for its own windows.
    overlay_ = o_.dev ? DevOverlay::create(window) : nullptr;
    if (o_.dev && !overlay_) Log::info("App", "this build has no developer overlay (Dear ImGui was not found)");
    if (overlay_)
        window.setEventListener([overlay = overlay_.get()](const void* e) {
            if (!overlay->handleEvent(e)) input::feedSdlEvent(e);
        });
    last_ = std::chrono::steady_clock::now();
}

bool Run::frame() {
    if (platform::quitRequested()) return false;
    if (headless_) return headlessRun_->step();
    return windowFrame();
}

bool Run::windowFrame() {
    Window& window = *graphics_->window;
    if (!window.pumpEvents()) return false;
    // In the browser a hidden page may still be called now and then: it draws nothing and counts
    // no game time until it is back.
    if (window.lifecycle().inBackground()) return true;
    // A cap chosen in the settings holds from this frame on.
    if (frameRateVersion_ != FrameRateRequest::version()) {
        frameRateVersion_ = FrameRateRequest::version();
        window.setFrameRateCap(FrameRateRequest::get());
    }
    if (!window.frameDue()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (backgroundSave_->takeResumed()) {
        last_ = now;  // the time spent in the background is no game time
        firstFrame_ = true;
    }
    const float elapsed = std::chrono::duration<float>(now - last_).count();
    if (!firstFrame_) frameTimes_.add(elapsed * 1000.0);
    firstFrame_ = false;
    const float dt = std::min(0.1f, elapsed);
    last_ = now;
    const Vec2 size = window.drawableSize();
    setOverlaySize(*engine_, size.x, size.y);
    engine_->frame(dt);
    if (overlay_) overlay_->draw(*engine_, frameTimes_);
    window.swapBuffers();
    ++frames_;
    if (o_.seconds && Time::time() >= *o_.seconds) return false;
    window.waitForNextFrame();
    return true;
}

int Run::finish() {
    if (headlessRun_) frames_ = headlessRun_->frames();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    engine_->render = nullptr;
    if (overlay_) graphics_->window->setEventListener([](const void* e) { input::feedSdlEvent(e); });

    store_->save();
    finishRecording(headless_);
    if (!headless_ && frameTimes_.count() > 0) {
        std::printf("figure: frame_ms_p50 %s ms\n", format::fixed(frameTimes_.percentile(50), 2).c_str());
        std::printf("figure: frame_ms_p95 %s ms\n", format::fixed(frameTimes_.percentile(95), 2).c_str());
        std::printf("figure: frame_ms_p99 %s ms\n", format::fixed(frameTimes_.percentile(99), 2).c_str());
        // What the frames were paced and drawn at when the run ended, and what lowered them.
        std::printf("figure: frame_cap_hz %d Hz\n", graphics_->window->frameRateHz());
        std::printf("figure: render_scale_percent %d %%\n", DisplaySettings::current().renderScale);
        std::printf("figure: auto_quality_steps %zu count\n", AutoQuality::stepsTaken().size());
        for (const std::string& step : AutoQuality::stepsTaken()) std::printf("auto quality step: %s\n", step.c_str());
    }
    if (headless_) {
        std::printf("figure: frames %lld count\n", frames_);
        std::printf("figure: game_seconds %s s\n", format::fixed(Time::time(), 2).c_str());
        std::printf("figure: headless_realtime_factor %s x\n", format::fixed(wall > 0 ? Time::time() / wall : 0.0, 1).c_str());
    }
    // A run that ends by --seconds says how far the player drove (a window closed early does not).
    if (odometer_->sawCar && (headless_ || (o_.seconds && Time::time() >= *o_.seconds)))
        std::printf("figure: player_distance_m %s m\n", format::fixed(odometer_->metres, 1).c_str());
    if (GhostRace::runMaxAbsDelta >= 0)
        std::printf("figure: ghost_delta_max_abs_s %s s\n", format::fixed(GhostRace::runMaxAbsDelta, 2).c_str());
    if (o_.dumpPrefs) dumpPrefs(*store_);
    engine_->scenes().activate(nullptr);
    if (telemetry_) {
        telemetry_->close();
        if (headless_) std::printf("figure: telemetry_rows %lld count\n", telemetry_->rows());
    }
    close();
    // A script that stopped at a click on nothing did not do what it was written for.
    return Input::scriptError().empty() ? 0 : 1;
}

// Closes what start opened, on every way out, in the order the pieces depend on each other: the
// scenes before the window, the window before sound and ads, the store last. OpenAL reports a
// device still open when the process ends.
void Run::close() {
    if (engine_) {
        engine_->render = nullptr;
        engine_->scenes().activate(nullptr);
    }
    if (telemetry_) telemetry_->close();
    overlay_.reset();
    backgroundSave_.reset();
    graphics_.reset();
    headlessRun_.reset();
    engine_.reset();
    Input::setClickResolver(nullptr);
    ads::AdServices::install(nullptr);
    ads::AdServices::installSecondary(nullptr);
    adNetwork_.reset();
    secondAdNetwork_.reset();
    if (audioStarted_) Audio::stop();
    audioStarted_ = false;
    Prefs::install(nullptr);
    if (store_) {
        store_.reset();
        // Closing folds SQLite's journal into the file and removes it: the page writes that too.
        webpage::persistSaves();
    }
}
// What runGame returns in the browser while the page's frames carry the run on.
constexpr int kStillRunning = -1;

// The whole run: its exit status, or kStillRunning once the browser's frames have taken it over.
int runGame(int argc, char** argv) {
    std::string error;
    std::optional<Options> parsed = parseOptions(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "countersteer: %s\n", error.c_str());
        return 2;
    }
    const Options& options = *parsed;
    if (options.help) {
        std::fputs(usageText(), stdout);
        std::vector<std::string_view> keys;
        for (int k = 1; k < kKeyCount; ++k) keys.push_back(keyName(static_cast<Key>(k)));
        std::fputs(keyNamesText(keys).c_str(), stdout);
        std::vector<std::string_view> pads;
        for (int c = 1; c < kPadControlCount; ++c) pads.push_back(padControlName(static_cast<PadControl>(c)));
        std::fputs(keyNamesText(pads, "Pad button names (pad down, Pad... settings):").c_str(), stdout);
        // The scenes of the content this run would read, so a --content-dir gets its own list.
        Engine engine(options.contentDir.empty() ? std::filesystem::path(COUNTERSTEER_CONTENT_DIR)
                                                 : std::filesystem::path(options.contentDir));
        if (engine.scenes().loadBuildList())
            std::printf("Scenes (--scene): %s\n", sceneNamesText(engine.scenes().buildList()).c_str());
        return 0;
    }

    if (options.seed) Random::fixSeed(*options.seed);
    registerComponentTypes();
    registerDevShortcuts();

    if (options.raceLevel) {
        // Its own store in memory: a race of computer drivers touches no saved game.
        AudioOptions silentAudio;
        silentAudio.output = AudioOutput::Silent;
        silentAudio.silentSampleRate = AudioOptions::kUnheardSampleRate;  // nobody hears it
        Audio::start(silentAudio);
        race::RaceOptions ro;
        ro.content = options.contentDir.empty() ? std::filesystem::path(COUNTERSTEER_CONTENT_DIR)
                                                : std::filesystem::path(options.contentDir);
        ro.level = *options.raceLevel;
        ro.laps = options.raceLaps;
        if (options.seed) ro.seed = *options.seed;
        std::string raceError;
        const double sinceStartMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
        const std::optional<race::RaceResult> result = race::runRace(ro, raceError);
        Audio::stop();
        if (!result) {
            std::fprintf(stderr, "countersteer: %s\n", raceError.c_str());
            return 2;
        }
        for (const race::CarResult& car : result->cars) std::printf("%s\n", race::resultLine(car).c_str());
        std::printf("figure: race_realtime_factor %s x\n", format::fixed(result->realtimeFactor(), 1).c_str());
        // From the top of main to the race's first timed step: options, sound, the scene and the start.
        std::printf("figure: start_to_race_start_ms %s ms\n", format::fixed(sinceStartMs + result->setupSeconds * 1000.0, 1).c_str());
        return result->allFinished() ? 0 : 1;
    }


    // The run owns everything from here on. In the browser main returns as soon as the loop is
    // set up and the page's frames carry the run on, so it lives on the heap until it ends.
    auto* run = new Run(options);
    if (const std::optional<int> status = run->start()) {
        delete run;
        return *status;
    }
    // Natively the loop runs inside runMainLoop and the status comes back through `ended`; in the
    // browser the loop has only begun when runMainLoop returns, and the page hears the status.
    auto ended = std::make_shared<int>(kStillRunning);
    runMainLoop([run] { return run->frame(); },
                [run, ended] {
                    *ended = run->finish();
                    delete run;
                    std::printf("run ended\n");
                    std::fflush(stdout);
                    // Natively main returns the status and says it; in the browser main is long gone.
                    if (framesComeFromBrowser()) webpage::runEnded(*ended);
                },
                run->pacing());
    return *ended;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runGame(argc, argv);
    if (status == kStillRunning) return 0;  // the loop's end tells the page
    webpage::runEnded(status);
    return status;
}

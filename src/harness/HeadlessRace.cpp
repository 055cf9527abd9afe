#include "harness/HeadlessRace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>

#include "ComponentTypes.h"
#include "ai/AICar.h"
#include "core/foundation/Format.h"
#include "core/foundation/Random.h"
#include "core/input/Input.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "level/Game.h"
#include "level/Level.h"
#include "vehicle/DriftController.h"

namespace cs::race {

namespace {

/// Puts the previously installed store back when the race ends.
constexpr int kStepsPerFrame = 8;

struct StoreScope {
    PreferenceStore* previous = &Prefs::store();
    std::unique_ptr<PreferenceStore> store = PreferenceStore::openInMemory();
    StoreScope() { Prefs::install(store.get()); }
    ~StoreScope() { Prefs::install(previous); }
};

/// Times a car's laps in the physics step after each one is counted, and keeps the race running
/// after the player's finish until every car is home.
class LapWatch : public Component {
public:
    void OnPhysicsStep() override {
        if (!car) return;
        const double now = Time::timeAsDouble();
        while (result.laps < car->lapsCompleted) {
            result.lapTimes.push_back(static_cast<float>(now - lastCrossing));
            lastCrossing = now;
            ++result.laps;
        }
        if (car->trackCompleted && !result.finished) {
            result.finished = true;
            result.total = static_cast<float>(now - start);
        }
        // In the game the player's finish ends the level; here the others race on to their own.
        GameManager* flow = GameManager::ins;
        if (flow && !*allHome && (flow->gameState == GameState::LevelCompletedAnimation || flow->gameState == GameState::LevelCompleted))
            flow->gameState = GameState::Running;
    }

    DriftController* car = nullptr;
    AICar* driver = nullptr;
    const bool* allHome = nullptr;
    CarResult result;
    double start = 0, lastCrossing = 0;
};

}  // namespace

bool RaceResult::allFinished() const {
    return !cars.empty() && std::all_of(cars.begin(), cars.end(), [](const CarResult& c) { return c.finished; });
}

std::optional<RaceResult> runRace(const RaceOptions& o, std::string& error) {
    const auto called = std::chrono::steady_clock::now();
    if (o.laps < 1 || o.laps > 99) {
        error = "the number of laps must be 1 to 99, got " + std::to_string(o.laps);
        return std::nullopt;
    }
    if (!ComponentRegistry::instance().find("Game")) registerComponentTypes();
    StoreScope storeScope;
    Prefs::setInt(prefkeys::kCurrentLevel, o.level);
    Prefs::setInt(prefkeys::kSound, 0);
    Prefs::setInt(prefkeys::kVibration, 0);  // a store in memory: nothing to save
    Input::reset();
    Random::fixSeed(o.seed);

    Engine engine(o.content);
    Time::setTimeScale(1.0f);
    engine.pollInput = [] { Input::beginFrame(Time::kPhysicsStep); };
    engine.headless = !o.presented;  // nobody sees these frames: the scene builds nothing only to be drawn
    if (!engine.scenes().loadBuildList() || !engine.scenes().loadSceneNow("Game")) {
        error = "the gameplay scene \"Game\" did not load from " + o.content.string();
        return std::nullopt;
    }
    struct SceneScope {
        Engine& engine;
        ~SceneScope() { engine.scenes().activate(nullptr); }  // the scene goes before the store it reads
    } sceneScope{engine};

    Game* game = Game::ins;
    const int count = game ? static_cast<int>(game->levelTemplates.size()) : 0;
    if (!game || o.level < 1 || o.level > count) {
        error = "level " + std::to_string(o.level) + " does not exist (levels 1 to " + std::to_string(count) + ")";
        return std::nullopt;
    }
    Level* level = game->getLevel();
    if (!level || game->isFreeRide() || game->isParkingMission()) {
        // A parking level is marked a free ride too (it has no opponent): its missions say what it is.
        const std::string kind = !level                    ? "it built nothing"
                                 : game->isParkingMission() ? "it is the parking missions' level"
                                                            : "it is a free ride, with no opponent";
        error = "level " + std::to_string(o.level) + " is not a race (" + kind +
                (level && !level->levelName.empty() ? ", \"" + level->levelName + "\"" : std::string()) + ")";
        return std::nullopt;
    }
    DriftController* player = game->getPlayerCar();
    DriftController* opponent = game->getAICar();
    if (!player || !opponent) {
        error = "level " + std::to_string(o.level) + " did not place two cars";
        return std::nullopt;
    }
    // The cars read the lap count on start, from the template's Level.
    level->lapCount = o.laps;
    // The player's car gets a driver of its own: it is driven like the opponent, and its laps are
    // still counted by the car's own finish line (the player's rule, best laps and placement).
    player->aiCar = &player->object().addComponent<AICar>();

    engine.frame(Time::kPhysicsStep);  // every start step
    GameManager* flow = GameManager::ins;
    if (!flow) {
        error = "the gameplay scene has no GameManager";
        return std::nullopt;
    }
    flow->OnGameStarted();

    bool allHome = false;
    const double start = Time::timeAsDouble();
    std::vector<LapWatch*> cars;
    for (DriftController* car : {player, opponent}) {
        LapWatch& w = car->object().addComponent<LapWatch>();
        w.car = car;
        w.driver = car->aiCar.get();
        w.allHome = &allHome;
        w.result.name = car->object().name();
        w.result.player = car == player;
        w.start = w.lastCrossing = start;
        cars.push_back(&w);
    }
    // Frames of several physics steps: nothing draws or reads the interface between them, and the
    // laps are timed in the physics steps themselves.
    engine.maxPhysicsStepsPerFrame = 2 * kStepsPerFrame;
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    double now = start;
    for (;;) {
        // The last frame stops exactly at the time limit.
        const long long left = std::llround((o.maxSeconds - (now - start)) / Time::kPhysicsStep);
        if (allHome || left <= 0) break;
        engine.frame(static_cast<float>(std::min<long long>(left, kStepsPerFrame)) * Time::kPhysicsStep);
        now = Time::timeAsDouble();
        allHome = std::all_of(cars.begin(), cars.end(), [](const LapWatch* w) { return w->result.finished; });
    }
    RaceResult result;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    result.setupSeconds = std::chrono::duration<double>(wallStart - called).count();
    result.simulatedSeconds = now - start;
    for (LapWatch* w : cars) {
        CarResult& r = w->result;
        if (!r.finished) r.total = static_cast<float>(now - start);
        if (!r.lapTimes.empty()) r.best = *std::min_element(r.lapTimes.begin(), r.lapTimes.end());
        r.respawns = w->driver ? w->driver->getRespawnCount() : 0;
        result.cars.push_back(std::move(r));
    }
    return result;
}

std::string resultLine(const CarResult& c) {
    return "race: car=" + c.name + " finished=" + (c.finished ? "yes" : "no") + " laps=" + std::to_string(c.laps) +
           " best=" + format::fixed(c.best, 2) + " total=" + format::fixed(c.total, 2) +
           " respawns=" + std::to_string(c.respawns);
}

double peakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
    return 0;
}

}  // namespace cs::race

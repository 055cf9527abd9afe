/*
 * Plays one race level to its end in fixed physics steps and reports each car's laps, lap times,
 * total and respawns. runRace swaps in an in-memory preference store, loads the "Game" scene,
 * gives the player's car an AI driver and then steps the engine until both cars finish or the
 * simulated time limit is reached. Laps are counted by the cars themselves as FinishLineWatch
 * passes finish triggers to their drivers; the loop only watches the counters change. Setup
 * failures return nullopt with the reason in `error`, while a race that times out still returns a
 * result.
 */
#include "level/HeadlessRace.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

#include "ai/AICar.h"
#include "core/foundation/Format.h"
#include "core/foundation/Random.h"
#include "core/input/Input.h"
#include "core/physics/Collider.h"
#include "core/prefs/PreferenceStore.h"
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
struct StoreScope {
    // Members initialise in declaration order and before the constructor body, so the old store is
    // remembered before the new one is installed. The destructor body runs before `store` is
    // freed, so the installed store is never a dead one.
    PreferenceStore* previous = &Prefs::store();
    std::unique_ptr<PreferenceStore> store = PreferenceStore::openInMemory();
    StoreScope() { Prefs::install(store.get()); }
    ~StoreScope() { Prefs::install(previous); }
};

// Counts each car's laps at the finish line through its driver's own lap rule.
class FinishLineWatch : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        // The match is on part of the name, so an object called "TrackFinish (1)" counts too. A
        // car without an AICar ignores the trigger.
        if (other.object().name().find("TrackFinish") == std::string::npos) return;
        if (AICar* driver = getComponent<AICar>()) driver->OnTrackFinish();
    }
};

struct Watch {
    DriftController* car = nullptr;
    AICar* driver = nullptr;
    CarResult result;
    double lastCrossing = 0;
};

}  // namespace

bool RaceResult::allFinished() const {
    // all_of is true for an empty list, so a result without cars has to be ruled out first.
    return !cars.empty() && std::all_of(cars.begin(), cars.end(), [](const CarResult& c) { return c.finished; });
}

std::optional<RaceResult> runRace(const RaceOptions& o, std::string& error) {
    if (o.laps < 1 || o.laps > 99) {
        error = "the number of laps must be 1 to 99, got " + std::to_string(o.laps);
        return std::nullopt;
    }
    // Declared before the engine and the scene scope, because locals are destroyed in reverse:
    // first the scene, then the engine, and last the store is put back.
    StoreScope storeScope;
    // The level and the muted settings must be stored before the scene loads.
    Prefs::setInt(prefkeys::kCurrentLevel, o.level);
    Prefs::setInt(prefkeys::kSound, 0);
    Prefs::setInt(prefkeys::kVibration, 0);
    Prefs::save();
    Input::reset();
    Random::fixSeed(o.seed);

    Engine engine(o.content);
    Time::setTimeScale(1.0f);
    engine.pollInput = [] { Input::beginFrame(Time::kPhysicsStep); };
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
        error = "level " + std::to_string(o.level) + " is not a race" + (game->isFreeRide() ? " (it is a free ride)" : "");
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
    // still counted by the player's finish-line rule.
    player->aiCar = &player->object().addComponent<AICar>();
    player->object().addComponent<FinishLineWatch>();
    opponent->object().addComponent<FinishLineWatch>();

    engine.frame(Time::kPhysicsStep);  // every start step
    GameManager* flow = GameManager::ins;
    if (!flow) {
        error = "the gameplay scene has no GameManager";
        return std::nullopt;
    }
    flow->OnGameStarted();

    std::vector<Watch> cars(2);
    cars[0].car = player;
    cars[1].car = opponent;
    for (Watch& w : cars) {
        w.driver = w.car->aiCar.get();
        w.result.name = w.car->object().name();
        w.result.player = w.car == player;
    }
    const double start = Time::timeAsDouble();
    // The first lap is timed from the start of the race, so it includes the run from the grid to
    // the line.
    for (Watch& w : cars) w.lastCrossing = start;
    const auto wallStart = std::chrono::steady_clock::now();
    double now = start;
    for (;;) {
        engine.frame(Time::kPhysicsStep);
        now = Time::timeAsDouble();
        bool allHome = true;
        for (Watch& w : cars) {
            // Lap times are differences between frame times, so they are exact to one physics
            // step. Should a car count two laps in one frame, the second is recorded as 0 s.
            while (w.result.laps < w.car->lapsCompleted) {
                w.result.lapTimes.push_back(static_cast<float>(now - w.lastCrossing));
                w.lastCrossing = now;
                ++w.result.laps;
            }
            // The total is taken once, on the first frame the car is seen to be home, and stays
            // fixed while the other car drives on.
            if (w.car->trackCompleted && !w.result.finished) {
                w.result.finished = true;
                w.result.total = static_cast<float>(now - start);
            }
            allHome = allHome && w.result.finished;
        }
        // The limit is in simulated seconds, not wall time, and is tested after the counters are
        // read, so a lap finished on the last frame still counts.
        if (allHome || now - start >= o.maxSeconds) break;
        // The player's finish ends the level in the game; here the opponent races on to its own.
        if (flow->gameState == GameState::LevelCompletedAnimation || flow->gameState == GameState::LevelCompleted)
            flow->gameState = GameState::Running;
    }
    RaceResult result;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.simulatedSeconds = now - start;
    for (Watch& w : cars) {
        CarResult& r = w.result;
        // A car that ran out of time gets the whole simulated time as its total; `best` keeps its
        // default when no lap was counted.
        if (!r.finished) r.total = static_cast<float>(now - start);
        if (!r.lapTimes.empty()) r.best = *std::min_element(r.lapTimes.begin(), r.lapTimes.end());
        r.respawns = w.driver ? w.driver->getRespawnCount() : 0;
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
    // The kernel's line reads like "VmHWM:  204800 kB": substr(6) drops the label, stod skips the
    // blanks and stops at the unit, giving 200 MB. Without such a file or line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
    return 0;
}

}  // namespace cs::race

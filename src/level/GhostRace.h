#pragma once
// The ghost of the player's best lap on this track with this car. It records the player's every
// lap as poses; a lap faster than the stored ghost of that car replaces it, in the same commit as
// the best lap time. While a lap runs it replays the stored ghost as a see-through copy of the car
// (nothing collides with it, no camera or sound follows it), and the dashboard shows the time to it
// at the same place on the course. "GhostsOn" = 0 switches the replay and the delta off.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "level/Ghost.h"
#include "level/RaceGap.h"

namespace cs {

class DriftController;
class SceneObject;
class Text;

class GhostRace : public Component {
public:
    static inline GhostRace* ins = nullptr;
    static void describe(Fields<GhostRace>& f);

    /// Where the lap lines go ("lap: n=1 time=..."); the log when unset.
    static inline std::function<void(const std::string&)> report;
    /// The largest delta the dashboard showed in this process, s; negative when no ghost was raced.
    static inline float runMaxAbsDelta = -1;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDestroy() override;

    /// The player's car counted a lap (the car's `onPlayerLap`, raised inside the transaction that
    /// stores its best time): stores the lap as the car's ghost when it is strictly faster, says how
    /// it went, starts the next.
    void OnPlayerLap();

    [[nodiscard]] bool racingGhost() const { return raced_.has_value(); }
    [[nodiscard]] const Ghost* ghost() const { return raced_ ? &*raced_ : nullptr; }
    /// The ghost's lap as the lap tools read it; empty without a ghost.
    [[nodiscard]] LapTrace ghostTrace() const;
    /// s into the player's current lap, as the ghost counts it.
    [[nodiscard]] float lapClock() const;
    /// "+0.42", "-1.05": hundredths, the sign saying behind or ahead.
    [[nodiscard]] static std::string deltaText(float delta);

    // Authored.
    Ref<SceneObject> panel;   // shown while a ghost is raced
    Ref<Text> deltaLabel;     // "+0.42"
    float refreshInterval = 0.1f;  // s of game time between label updates
    Color ghostColour{0.62f, 0.86f, 1.0f, 0.33f};

private:
    bool begin(DriftController& car);
    GhostPose poseOf(DriftController& car);
    void buildModel(DriftController& car);
    void placeModel();
    void refreshLabel();
    void recolourLabel();
    void OnSettingsChanged();

    bool begun_ = false, ended_ = false;
    std::string levelName_, carName_;
    int level_ = 0;
    RouteLoop loop_;
    std::optional<Ghost> raced_;
    GhostDelta tracker_;
    bool switchedOn_ = true;  // "GhostsOn"
    float storedLap_ = -1;   // s of the car's stored ghost; negative when it has none (or a damaged one)
    Ghost recording_;
    long stepInLap_ = 0;     // physics steps since the lap started
    std::array<float, 4> spin_{};         // deg, unwrapped
    std::array<Vec3, 4> wheelBase_{};     // each wheel's mount in the body, m
    float delta_ = 0, shownDelta_ = 0;
    float nextRefresh_ = 0;
    SceneObject* model_ = nullptr;
    std::array<SceneObject*, 4> modelWheels_{};
    bool modelBuilt_ = false;
};

}  // namespace cs

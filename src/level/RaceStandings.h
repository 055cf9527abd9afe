#pragma once
// The player's place in a race and the time to the other car, live on the dashboard's position
// panel (at least four times a second) and frozen when the player finishes, for the level end
// card. The places follow the cars' progress along the route; the finish's own place is the one
// the payout uses (the opponent short of its last lap or not).

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "flow/LevelHooks.h"
#include "level/RaceGap.h"

namespace cs {

class SceneObject;
class Text;

class RaceStandings : public Component, public RaceOutcome {
public:
    static inline RaceStandings* ins = nullptr;
    static void describe(Fields<RaceStandings>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDestroy() override;

    /// The player has finished (or the level was completed for them): keeps the place and the gap.
    void OnPlayerFinished() override;
    /// A race: an opponent to stand against and a route to measure along.
    [[nodiscard]] bool racing() const;
    [[nodiscard]] Standing live() const { return live_; }
    [[nodiscard]] bool finished() const override { return finished_; }
    [[nodiscard]] int finalPlace() const override { return finalPlace_; }
    /// s between the cars at the finish: the winner's margin when first, the time after the winner
    /// when second; negative when it cannot be told (no route).
    [[nodiscard]] float finalGap() const { return finalGap_; }

    /// "1ST", "2ND".
    [[nodiscard]] static std::string placeText(int place);
    /// "+2.4 s", "-1.8 s": a tenth of a second, the sign saying ahead or behind.
    [[nodiscard]] static std::string gapText(float gap);
    /// The level end card's line: "1ST PLACE - WON BY 2.4 s", "2ND PLACE - 12.4 s BEHIND THE WINNER".
    [[nodiscard]] static std::string resultText(int place, float gap);
    [[nodiscard]] std::string finalResultText() const override { return resultText(finalPlace_, finalGap_); }

    // Authored.
    Ref<SceneObject> panel;    // shown while a race runs
    Ref<Text> placeLabel;      // "1ST"
    Ref<Text> gapLabel;        // "+2.4 s"
    float refreshInterval = 0.25f;  // s of game time between label updates

private:
    void buildRoute();
    void refreshLabels();

    RouteLoop loop_;
    CourseProgress player_, opponent_;
    Standing live_;
    bool finished_ = false;
    int finalPlace_ = 1;
    float finalGap_ = -1;
    float opponentFinish_ = -1;  // race clock when the opponent finished its last lap
    float nextRefresh_ = 0;
    bool routeBuilt_ = false;
};

}  // namespace cs

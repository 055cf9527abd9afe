#include "level/RaceStandings.h"

#include <cmath>
#include <vector>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/foundation/Format.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"
#include "flow/GameManager.h"
#include "level/Game.h"
#include "level/Timer.h"
#include "settings/Palette.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// Readable on a bright sky and a dark road alike: the gold of the feedback messages for the lead;
// the gap is coloured by the palette's ahead and behind.
const Color kLeadColour{1.0f, 0.784f, 0.239f, 1};
const Color kTrailColour{1, 1, 1, 1};

float raceClock() { return Timer::ins ? Timer::ins->getElapsedTime() : Time::time(); }

}  // namespace

void RaceStandings::describe(Fields<RaceStandings>& f) {
    f.add("panel", &RaceStandings::panel);
    f.add("placeLabel", &RaceStandings::placeLabel);
    f.add("gapLabel", &RaceStandings::gapLabel);
    f.add("refreshInterval", &RaceStandings::refreshInterval);
}

void RaceStandings::OnCreate() {
    ins = this;
    RaceOutcome::current = this;
}

void RaceStandings::OnDestroy() {
    if (ins == this) ins = nullptr;
    if (RaceOutcome::current == this) RaceOutcome::current = nullptr;
}

void RaceStandings::OnStart() {
    if (panel) panel->setActive(false);
}

void RaceStandings::buildRoute() {
    routeBuilt_ = true;
    std::vector<Vec3> points;
    // The route's markers, not the drivers' line: both cars are measured along the same course.
    for (AINode* n = AIPath::firstNode(scene()); n && points.size() < 10000; n = n->nextNode.get())
        points.push_back(n->transform().position());
    loop_ = RouteLoop(std::move(points));
}

bool RaceStandings::racing() const {
    const Game* game = Game::ins;
    return game && !game->isFreeRide() && !game->isParkingMission() && game->getPlayerCar() && game->getAICar();
}

void RaceStandings::OnPhysicsStep() {
    GameManager* gm = GameManager::ins;
    if (finished_ || !gm || gm->gameState != GameState::Running || !racing()) return;
    if (!routeBuilt_) buildRoute();
    if (!loop_.valid()) return;
    const float now = raceClock();
    // The opponent's own lap time runs on after its finish, so its finish is noted here.
    if (opponentFinish_ < 0 && Game::ins->getAICar()->trackCompleted) opponentFinish_ = now;
    player_.sample(loop_, Game::ins->getPlayerCar()->transform().position(), now);
    opponent_.sample(loop_, Game::ins->getAICar()->transform().position(), now);
    live_ = standingOf(player_, opponent_, now);
}

void RaceStandings::OnFrame() {
    GameManager* gm = GameManager::ins;
    const bool show = !finished_ && gm && gm->gameState == GameState::Running && racing() && loop_.valid() &&
                      player_.started();
    if (panel && panel->activeSelf() != show) panel->setActive(show);
    if (!show) return;
    const float now = Time::time();
    if (now < nextRefresh_) return;
    nextRefresh_ = now + refreshInterval;
    refreshLabels();
}

void RaceStandings::refreshLabels() {
    const bool lead = live_.place == 1;
    if (placeLabel) {
        placeLabel->setText(placeText(live_.place));
        placeLabel->setColor(lead ? kLeadColour : kTrailColour);
    }
    if (gapLabel) {
        gapLabel->setText(gapText(live_.gap));
        // The sign of the gap says it too: the colour is never the only cue.
        gapLabel->setColor(cueColor(lead ? Cue::Ahead : Cue::Behind));
    }
}

void RaceStandings::OnPlayerFinished() {
    if (finished_ || !racing()) return;
    finished_ = true;
    const DriftController* player = Game::ins->getPlayerCar();
    const DriftController* opponent = Game::ins->getAICar();
    // The same rule as the payout: second only once the opponent has driven all its laps.
    finalPlace_ = opponent->lapsCompleted < player->totalLaps ? 1 : 2;
    if (finalPlace_ == 2) {
        if (opponentFinish_ >= 0) finalGap_ = std::max(0.0f, raceClock() - opponentFinish_);
    } else if (loop_.valid() && player_.started()) {
        // The margin at the line, when the course agrees the player is in front (a level completed
        // from elsewhere than the line has no margin to tell).
        const Standing s = standingOf(player_, opponent_, raceClock());
        if (s.place == 1) finalGap_ = s.gap;
    }
    if (panel) panel->setActive(false);
}

std::string RaceStandings::placeText(int place) { return place == 1 ? "1ST" : "2ND"; }

std::string RaceStandings::gapText(float gap) {
    // Rounded to the tenth first, so -0.04 s reads "+0.0 s" rather than "-0.0 s".
    const float tenths = std::round(gap * 10.0f) / 10.0f;
    return (tenths < 0 ? "-" : "+") + format::fixed(std::abs(tenths), 1) + " s";
}

std::string RaceStandings::resultText(int place, float gap) {
    std::string s = place == 1 ? "1ST PLACE" : "2ND PLACE";
    if (gap < 0) return s;
    const std::string secs = format::fixed(std::round(gap * 10.0f) / 10.0f, 1) + " s";
    return s + (place == 1 ? "  \u2022  WON BY " + secs : "  \u2022  " + secs + " BEHIND THE WINNER");
}

}  // namespace cs

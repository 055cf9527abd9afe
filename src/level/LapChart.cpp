#include "level/LapChart.h"

#include <algorithm>
#include <cmath>

#include "ai/AINode.h"
#include "ai/AIPath.h"
#include "core/foundation/Format.h"
#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "core/ui/Plot.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "flow/BackNavigation.h"
#include "flow/GameManager.h"
#include "flow/PrefKeys.h"
#include "level/Game.h"
#include "level/Timer.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// The last lap in the feedback messages' gold, the reference in a sky blue: both read on the
// chart's navy and apart from each other for red-green colour blindness.
const Color kLastColour{1.0f, 0.784f, 0.239f, 1};
const Color kReferenceColour{0.373f, 0.784f, 1.0f, 1};
const Color kGridColour{1, 1, 1, 0.13f};
const Color kLostShade{0.78f, 0.23f, 0.19f, 0.42f};
const Color kLostText{1.0f, 0.54f, 0.5f, 1};
const Color kGainedText{0.42f, 0.89f, 0.42f, 1};
const Color kEvenText{1, 1, 1, 1};
constexpr float kLastWidth = 7;       // canvas units
constexpr float kReferenceWidth = 5;  // canvas units
constexpr float kGridWidth = 2;       // canvas units
constexpr int kTicks = 4;             // intervals on each axis: labels "0".."4"

std::string signedSeconds(float s) {
    const float hundredths = std::round(s * 100.0f) / 100.0f;
    return (hundredths < 0 ? "-" : "+") + format::fixed(std::abs(hundredths), 2) + " s";
}

std::vector<Vec2> curveOf(const LapTrace& lap, float length, float top, float LapSample::*value, float scale) {
    std::vector<Vec2> points;
    points.reserve(lap.samples.size());
    for (const LapSample& s : lap.samples)
        points.push_back({mathf::clamp01(s.distance / length), mathf::clamp01(s.*value * scale / top)});
    return points;
}

float maxOf(const LapTrace& a, const LapTrace& b, float LapSample::*value) {
    float m = 0;
    for (const LapTrace* t : {&a, &b})
        for (const LapSample& s : t->samples) m = std::max(m, s.*value);
    return m;
}

}  // namespace

void LapChart::describe(Fields<LapChart>& f) {
    f.add("window", &LapChart::window);
    f.add("button", &LapChart::button);
}

void LapChart::OnCreate() { ins = this; }

void LapChart::OnDestroy() {
    BackNavigation::remove(this);
    if (ins == this) ins = nullptr;
}

void LapChart::OnStart() {
    if (window) window->setActive(false);
    if (button) button->setActive(false);
    // After the game manager's: the back key closes the chart before the level end window's turn.
    BackNavigation::add(this, [this] {
        if (!isOpen()) return false;
        close();
        return true;
    });
}

void LapChart::buildCourse() {
    courseBuilt_ = true;
    std::vector<Vec3> points;
    for (AINode* n = AIPath::firstNode(scene()); n && points.size() < 10000; n = n->nextNode.get())
        points.push_back(n->transform().position());
    loop_ = RouteLoop(std::move(points));
    // Laps are measured from the finish line, wherever along the markers the track put it.
    float lineAlong = 0;
    for (Collider* c : scene().findObjectsOfType<Collider>())
        if (c->object().name().find(DriftController::kTrackFinish) != std::string::npos) {
            lineAlong = loop_.locate(c->transform().position()).along;
            break;
        }
    recorder_ = LapRecorder(lineAlong);
}

void LapChart::OnPhysicsStep() {
    const Game* game = Game::ins;
    const GameManager* gm = GameManager::ins;
    DriftController* car = game ? game->getPlayerCar() : nullptr;
    if (!car || !gm || game->isParkingMission() || game->isFreeRide()) return;
    if (!courseBuilt_) buildCourse();
    // The finish trigger counted a lap during the last world step (the last lap ends the race, so
    // this is looked at whatever the state), before this step counts towards the next lap.
    while (lapsSeen_ < car->lapsCompleted) {
        ++lapsSeen_;
        recorder_.completeLap();
    }
    // The steps the car's own lap time counts.
    if (gm->gameState == GameState::Running && car->m_Rigidbody) {
        const Vec3 velocity = car->m_Rigidbody->velocity();
        recorder_.sample(loop_, car->transform().position(), velocity.magnitude(),
                         LapRecorder::driftAngleOf(car->transform().forward(), velocity), Time::deltaTime());
    }
}

void LapChart::OnFrame() {
    const GameManager* gm = GameManager::ins;
    const bool offer = gm && gm->gameState == GameState::LevelCompleted && recorder_.lapsCompleted() > 0;
    if (button && button->activeSelf() != offer) button->setActive(offer);
}

bool LapChart::isOpen() const { return window && window->activeSelf(); }

void LapChart::setReference(LapTrace reference, std::string name) {
    reference_ = std::move(reference);
    referenceName_ = std::move(name);
}

void LapChart::open() {
    if (!window || recorder_.lapsCompleted() == 0) return;
    const int last = recorder_.lapsCompleted();
    if (!reference_.empty()) {
        show(recorder_.lastLap(), reference_, "LAST LAP", referenceName_);
    } else {
        // The quickest other lap of the race; "BEST LAP" when it beat the last one.
        const int other = recorder_.bestLapNumber(true);
        const LapTrace& ref = recorder_.lap(other);
        const std::string name = other == 0 ? "" : other == recorder_.bestLapNumber() ? "BEST LAP" : "LAP " + std::to_string(other);
        show(recorder_.lap(last), ref, "LAST LAP", name);
    }
    window->setActive(true);
}

void LapChart::close() {
    if (window) window->setActive(false);
}

void LapChart::findParts() {
    if (!window) return;
    if (!speedPlot_)
        if (SceneObject* o = window->find("SpeedPlot")) speedPlot_ = o->getComponent<Plot>();
    if (!driftPlot_)
        if (SceneObject* o = window->find("DriftPlot")) driftPlot_ = o->getComponent<Plot>();
}

Text* LapChart::textAt(const std::string& path) const {
    SceneObject* o = window ? window->find(path) : nullptr;
    return o ? o->getComponent<Text>() : nullptr;
}

void LapChart::placeDistanceTicks(float length) {
    SceneObject* axis = window ? window->find("DistanceTicks") : nullptr;
    const RectTransform* axisRect = axis ? axis->getComponent<RectTransform>() : nullptr;
    if (!axisRect) return;
    const int labels = axis->childCount();
    const float width = axisRect->sizeDelta.x;  // canvas units, the plots' width
    // Round distances: the smallest step whose ticks the labels can all show.
    float step = length;
    for (float s : {10.0f, 20.0f, 25.0f, 50.0f, 100.0f, 200.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 2500.0f, 5000.0f, 10000.0f})
        if (std::floor(length / s) + 1 <= static_cast<float>(labels)) {
            step = s;
            break;
        }
    for (int i = 0; i < labels; ++i) {
        SceneObject& o = axis->child(i);
        const float metres = step * static_cast<float>(i);
        const bool shown = metres <= length + 0.5f;
        o.setActive(shown);
        Text* text = o.getComponent<Text>();
        RectTransform* r = o.getComponent<RectTransform>();
        if (!shown || !text || !r) continue;
        const bool last = step * static_cast<float>(i + 1) > length + 0.5f;
        text->setText(format::n0(metres) + (last ? " m" : ""));
        text->alignment = TextAnchor::MiddleCenter;
        // Centred under its tick, but kept within the plots' ends.
        const float x = metres / length, w = text->preferredWidth() + 8;
        const float centre = std::clamp(x * width, w / 2, width - w / 2);
        r->setAnchor({x, 0.5f});
        r->pivot = {0.5f, 0.5f};
        r->sizeDelta.x = w;
        r->anchoredPosition.x = centre - x * width;
    }
}

void LapChart::show(const LapTrace& last, const LapTrace& reference, const std::string& lastName,
                    const std::string& referenceName) {
    findParts();
    // The player's unit: the car's dashboard setting, or the stored one before a car exists.
    const DriftController* car = Game::ins ? Game::ins->getPlayerCar() : nullptr;
    const bool kph = car ? car->m_SpeedType == DriftController::SpeedType::KPH
                         : Prefs::getInt(prefkeys::kSpeedType, 1) == 2;  // the setting: 1 mph, 2 km/h
    const float toUnit = kph ? DriftController::kKph : DriftController::kMph;

    // Round ticks: a multiple of 10 per interval, so the top reads 80, 120, 160, 200 ...
    const float step = std::max(10.0f, std::ceil(maxOf(last, reference, &LapSample::speed) * toUnit / kTicks / 10.0f) * 10.0f);
    const float top = step * kTicks;
    float length = last.courseLength > 0 ? last.courseLength : reference.courseLength;
    if (length <= 0) length = std::max(1.0f, last.empty() ? 1.0f : last.samples.back().distance);
    for (int i = 0; i <= kTicks; ++i)
        if (Text* t = textAt("SpeedTicks/" + std::to_string(i))) t->setText(format::f0(step * static_cast<float>(i)));
    placeDistanceTicks(length);
    if (Text* t = textAt("SpeedUnit")) t->setText(kph ? "km/h" : "mph");

    int count = 0;
    if (SceneObject* s = window ? window->find("Sectors") : nullptr) count = s->childCount();
    sectors_ = compareSectors(last, reference, std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        Text* t = textAt("Sectors/" + std::to_string(i + 1));
        if (!t) continue;
        const std::string name = "S" + std::to_string(i + 1) + "  ";
        if (sectors_.empty()) {
            // Nothing to hold the lap against: the time it took through each sector.
            const float a = length * static_cast<float>(i) / static_cast<float>(count);
            const float b = length * static_cast<float>(i + 1) / static_cast<float>(count);
            const float through = (i + 1 == count ? last.lapTime() : timeAtDistance(last, b)) - timeAtDistance(last, a);
            t->setText(name + format::fixed(through, 1) + " s");
            t->setColor(kEvenText);
            continue;
        }
        const float d = sectors_[static_cast<size_t>(i)].delta();
        t->setText(name + signedSeconds(d));
        t->setColor(d > kSectorTolerance ? kLostText : d < -kSectorTolerance ? kGainedText : kEvenText);
    }
    if (Text* t = textAt("LegendLast/Text")) t->setText(lastName + "  " + Timer::getTimeSpanString(last.lapTime()));
    if (SceneObject* o = window ? window->find("LegendReference") : nullptr) o->setActive(!reference.empty());
    if (Text* t = textAt("LegendReference/Text"))
        t->setText(referenceName + "  " + Timer::getTimeSpanString(reference.lapTime()));

    const float driftTop = std::max(30.0f, std::ceil(maxOf(last, reference, &LapSample::driftAngle) / 15.0f) * 15.0f);
    if (Text* t = textAt("DriftLabel")) t->setText("DRIFT\n0\u2013" + format::f0(driftTop) + "\u00b0");
    for (Plot* plot : {speedPlot_.get(), driftPlot_.get()}) {
        if (!plot) continue;
        plot->clear();
        // The more a sector lost, the deeper its shade: two seconds or more at full strength.
        for (const SectorTime& s : sectors_)
            if (s.delta() > kSectorTolerance) {
                Color shade = kLostShade;
                shade.a *= 0.3f + 0.7f * mathf::clamp01(s.delta() / 2.0f);
                plot->addRect({s.start / length, 0}, {s.end / length, 1}, shade);
            }
        for (int i = 1; i < std::max(count, 1); ++i) {
            const float x = static_cast<float>(i) / static_cast<float>(count);
            plot->addLine({{x, 0}, {x, 1}}, kGridWidth, kGridColour);
        }
    }
    if (Plot* plot = speedPlot_.get()) {
        for (int i = 1; i < kTicks; ++i) {
            const float y = static_cast<float>(i) / kTicks;
            plot->addLine({{0, y}, {1, y}}, kGridWidth, kGridColour);
        }
        plot->addLine(curveOf(reference, length, top, &LapSample::speed, toUnit), kReferenceWidth, kReferenceColour);
        plot->addLine(curveOf(last, length, top, &LapSample::speed, toUnit), kLastWidth, kLastColour);
    }
    if (Plot* plot = driftPlot_.get()) {
        Color fill = kLastColour;
        fill.a = 0.75f;
        // The reference under the last lap, whose slides would hide behind its line along the foot.
        plot->addLine(curveOf(reference, length, driftTop, &LapSample::driftAngle, 1), kReferenceWidth, kReferenceColour);
        plot->addArea(curveOf(last, length, driftTop, &LapSample::driftAngle, 1), 0, fill);
    }
}

}  // namespace cs

/*
 * Counts race seconds by adding up physics steps while running, and refreshes the label after each
 * one. Creation registers the object both as the timer instance and as the AI's race clock.
 */
#include "level/Timer.h"

#include <cmath>

#include "core/foundation/Format.h"
#include "core/scene/Time.h"
#include "core/ui/Text.h"

namespace cs {

void Timer::describe(Fields<Timer>& f) { f.add("text", &Timer::text); }

void Timer::OnCreate() {
    ins = this;
    AIRaceClock::current = this;
}

void Timer::OnDestroy() {
    // Cleared only while it still points here, so a timer that registered later keeps its place.
    if (ins == this) ins = nullptr;
    if (AIRaceClock::current == this) AIRaceClock::current = nullptr;
}

void Timer::OnStart() { running = false; }

void Timer::OnPhysicsStep() {
    if (!running) return;
    elapsedTime += Time::deltaTime();
    const std::string shown = getTimeSpanString();
    if (text) text->setText(shown);
}

void Timer::startTimer() {
    running = true;
    startTime = Time::time();
    elapsedTime = 0;
}

float Timer::stopTimer() {
    // elapsedTime is left as it is, so getElapsedTime still gives the final count until the next
    // start.
    running = false;
    endTime = Time::time();
    return elapsedTime;
}

std::string Timer::getTimeSpanString() {
    timeSpan = std::round(static_cast<double>(elapsedTime) * 1000.0) / 1000.0;
    timeSpanStr = format::lapTime(elapsedTime);
    return timeSpanStr;
}

std::string Timer::getTimeSpanString(float _elapsedTime) { return format::lapTime(_elapsedTime); }

}  // namespace cs

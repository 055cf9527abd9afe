#pragma once
// The race clock on the dashboard's timer panel: started when the countdown ends, stopped when the
// player's race or free ride ends. It counts physics steps, so it runs in scaled time: the pause
// window (time scale 0) halts it, the shop window does not.

#include <string>

#include "ai/AIRaceHooks.h"
#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Text;

class Timer : public Component, public AIRaceClock {
public:
    static inline Timer* ins = nullptr;
    static void describe(Fields<Timer>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    void startTimer();
    /// Stops the clock; returns the seconds it counted.
    float stopTimer();
    [[nodiscard]] float getElapsedTime() const override { return elapsedTime; }
    /// The counted time as "mm:ss.ff"; kept in timeSpan and timeSpanStr.
    std::string getTimeSpanString();
    /// Any number of seconds as "mm:ss.ff" (minutes of the hour, hundredths cut, not rounded).
    [[nodiscard]] static std::string getTimeSpanString(float _elapsedTime);

    // Authored.
    Ref<Text> text;  // the clock label

    // State.
    bool running = false;
    float startTime = 0, endTime = 0;  // engine clock when started and stopped, s
    float elapsedTime = 0;             // s counted since the last start
    double timeSpan = 0;               // the last formatted value, s rounded to the millisecond
    std::string timeSpanStr;
};

}  // namespace cs

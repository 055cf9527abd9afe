#pragma once
// One button of the garage's track window: the track's best lap, its lock by experience and what
// a tap does (load the track, or open the parking missions). A locked track offers a test drive
// paid by a rewarded video when one is loaded.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Button;

class Track : public Component {
public:
    static void describe(Fields<Track>& f);
    void OnCreate() override;

    /// Lock, best lap and click action from the store; safe to call every time the window opens.
    void updateTrack();
    void loadTrack();
    void loadTestTrack();
    void resetBestLap();

    [[nodiscard]] Button* getButton() const { return button.get(); }
    [[nodiscard]] bool isLocked() const { return locked == 1; }

    static constexpr const char* kNoBestLap = "NO BEST LAP YET";

    // Authored.
    std::string trackName;  // the level's name: its best lap is stored under trackName + "_BestLap"
    int id = 1;             // level number the track loads
    int locked = 0;         // 1 = locked; recomputed by updateTrack
    bool forceUnlock = false;
    int requiredXP = 0;
    bool freeRide = false;  // no best lap to show
    bool parking = false;   // opens the parking missions instead of a level

    double timeSpan = 0;  // best lap, s rounded to the millisecond
    std::string timeSpanStr;
    float bestLap = 0;

private:
    Ref<Button> button;
};

}  // namespace cs

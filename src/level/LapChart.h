#pragma once
// The lap chart of the level end window: the player's last lap against a reference lap, speed
// over the course distance, the drift angle as a band below it, and the sectors where the last lap
// lost time shaded. It records the player's laps while the race runs (LapRecorder) and opens as a
// window over the level end window from that window's button.
//
// The reference is a LapTrace handed in with setReference (the best lap's ghost); without one it is
// the quickest other lap of this race. The window's parts are found by name below `window`:
// "SpeedPlot" and "DriftPlot" (a Plot each), "SpeedTicks"/"0".."4" (tick labels, bottom to top),
// "DistanceTicks" (as wide as the plots; its labels are placed at round distances), "SpeedUnit", "DriftLabel" (the band's name and
// range), "Sectors"/"1".."n" (one label per
// sector: the chart uses as many sectors as there are labels), "LegendLast"/"Text" and
// "LegendReference"/"Text".

#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"
#include "level/LapRecorder.h"
#include "level/LapSectors.h"
#include "level/RaceGap.h"

namespace cs {

class Plot;
class SceneObject;
class Text;

class LapChart : public Component {
public:
    static inline LapChart* ins = nullptr;
    static void describe(Fields<LapChart>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDestroy() override;

    /// Shows the chart of the last lap (the level end window's button); nothing before a lap counted.
    void open();
    /// Hides it again (its back button, or the back key while it is open).
    void close();
    [[nodiscard]] bool isOpen() const;

    /// The lap the last lap is held against from now on, named in the legend ("BEST LAP"); an
    /// empty trace goes back to the quickest other lap of the race.
    void setReference(LapTrace reference, std::string name);
    /// The name of the lap handed in with setReference; empty when the race's own laps are used.
    [[nodiscard]] const std::string& referenceName() const { return reference_.empty() ? kNone : referenceName_; }
    /// Draws `last` against `reference` (which may be empty) in the window's parts.
    void show(const LapTrace& last, const LapTrace& reference, const std::string& lastName, const std::string& referenceName);

    [[nodiscard]] const LapRecorder& recorder() const { return recorder_; }
    /// The sectors of what is shown: empty without a reference.
    [[nodiscard]] const std::vector<SectorTime>& sectors() const { return sectors_; }

    // Authored.
    Ref<SceneObject> window;  // the chart's window, over the level end window
    Ref<SceneObject> button;  // the level end window's button that opens it; shown once a lap counted

private:
    void buildCourse();
    void findParts();
    /// Labels round distances along the plots' foot, as many as "DistanceTicks" has labels for.
    void placeDistanceTicks(float length);
    [[nodiscard]] Text* textAt(const std::string& path) const;

    static inline const std::string kNone;
    RouteLoop loop_;
    LapRecorder recorder_;
    bool courseBuilt_ = false;
    int lapsSeen_ = 0;
    LapTrace reference_;
    std::string referenceName_;
    std::vector<SectorTime> sectors_;
    Ref<Plot> speedPlot_, driftPlot_;
};

}  // namespace cs

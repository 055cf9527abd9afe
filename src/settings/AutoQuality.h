#pragma once
// Keeps the frame rate steady on a weak device: when frames stay over their budget (the frame-rate
// cap's period) for a few seconds, the quality steps down one step through the settings manager
// (so the settings window shows it), and below the lowest step the render scale steps down. A short
// notice says so. It never steps back up by itself; the "AutoQuality" setting switches it off.
// It lives in the gameplay scene beside the settings manager and builds its own notice.

#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Ref.h"
#include "settings/FrameBudgetWatch.h"

namespace cs {

class Text;

class AutoQuality : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    /// One step down; false when nothing is left to lower (lowest quality, smallest scale).
    bool stepDown();
    /// Every step taken since the process started, oldest first ("quality 4 -> 3").
    [[nodiscard]] static const std::vector<std::string>& stepsTaken();
    [[nodiscard]] bool noticeShown() const;
    [[nodiscard]] std::string noticeMessage() const;
    [[nodiscard]] const FrameBudgetWatch& watch() const { return watch_; }

    static constexpr float kNoticeSeconds = 2.0f;  // s of real time

private:
    void buildNotice();
    void showNotice(const std::string& message);

    FrameBudgetWatch watch_;
    Ref<SceneObject> notice;
    Ref<Text> noticeText;
    float noticeLeft_ = 0;  // s
    bool exhausted_ = false;
};

}  // namespace cs

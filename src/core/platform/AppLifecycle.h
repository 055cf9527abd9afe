#pragma once
// Going to the background and coming back. The window reports it from the system's events; headless
// runs and tests call enterBackground/enterForeground themselves. The app saves the game and stops
// the clock on pause, and carries on on resume.

#include <functional>

namespace cs {

class AppLifecycle {
public:
    /// The app is leaving the foreground (home button, another app, window minimised): save now,
    /// the process may be killed without another word.
    std::function<void()> onPause;
    /// Back in the foreground.
    std::function<void()> onResume;

    /// Each transition fires its callback once; repeated calls while already there do nothing.
    void enterBackground();
    void enterForeground();
    [[nodiscard]] bool inBackground() const { return background_; }

private:
    bool background_ = false;
};

}  // namespace cs

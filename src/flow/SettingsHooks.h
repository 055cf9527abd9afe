#pragma once
// What the game flow asks of the scene's settings window: to open it, to know it, to close it, and
// to hear when the quality level changes. The settings folder implements it (settings/
// SettingsManager, whose onQualityChanged is this event) and publishes itself in `current` while it
// lives, so the game manager reaches the settings without depending on them.

#include "core/scene/Event.h"

namespace cs {

class SceneObject;

class SettingsWindowHost {
public:
    static inline SettingsWindowHost* current = nullptr;
    /// Raised when a closed settings window leaves a changed quality level behind.
    static inline Event onQualityChanged;

    virtual void showSettingsWindow(bool pauseTime) = 0;
    virtual void closeSettingsWindow() = 0;
    [[nodiscard]] virtual SceneObject* settingsWindowObject() const = 0;

protected:
    SettingsWindowHost() = default;
    SettingsWindowHost(const SettingsWindowHost&) = default;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = default;
    ~SettingsWindowHost() = default;
};

}  // namespace cs

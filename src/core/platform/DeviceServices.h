#pragma once
// Device services the game asks of the platform: vibration, opening a link, keeping the screen
// awake, and which platform this is. The app installs the SDL back-end; until then (headless runs,
// tests) a headless back-end answers, which records what was asked so tests can check it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Platform.h"

namespace cs {

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    /// Vibrates for about `milliseconds` (a game pad's rumble, the device's motor, or only a log line).
    virtual void vibrate(int milliseconds) = 0;
    /// Vibrates at `strength` 0..1 of the device's full force; nothing at 0. A back-end that
    /// cannot set the force vibrates at its own.
    virtual void vibrate(int milliseconds, float strength) {
        if (strength > 0) vibrate(milliseconds);
    }
    /// Opens an https link in the system's browser. Anything that is not a well-formed https link is
    /// refused with a log line. Returns whether the link was handed on (not whether anything opened).
    virtual bool openUrl(std::string_view url) = 0;
    virtual void setKeepScreenAwake(bool awake) = 0;
    [[nodiscard]] virtual bool keepScreenAwake() const = 0;
    [[nodiscard]] virtual PlatformId platform() const { return currentPlatform(); }
};

/// No device: vibrations and links are logged and recorded, nothing leaves the process.
class HeadlessDeviceServices final : public DeviceServices {
public:
    void vibrate(int milliseconds) override;
    void vibrate(int milliseconds, float strength) override;
    bool openUrl(std::string_view url) override;
    void setKeepScreenAwake(bool awake) override { keepAwake_ = awake; }
    [[nodiscard]] bool keepScreenAwake() const override { return keepAwake_; }
    [[nodiscard]] PlatformId platform() const override { return platform_; }

    /// Lets a test pretend to be another platform.
    void setPlatform(PlatformId p) { platform_ = p; }
    [[nodiscard]] const std::vector<int>& vibrations() const { return vibrations_; }
    /// The strength of each vibration in vibrations(), 0..1 (0.75 for one asked without a strength).
    [[nodiscard]] const std::vector<float>& vibrationStrengths() const { return strengths_; }
    /// Links that passed the check, in order.
    [[nodiscard]] const std::vector<std::string>& openedUrls() const { return opened_; }

private:
    std::vector<int> vibrations_;
    std::vector<float> strengths_;
    std::vector<std::string> opened_;
    bool keepAwake_ = false;
    PlatformId platform_ = currentPlatform();
};

/// The game-wide device services. Not owned; nullptr goes back to the built-in headless back-end.
class Device {
public:
    static void install(DeviceServices* services);
    [[nodiscard]] static DeviceServices& services();
};

/// A link the game may open: "https://host/..." of at most 2048 characters, a host name of letters,
/// digits, dots and dashes, and no spaces, control characters, quotes or backslashes anywhere.
/// On refusal `reason` (when given) says why.
[[nodiscard]] bool isAllowedUrl(std::string_view url, std::string* reason = nullptr);

/// The SDL back-end (rumble, haptics, browser, screen saver). Call after SDL's video is up.
[[nodiscard]] std::unique_ptr<DeviceServices> makeSdlDeviceServices();

}  // namespace cs

// Device services through SDL: rumble of the first game pad, else the device's haptic motor, else a
// log line; links through SDL's URL service (never a shell); the screen saver for keep-awake.

#include <SDL.h>

#include <string>

#include "core/foundation/Log.h"
#include "core/platform/DeviceServices.h"

namespace cs {

namespace {

// The pad and the haptic motor are opened by the first vibration that needs them, then held until
// the destructor.
class SdlDeviceServices final : public DeviceServices {
public:
    SdlDeviceServices() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) == 0) subsystems_ = true;
        else Log::info("Device", std::string("no game pad or haptic support: ") + SDL_GetError());
    }
    ~SdlDeviceServices() override {
        // Devices are closed first, while the subsystems they belong to are still up.
        if (haptic_) SDL_HapticClose(haptic_);
        if (pad_) SDL_GameControllerClose(pad_);
        if (subsystems_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    }

    void vibrate(int milliseconds) override { vibrate(milliseconds, 0.75f); }

    void vibrate(int milliseconds, float strength) override {
        // Written as !(strength > 0) so that NaN is turned away too; it would pass a strength <= 0
        // test and reach the integer cast below.
        if (milliseconds <= 0 || !(strength > 0)) return;
        strength = strength > 1 ? 1.0f : strength;
        const Uint32 ms = static_cast<Uint32>(milliseconds);
        // Scales 0..1 to SDL's 16-bit motor range: 0.75 gives 49151. The clamp above keeps the
        // product within Uint16.
        const auto motor = static_cast<Uint16>(strength * 0xFFFF);
        // A pad that cannot rumble falls through to the haptic motor, and a failure there to the
        // log.
        if (SDL_GameController* pad = gamePad(); pad && SDL_GameControllerRumble(pad, motor, motor, ms) == 0) return;
        if (SDL_Haptic* h = haptic(); h && SDL_HapticRumblePlay(h, strength, ms) == 0) return;
        if (!reportedNoDevice_) {
            Log::info("Device", "vibrate: no game pad or vibration motor, vibrations are only logged");
            reportedNoDevice_ = true;
        }
        Log::debug("Device", "vibrate " + std::to_string(milliseconds) + " ms");
    }

    bool openUrl(std::string_view url) override {
        std::string why;
        if (!isAllowedUrl(url, &why)) {
            Log::warning("Device", "refused to open a link: " + why);
            return false;
        }
        // SDL needs a null-terminated string, which a string_view does not promise.
        const std::string text(url);
        if (SDL_OpenURL(text.c_str()) != 0) {
            Log::warning("Device", "could not open " + text + ": " + SDL_GetError());
            return false;
        }
        Log::info("Device", "opened " + text);
        return true;
    }

    void setKeepScreenAwake(bool awake) override {
        keepAwake_ = awake;
        if (awake) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    [[nodiscard]] bool keepScreenAwake() const override { return keepAwake_; }

private:
    SDL_GameController* gamePad() {
        if (!subsystems_) return nullptr;
        // A pad that was unplugged is closed and the search runs again, so one plugged in later is
        // picked up by the next vibration.
        if (pad_ && SDL_GameControllerGetAttached(pad_)) return pad_;
        if (pad_) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
        }
        // A pad that fails to open leaves pad_ null and the loop tries the next index.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i) && (pad_ = SDL_GameControllerOpen(i))) break;
        return pad_;
    }
    SDL_Haptic* haptic() {
        // The motor gets one attempt: after a failure this keeps returning null instead of
        // reopening the device on every vibration.
        if (!subsystems_ || haptic_ || triedHaptic_) return haptic_;
        triedHaptic_ = true;
        // A motor that opens but cannot set up rumble is closed again, so a non-null haptic_ is
        // ready for SDL_HapticRumblePlay.
        if (SDL_NumHaptics() > 0 && (haptic_ = SDL_HapticOpen(0)) && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
        return haptic_;
    }

    bool subsystems_ = false;
    bool keepAwake_ = false;
    bool triedHaptic_ = false;
    bool reportedNoDevice_ = false;
    SDL_GameController* pad_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceServices> makeSdlDeviceServices() { return std::make_unique<SdlDeviceServices>(); }

}  // namespace cs

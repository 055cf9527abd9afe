#pragma once
// Saves the game the moment the app goes to the background: the system may end a backgrounded
// app without another word, so whatever was written since the last save is committed then. It also
// notes the return to the foreground, so the loop does not count the time away as game time.

namespace cs {

class AppLifecycle;
class PreferenceStore;

class BackgroundSave {
public:
    /// Takes over the lifecycle's pause and resume callbacks until it is destroyed. Neither
    /// argument is owned; both must outlive this object.
    BackgroundSave(AppLifecycle& lifecycle, PreferenceStore& store);
    ~BackgroundSave();
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;

    /// True once after each return to the foreground.
    [[nodiscard]] bool takeResumed();
    /// Saves on going to the background that failed (each is logged; the writes stay pending and
    /// go with the next save).
    [[nodiscard]] int failedSaves() const { return failedSaves_; }

private:
    void onPause();

    AppLifecycle& lifecycle_;
    PreferenceStore& store_;
    bool resumed_ = false;
    int failedSaves_ = 0;
};

}  // namespace cs

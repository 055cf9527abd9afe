#pragma once
// The start-up scene: starts both ad networks and moves on to the garage. The first network's
// completion opens "MainMenu" (see PrimaryAdsInitializer); once both networks are ready this scene
// also loads the scene after it in the build list. Either way the hand-over happens once.
//
// A first network that never answers would keep the player here forever: after
// `handOverTimeout` seconds the scene opens the garage without it, with a log line.
//
// The screen shows a progress bar (ready networks and time waited) and a status line.

#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class Image;
class PrimaryAdsInitializer;
class SecondaryAdsInitializer;
class Text;

class AdsInitializerScene : public Component {
public:
    static constexpr const char* kGarageScene = "MainMenu";
    static void describe(Fields<AdsInitializerScene>& f);

    void OnStart() override;
    void OnFrame() override;

    /// Loads `sceneName` unless a hand-over has started already. A scene missing from the build
    /// list is logged and shown on the status line; the start-up screen stays.
    void handOver(const std::string& sceneName);
    /// 0..1: what the progress bar shows.
    [[nodiscard]] float progress() const;

    /// The hand-over to the next scene has been started.
    bool loading = false;

    // Authored.
    float handOverTimeout = 4.0f;  // s of real time before the garage opens without the first network
    Ref<Image> progressBar;        // optional, a horizontally filled image
    Ref<Text> statusText;          // optional

private:
    void setStatus(const std::string& text);

    Ref<PrimaryAdsInitializer> primary_;
    Ref<SecondaryAdsInitializer> secondary_;
    float waited_ = 0;  // s of real time since start
    float shown_ = 0;   // the bar's value, eased towards progress()
    bool timedOut_ = false;
    std::vector<std::string> missing_;  // scenes a hand-over asked for that are not in the build list
};

}  // namespace cs

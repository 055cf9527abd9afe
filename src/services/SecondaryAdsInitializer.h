#pragma once
// Starts the second ad network with the game's id for the platform. A failure is logged and leaves
// `initialized` false; the game goes on through the first network.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class SecondaryAdsInitializer : public Component {
public:
    static void describe(Fields<SecondaryAdsInitializer>& f);

    void InitializeAds();

    // The network's initialisation listener.
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& error, const std::string& message);

    // Authored.
    std::string _androidGameId;
    std::string _iOSGameId;
    bool _testMode = true;

    std::string _gameId;
    bool initialized = false;
};

}  // namespace cs

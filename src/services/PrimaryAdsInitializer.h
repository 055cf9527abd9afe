#pragma once
// Starts the first ad network. Its completion (whatever the outcome) opens the garage: the start-up
// scene's hand-over when there is one, else a load of "MainMenu" straight away.

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class PrimaryAdsInitializer : public Component {
public:
    static void describe(Fields<PrimaryAdsInitializer>& f);

    void OnStart() override;

    void InitializeAds();

    /// The network reported its start (success or not).
    bool initialized = false;

private:
    void OnInitializationComplete();
    void openGarage();
};

}  // namespace cs

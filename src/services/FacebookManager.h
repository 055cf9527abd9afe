#pragma once
// The sharing hook: the level end window's share button hands it the game's store link. On a
// desktop the link opens in the browser through the platform's URL service, which takes only
// well-formed https links; anything else is refused with a log line.

#include <string>

#include "core/scene/Component.h"
#include "flow/AdHooks.h"

namespace cs {

class FacebookManager : public Component, public LinkSharing {
public:
    static inline FacebookManager* ins = nullptr;

    void OnCreate() override;
    void OnDestroy() override;

    /// Returns whether the link was handed on.
    bool shareLink(const std::string& url) override;
};

}  // namespace cs

#include "services/FacebookManager.h"

#include "core/foundation/Log.h"
#include "core/platform/DeviceServices.h"

namespace cs {

void FacebookManager::OnCreate() {
    ins = this;
    LinkSharing::current = this;
}

void FacebookManager::OnDestroy() {
    if (ins == this) ins = nullptr;
    if (LinkSharing::current == this) LinkSharing::current = nullptr;
}

bool FacebookManager::shareLink(const std::string& url) {
    std::string why;
    if (!isAllowedUrl(url, &why)) {
        Log::warning("Share", "refused to share the link: " + why);
        return false;
    }
    DeviceServices& device = Device::services();
    if (device.platform() == PlatformId::Android) {
        // The Android share sheet (an ACTION_SEND chooser started from the activity through JNI) is
        // still to be built; until then sharing on Android does nothing but say so.
        Log::info("Share", "sharing is not available on Android yet");
        return false;
    }
    return device.openUrl(url);
}

}  // namespace cs

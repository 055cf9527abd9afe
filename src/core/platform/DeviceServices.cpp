/*
 * Holds the process-wide pointer to the device back-end and falls back to a recording one while
 * none is installed. The recording back-end runs each link through isAllowedUrl before storing it,
 * and keeps vibrations as two parallel lists.
 */
#include "DeviceServices.h"

#include "core/foundation/Log.h"

namespace cs {

namespace {

DeviceServices* g_installed = nullptr;

HeadlessDeviceServices& builtIn() {
    // Built on first use and kept until exit, so what it records accumulates across callers.
    static HeadlessDeviceServices services;
    return services;
}

bool hostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

void Device::install(DeviceServices* services) { g_installed = services; }

DeviceServices& Device::services() { return g_installed ? *g_installed : builtIn(); }

bool isAllowedUrl(std::string_view url, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    constexpr std::string_view kScheme = "https://";
    if (url.size() > 2048) return refuse("the link is longer than 2048 characters");
    if (url.size() < kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return refuse("only https links are opened");
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20 test;
        // unsigned, they pass here and only the host check refuses them.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`')
            return refuse("the link holds a space, a quote, a backslash or a control character");
    }
    const std::string_view rest = url.substr(kScheme.size());
    const size_t end = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, end);
    if (host.empty()) return refuse("the link has no host");
    for (char c : host)
        if (!hostCharacter(c)) return refuse("the host may hold only letters, digits, dots and dashes (no user or port)");
    if (host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-')
        return refuse("the host is malformed");
    return true;
}

void HeadlessDeviceServices::vibrate(int milliseconds) { vibrate(milliseconds, 0.75f); }

void HeadlessDeviceServices::vibrate(int milliseconds, float strength) {
    // Written as a negation so that NaN is dropped along with zero and negative strengths.
    if (!(strength > 0)) return;
    vibrations_.push_back(milliseconds);
    // Pushed together with the duration, so equal indexes describe the same vibration; 1.5 is
    // stored as 1.
    strengths_.push_back(strength > 1 ? 1.0f : strength);
    Log::debug("Device", "vibrate " + std::to_string(milliseconds) + " ms (no vibration device)");
}

bool HeadlessDeviceServices::openUrl(std::string_view url) {
    std::string why;
    if (!isAllowedUrl(url, &why)) {
        Log::warning("Device", "refused to open a link: " + why);
        return false;
    }
    opened_.emplace_back(url);
    Log::info("Device", "open link " + std::string(url) + " (headless: not opened)");
    return true;
}

}  // namespace cs

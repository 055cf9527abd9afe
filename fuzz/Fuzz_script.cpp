// The input-script reader: any bytes either parse into a timeline that plays to the end, or are
// refused with a message naming the line that shows no raw control byte. Built by the fuzz preset.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<cs::ScriptedInput> script = cs::ScriptedInput::parse(text, error);
    if (!script) {
        if (!error.starts_with("line ")) std::abort();
        for (unsigned char c : error)
            if (c < 0x20 || c >= 0x7f) std::abort();  // bytes of the input reach the terminal only quoted
        return 0;
    }
    size_t released = 0;
    script->releaseDue(script->duration(), [&](const cs::InputEvent&) { ++released; });
    if (released != script->eventCount() || !script->finished()) std::abort();
    return 0;
}

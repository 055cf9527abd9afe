/*
 * Filters log lines by level and hands the rest to one replaceable sink, or to standard error when
 * none is set. The sink and the minimum level are process-wide state that all Log calls share.
 * LogCapture borrows both for its lifetime and puts them back when destroyed, so nested captures
 * must end in reverse order of creation.
 */
#include "Log.h"

#include <cstdio>

namespace cs {
namespace {

struct LogState {
    Log::Sink sink;
    LogLevel minimum = LogLevel::Info;
};

LogState& state() {
    // Built on first use, so logging from another file's static initialiser finds it ready.
    static LogState s;
    return s;
}

void writeToStderr(const LogLine& line) {
    std::fprintf(stderr, "[%s] %s: %s\n", Log::levelName(line.level), line.subsystem.c_str(), line.message.c_str());
}

}  // namespace

void Log::write(LogLevel level, std::string_view subsystem, std::string_view message) {
    LogState& s = state();
    if (level < s.minimum) return;
    LogLine line{level, std::string(subsystem), std::string(message)};
    if (s.sink) s.sink(line);
    else writeToStderr(line);
}

void Log::setMinimumLevel(LogLevel level) { state().minimum = level; }
LogLevel Log::minimumLevel() { return state().minimum; }

Log::Sink Log::setSink(Sink sink) {
    Sink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

LogCapture::LogCapture() : previousLevel_(Log::minimumLevel()) {
    Log::setMinimumLevel(LogLevel::Debug);
    // The sink holds this object's address, so the capture must stay where it is and stay alive
    // until the destructor removes the sink.
    previous_ = Log::setSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::setSink(std::move(previous_));
    Log::setMinimumLevel(previousLevel_);
}

int LogCapture::count(std::string_view text, LogLevel atLeast) const {
    int n = 0;
    for (const LogLine& line : lines_)
        if (line.level >= atLeast && line.message.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace cs

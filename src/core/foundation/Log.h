#pragma once
// One logger for the whole game: a level, a subsystem tag and a message per line. Lines go to
// standard error by default; tests install a capturing sink.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
    LogLevel level;
    std::string subsystem;
    std::string message;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void write(LogLevel level, std::string_view subsystem, std::string_view message);
    static void debug(std::string_view subsystem, std::string_view message) { write(LogLevel::Debug, subsystem, message); }
    static void info(std::string_view subsystem, std::string_view message) { write(LogLevel::Info, subsystem, message); }
    static void warning(std::string_view subsystem, std::string_view message) { write(LogLevel::Warning, subsystem, message); }
    static void error(std::string_view subsystem, std::string_view message) { write(LogLevel::Error, subsystem, message); }

    /// Lines below this level are dropped before they reach any sink.
    static void setMinimumLevel(LogLevel level);
    [[nodiscard]] static LogLevel minimumLevel();

    /// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
    static Sink setSink(Sink sink);

    [[nodiscard]] static const char* levelName(LogLevel level);
};

/// Collects every line while it lives (and keeps them off standard error); for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<LogLine>& lines() const { return lines_; }
    /// Lines whose message contains the text, at the level or above.
    [[nodiscard]] int count(std::string_view text, LogLevel atLeast = LogLevel::Debug) const;
    [[nodiscard]] bool contains(std::string_view text, LogLevel atLeast = LogLevel::Debug) const { return count(text, atLeast) > 0; }
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
    LogLevel previousLevel_;
};

}  // namespace cs

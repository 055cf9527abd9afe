#pragma once
// Telemetry of the player's car for tuning: one CSV row per physics step with the car's pose,
// speed, drive train, driver inputs, tyre slips and course progress. The game writes it when
// started with --telemetry FILE; tools and tests use it to see what a car did.
//
// TelemetryFile is the CSV file of a whole run: every scene the run loads gets a TelemetryRecorder
// that appends to the same file, so a restart starts a new block of rows whose t begins at 0 again.
// Rows are collected in memory and written in large blocks; the file is flushed when a scene ends
// and closed when the run ends. A file that cannot be written is reported once and the game goes on.

#include <cstdio>
#include <memory>
#include <string>

#include "core/scene/Component.h"
#include "core/scene/Fields.h"

namespace cs {

class DriftController;

class TelemetryFile {
public:
    /// The CSV header, the first line of every telemetry file.
    static constexpr const char* kHeader =
        "t,x,y,z,speed_kmh,heading_deg,gear,rpm,throttle,brake,handbrake,steer,slip_side_fl,slip_side_fr,"
        "slip_side_rl,slip_side_rr,slip_fwd_rl,slip_fwd_rr,grounded,marker,wrong_way";

    /// Creates (or truncates) `path` and writes the header. When the file cannot be opened the
    /// error is logged, `error` says why, and the returned file takes rows without writing them.
    static std::shared_ptr<TelemetryFile> open(const std::string& path, std::string* error = nullptr);
    ~TelemetryFile();
    TelemetryFile(const TelemetryFile&) = delete;
    TelemetryFile& operator=(const TelemetryFile&) = delete;

    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
    [[nodiscard]] const std::string& path() const { return path_; }
    /// Rows taken so far (written or still buffered).
    [[nodiscard]] long long rows() const { return rows_; }

    /// One line without its newline.
    void appendRow(const char* line, size_t length);
    /// Hands the buffered rows to the file and the file to the system.
    void flush();
    /// Flushes and closes; later rows are dropped.
    void close();

private:
    explicit TelemetryFile(std::string path) : path_(std::move(path)) {}
    void writeBuffer();
    void fail(const std::string& what);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    long long rows_ = 0;
};

/// Records the player's car of its scene into a TelemetryFile, one row after every physics step.
/// Added to a scene by the game (--telemetry); it finds the car tagged "Player" on start.
class TelemetryRecorder : public Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    /// Writes the row of the car's present state (the recorder does this after every physics step).
    void record();

    std::shared_ptr<TelemetryFile> file;
    Ref<DriftController> car;  // empty: the car tagged "Player" is found on start

private:
    Sequence recordSteps();

    double startTime_ = 0;  // game time when the scene was created, s
};

}  // namespace cs

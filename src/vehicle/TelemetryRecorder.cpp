/*
 * Turns the car's state after each physics step into a CSV line and writes the lines in blocks
 * through C stdio. OnStart finds the car and starts the recordSteps coroutine; record formats a
 * row on the stack and hands it to appendRow, which writes the buffer out once it is full. A null
 * file_ means recording is off, whether opening or writing failed or the file was closed, and
 * later rows are then dropped uncounted.
 */
#include "vehicle/TelemetryRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "ai/AINode.h"
#include "core/foundation/Log.h"
#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/scene/Scene.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "vehicle/DriftController.h"

namespace cs {

namespace {

// Rows are about 150 bytes: 64 KiB holds some 400 rows, 8 s of driving, per write.
constexpr size_t kFlushBytes = 64 * 1024;

// Engine speed shown for the revs model's 0..1: idle to the red line.
constexpr float kIdleRpm = 1000.0f;
constexpr float kRpmRange = 6000.0f;

/// The positive part of v, 0 (never −0) otherwise, so a released pedal reads "0.000"; NaN stays NaN.
float positivePart(float v) { return v > 0.0f || std::isnan(v) ? v : 0.0f; }

/// Yaw 0..360 as the transform reads it, with 359.996 shown as 0.00 rather than 360.00.
float heading(float yaw) {
    const float h = std::round(yaw * 100.0f) / 100.0f;
    // Rounding before the wrap matches the two printed decimals: 359.994 stays 359.99. A tiny
    // negative yaw rounds to −0, which the added 0 turns into +0.
    return (h >= 360.0f ? h - 360.0f : h) + 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The file

std::shared_ptr<TelemetryFile> TelemetryFile::open(const std::string& path, std::string* error) {
    std::shared_ptr<TelemetryFile> f(new TelemetryFile(path));
    f->file_ = std::fopen(path.c_str(), "wb");
    if (!f->file_) {
        const std::string why = "cannot write telemetry to \"" + path + "\": " + std::strerror(errno) +
                                "; the game runs on without it";
        Log::error("Telemetry", why);
        if (error) *error = why;
        return f;
    }
    // The extra 512 bytes hold the row that crosses the limit: the buffer is below kFlushBytes
    // before an append, and record adds at most 511 characters and a newline, so its rows never
    // make it grow.
    f->buffer_.reserve(kFlushBytes + 512);
    f->buffer_ += kHeader;
    f->buffer_ += '\n';
    return f;
}

TelemetryFile::~TelemetryFile() { close(); }

void TelemetryFile::appendRow(const char* line, size_t length) {
    if (!file_) return;
    buffer_.append(line, length);
    buffer_ += '\n';
    ++rows_;
    if (buffer_.size() >= kFlushBytes) writeBuffer();
}

void TelemetryFile::writeBuffer() {
    if (!file_ || buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) fail("write");
    buffer_.clear();
}

void TelemetryFile::flush() {
    writeBuffer();
    if (file_ && std::fflush(file_) != 0) fail("flush");
}

void TelemetryFile::close() {
    if (!file_) return;
    flush();
    // flush may have failed and cleared file_, hence the second test. fclose gives up the stream
    // even when it reports an error, so file_ is cleared either way.
    if (file_ && std::fclose(file_) != 0) Log::error("Telemetry", "closing \"" + path_ + "\" failed: " + std::strerror(errno));
    file_ = nullptr;
}

void TelemetryFile::fail(const std::string& what) {
    // A full disk or a vanished folder: say so once, keep the game going, stop recording.
    Log::error("Telemetry", "telemetry " + what + " to \"" + path_ + "\" failed: " + std::strerror(errno) +
                                "; recording stops, the game goes on");
    // Comes after the message, because fclose may change the errno reported there.
    std::fclose(file_);
    file_ = nullptr;
    buffer_.clear();
}

// ---------------------------------------------------------------------------------------------
// The recorder

void TelemetryRecorder::OnCreate() { startTime_ = Time::timeAsDouble(); }

void TelemetryRecorder::OnStart() {
    if (!car) car = DriftController::findPlayer(scene());
    if (!car) {
        Log::info("Telemetry", "scene \"" + scene().name() + "\" has no player's car: nothing recorded");
        return;
    }
    if (file && file->isOpen()) startSequence(recordSteps());
}

// Flushes without closing, since recorders of other scenes share the file.
void TelemetryRecorder::OnDestroy() {
    if (file) file->flush();
}

Sequence TelemetryRecorder::recordSteps() {
    // After the physics step, so a row shows the inputs of the step together with their outcome.
    while (true) {
        co_await nextPhysicsStep();
        record();
    }
}

void TelemetryRecorder::record() {
    DriftController* c = car.get();
    if (!c || !file) return;
    const Transform& t = c->transform();
    const Vec3 p = t.position();
    const RigidBody* body = c->m_Rigidbody.get();
    const float speedKmh = body ? body->velocity().magnitude() * DriftController::kKph : 0.0f;

    float side[4] = {0, 0, 0, 0}, forward[4] = {0, 0, 0, 0};
    int grounded = 0;
    for (size_t i = 0; i < 4 && i < c->m_WheelColliders.size(); ++i) {
        const WheelCollider* w = c->m_WheelColliders[i].get();
        WheelHit hit;
        if (w && w->GetGroundHit(hit)) {
            side[i] = hit.sidewaysSlip + 0.0f;
            forward[i] = hit.forwardSlip + 0.0f;
            ++grounded;
        }
    }
    const AINode* node = c->currentNode.get();
    char line[512];
    // The arguments must keep the order of the 21 columns in kHeader. One signed input fills two
    // of them: verticalInput −0.4 gives throttle 0.000 and brake 0.400. Revs of 0.5 read as 4000
    // rpm, and marker is −1 without a current node.
    const int n = std::snprintf(
        line, sizeof line,
        "%.3f,%.3f,%.3f,%.3f,%.2f,%.2f,%d,%.0f,%.3f,%.3f,%d,%.3f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d,%d,%d",
        Time::timeAsDouble() - startTime_, p.x, p.y, p.z, speedKmh, heading(t.eulerAngles().y), c->m_GearNum,
        kIdleRpm + c->Revs() * kRpmRange, positivePart(c->verticalInput), positivePart(-c->verticalInput),
        c->handBrake > 0 ? 1 : 0, std::clamp(c->InputTurn, -1.0f, 1.0f) + 0.0f, side[0], side[1], side[2], side[3], forward[2],
        forward[3], grounded, node ? node->number : -1, c->bWrongDir ? 1 : 0);
    // snprintf returns the length the full row would need, so a cut row is limited to the 511
    // characters really stored; a negative result is an error and skips the row.
    if (n > 0) file->appendRow(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

}  // namespace cs

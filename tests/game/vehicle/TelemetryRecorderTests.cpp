// The telemetry of the player's car: one CSV row per physics step with the agreed columns, written
// out when the scene ends, and a file that cannot be written costs the game nothing but a message.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "game/vehicle/DriveScene.h"
#include "vehicle/TelemetryRecorder.h"

namespace cs::test {
namespace {

// getline yields no cell after a trailing comma: "a,b," gives two cells. A row whose last column
// is empty therefore comes out short and fails the column count.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    return out;
}

// A file that cannot be opened gives an empty list, which the caller's check on the number of
// lines catches.
std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Telemetry : public DriveScene {
protected:
    std::filesystem::path file = content / "telemetry.csv";

    /// A recorder as the game adds it: its own object, finding the car tagged "Player" on start.
    void record(const std::shared_ptr<TelemetryFile>& f) {
        // The test keeps its own shared pointer, so rows() can still be asked after the scene and
        // its recorder are gone.
        scene().createObject("TelemetryRecorder").addComponent<TelemetryRecorder>().file = f;
    }
};

TEST_F(Telemetry, OneRowPerPhysicsStepOfThePlayersCarWrittenWhenTheSceneEnds) {
    DriftController& car = spawn("Hatch.json");
    std::shared_ptr<TelemetryFile> f = TelemetryFile::open(file.string());
    ASSERT_TRUE(f->isOpen());
    record(f);
    drive(car, 0.02f, 0);  // the recorder starts
    drive(car, 1.0f, 1.0f);
    drive(car, 0.5f, -1.0f, 0.5f, true);
    // This has to come before the file is read, since the rows are written out when the scene
    // ends.
    engine.scenes().activate(nullptr);  // the scene ends; the file stays open for the next one

    const std::vector<std::string> lines = readLines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], TelemetryFile::kHeader);
    // Spelled out as well as compared with kHeader, because the checks below pick columns by
    // position: 4 is the speed, 18 the grounded wheels, 19 the marker.
    EXPECT_EQ(lines[0],
              "t,x,y,z,speed_kmh,heading_deg,gear,rpm,throttle,brake,handbrake,steer,slip_side_fl,slip_side_fr,"
              "slip_side_rl,slip_side_rr,slip_fwd_rl,slip_fwd_rr,grounded,marker,wrong_way");
    EXPECT_EQ(static_cast<long long>(lines.size()) - 1, f->rows());
    // The three drives give 1 + 50 + 25 rows.
    EXPECT_EQ(lines.size() - 1, 76u) << "1.52 s of 0.02 s steps";

    const size_t columns = split(lines[0]).size();
    // A negative value means no row has been read yet, so the first one has no gap to check.
    double lastT = -1;
    float topSpeed = 0;
    bool sawThrottle = false, sawBrakeAndHandBrake = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::vector<std::string> v = split(lines[i]);
        ASSERT_EQ(v.size(), columns);
        // stod throws on text that is no number but accepts "nan" and "inf", which isfinite then
        // rejects.
        for (const std::string& cell : v) EXPECT_TRUE(std::isfinite(std::stod(cell))) << cell;
        const double t = std::stod(v[0]);
        if (lastT >= 0) {
            EXPECT_NEAR(t - lastT, 0.02, 1e-6) << "one row per physics step";
        }
        lastT = t;
        topSpeed = std::max(topSpeed, std::stof(v[4]));
        EXPECT_EQ(v[18], "4") << "all wheels on the ground";
        EXPECT_EQ(v[19], "-1") << "no route here";
        sawThrottle = sawThrottle || v[8] == "1.000";
        // Matches the last drive: throttle -1 is recorded as full brake, next to the hand brake
        // and half steer.
        sawBrakeAndHandBrake = sawBrakeAndHandBrake || (v[9] == "1.000" && v[10] == "1" && v[11] == "0.500");
    }
    EXPECT_LT(std::stod(split(lines[1])[0]), 0.1) << "t counts from the scene's start";
    EXPECT_TRUE(sawThrottle);
    EXPECT_TRUE(sawBrakeAndHandBrake);
    EXPECT_GT(topSpeed, 5.0f) << "the speed column follows the car";
}

TEST_F(Telemetry, AFileThatCannotBeWrittenIsReportedAndTheGameGoesOn) {
    // Set up before the open, so the error logged there is captured.
    LogCapture log;
    std::string why;
    // The parent folder is never created, so the open fails, yet it still returns an object that
    // can be handed to a recorder.
    std::shared_ptr<TelemetryFile> f = TelemetryFile::open((content / "no such folder" / "t.csv").string(), &why);
    EXPECT_FALSE(f->isOpen());
    EXPECT_NE(why.find("no such folder"), std::string::npos) << why;
    EXPECT_TRUE(log.contains("cannot write telemetry", LogLevel::Error));

    DriftController& car = spawn("Hatch.json");
    record(f);
    drive(car, 0.5f, 1.0f);
    EXPECT_GT(kmh(car), 1.0f) << "the car drives on";
    EXPECT_EQ(f->rows(), 0);
}

}  // namespace
}  // namespace cs::test

// The headless race of two computer drivers on the shipped gameplay scene.

#include <string>

#include <gtest/gtest.h>

#include "harness/HeadlessRace.h"

namespace cs::test {
namespace {

TEST(HeadlessRace, BothComputerCarsFinishALapOfLevelOne) {
    race::RaceOptions options;
    options.content = COUNTERSTEER_CONTENT_DIR;
    options.level = 1;
    options.laps = 1;
    std::string error;
    const std::optional<race::RaceResult> result = race::runRace(options, error);
    ASSERT_TRUE(result) << error;
    ASSERT_EQ(result->cars.size(), 2u);
    EXPECT_TRUE(result->cars[0].player);
    for (const race::CarResult& car : result->cars) {
        SCOPED_TRACE(car.name);
        EXPECT_TRUE(car.finished);
        EXPECT_EQ(car.laps, 1);
        ASSERT_EQ(car.lapTimes.size(), 1u);
        EXPECT_FLOAT_EQ(car.best, car.lapTimes[0]);
        EXPECT_NEAR(car.total, car.lapTimes[0], 0.05f);
        EXPECT_GT(car.best, 30) << "no short cut to the line";
    }
    EXPECT_TRUE(result->allFinished());
    EXPECT_NE(result->cars[0].name, result->cars[1].name);
}

// On level 5 the opponent of these grids was spun round by the other car a few metres short of the
// line, stuck against the barrier, and was put back on the last markers with the full lock it had
// there; the last marker of the last lap holds the steering, so it drove into the barrier again
// and again and never finished.
TEST(HeadlessRace, TheOpponentSpunNearTheLineOfLevelFiveStillFinishes) {
    for (const unsigned long long seed : {0ull, 1ull, 2ull}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        race::RaceOptions options;
        options.content = COUNTERSTEER_CONTENT_DIR;
        options.level = 5;
        options.laps = 1;
        options.seed = seed;
        std::string error;
        const std::optional<race::RaceResult> result = race::runRace(options, error);
        ASSERT_TRUE(result) << error;
        ASSERT_EQ(result->cars.size(), 2u);
        const race::CarResult& opponent = result->cars[1];
        EXPECT_FALSE(opponent.player);
        EXPECT_TRUE(opponent.finished);
        EXPECT_EQ(opponent.laps, 1);
        EXPECT_LE(opponent.respawns, 1);
    }
}

// Every race track, one lap from each grid the seeds draw: both computer drivers finish, and
// neither needs putting back on the route more than twice.
class EveryTrack : public testing::TestWithParam<int> {};

TEST_P(EveryTrack, BothCarsFinishALapFromEverySeedWithFewRespawns) {
    for (unsigned long long seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(testing::Message() << "level " << GetParam() << " seed " << seed);
        race::RaceOptions options;
        options.content = COUNTERSTEER_CONTENT_DIR;
        options.level = GetParam();
        options.laps = 1;
        options.seed = seed;
        std::string error;
        const std::optional<race::RaceResult> result = race::runRace(options, error);
        ASSERT_TRUE(result) << error;
        for (const race::CarResult& car : result->cars) {
            SCOPED_TRACE(car.name);
            EXPECT_TRUE(car.finished);
            EXPECT_LE(car.respawns, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HeadlessRace, EveryTrack, testing::Values(1, 2, 3, 4, 5, 8, 9, 11),
                         [](const testing::TestParamInfo<int>& level) { return "Level" + std::to_string(level.param); });

// Nothing of the picture feeds back into the race: the same grid raced with every frame presented
// (particles, skid marks, flares, the interface) ends exactly as where nobody sees it.
TEST(HeadlessRace, APresentedRaceEndsExactlyAsAnUnseenOne) {
    race::RaceOptions options;
    options.content = COUNTERSTEER_CONTENT_DIR;
    options.level = 1;
    options.laps = 1;
    options.seed = 3;
    std::string error;
    const std::optional<race::RaceResult> unseen = race::runRace(options, error);
    ASSERT_TRUE(unseen) << error;
    options.presented = true;
    const std::optional<race::RaceResult> seen = race::runRace(options, error);
    ASSERT_TRUE(seen) << error;
    ASSERT_EQ(seen->cars.size(), unseen->cars.size());
    for (size_t i = 0; i < seen->cars.size(); ++i) {
        SCOPED_TRACE(seen->cars[i].name);
        EXPECT_TRUE(seen->cars[i].finished);
        EXPECT_EQ(race::resultLine(seen->cars[i]), race::resultLine(unseen->cars[i]));
        EXPECT_EQ(seen->cars[i].lapTimes, unseen->cars[i].lapTimes);
    }
    EXPECT_EQ(seen->simulatedSeconds, unseen->simulatedSeconds);
}

TEST(HeadlessRace, OnlyRaceLevelsRace) {
    struct Row {
        int level, laps;
        const char* says;
    };
    // Level 6 is marked a free ride too, but it is where the parking missions are.
    for (const Row& r : {Row{6, 3, "level 6 is not a race (it is the parking missions' level, \"Parking Lot\")"},
                         Row{7, 3, "level 7 is not a race (it is a free ride, with no opponent, \"Coastal Highway\")"},
                         Row{0, 3, "does not exist"}, Row{99, 3, "does not exist"}, Row{1, 0, "laps"}}) {
        race::RaceOptions options;
        options.content = COUNTERSTEER_CONTENT_DIR;
        options.level = r.level;
        options.laps = r.laps;
        std::string error;
        EXPECT_FALSE(race::runRace(options, error)) << r.level;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

TEST(HeadlessRace, ResultLinesReadAsTheToolsExpect) {
    race::CarResult car;
    car.name = "Hatch_AICar";
    car.finished = true;
    car.laps = 3;
    car.best = 61.236f;
    car.total = 190.5f;
    car.respawns = 2;
    EXPECT_EQ(race::resultLine(car), "race: car=Hatch_AICar finished=yes laps=3 best=61.24 total=190.50 respawns=2");
    car.finished = false;
    EXPECT_EQ(race::resultLine(car).substr(0, 34), "race: car=Hatch_AICar finished=no ");
}

}  // namespace
}  // namespace cs::test

// A 3-lap race of two computer drivers on a fixed track and seed, headless: how many times faster
// than real time the race runs (from the start signal to the last car home; the track is built
// before) and the process's peak memory.

#include <cstdio>

#include "core/audio/Audio.h"
#include "core/foundation/Format.h"
#include "level/HeadlessRace.h"

int main() {
    using namespace cs;
    AudioOptions silent;
    silent.output = AudioOutput::Silent;
    silent.silentSampleRate = AudioOptions::kUnheardSampleRate;  // as the game's race: nobody hears it
    Audio::start(silent);
    race::RaceOptions options;
    options.content = COUNTERSTEER_CONTENT_DIR;
    options.level = 1;
    options.laps = 3;
    options.seed = 1;
    std::string error;
    const std::optional<race::RaceResult> result = race::runRace(options, error);
    Audio::stop();
    if (!result) {
        std::fprintf(stderr, "bench_race: %s\n", error.c_str());
        return 1;
    }
    for (const race::CarResult& car : result->cars) std::printf("%s\n", race::resultLine(car).c_str());
    std::printf("figure: race_simulated_seconds %s s\n", format::fixed(result->simulatedSeconds, 1).c_str());
    std::printf("figure: race_realtime_factor %s x\n", format::fixed(result->realtimeFactor(), 1).c_str());
    std::printf("figure: race_cpu_realtime_factor %s x\n", format::fixed(result->cpuRealtimeFactor(), 1).c_str());
    std::printf("figure: race_peak_rss_mb %s MB\n", format::fixed(race::peakRssMb(), 1).c_str());
    return result->allFinished() ? 0 : 1;
}

// A 3-lap race of two computer drivers on a fixed track and seed, headless: how many times faster
// than real time the race runs (from the start signal to the last car home; the track is built
// before), then the same race as a player starts it, the game's own process from exec to exit: its
// wall time and its peak memory.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Median.h"
#include "core/audio/Audio.h"
#include "core/foundation/Format.h"
#include "harness/HeadlessRace.h"

extern char** environ;

namespace {

struct ProcessRun {
    bool ok = false;
    double wallSeconds = 0;
    double peakRssMb = 0;
};

/// Runs the game's headless race as its own process, output discarded, and times it exec to exit.
ProcessRun runGameProcess() {
    std::vector<std::string> args = {COUNTERSTEER_GAME_EXE, "--headless", "--ai-only", "--race", "1", "--laps", "3", "--seed", "1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace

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
    std::printf("figure: race_bench_peak_rss_mb %s MB\n", format::fixed(race::peakRssMb(), 1).c_str());

    // The game's process: the median of five runs, and the largest peak among them.
    std::vector<double> walls;
    double peak = 0;
    for (int i = 0; i < 5; ++i) {
        const ProcessRun run = runGameProcess();
        if (!run.ok) {
            std::fprintf(stderr, "bench_race: %s --headless --ai-only --race 1 did not finish cleanly\n", COUNTERSTEER_GAME_EXE);
            return 1;
        }
        walls.push_back(run.wallSeconds);
        peak = std::max(peak, run.peakRssMb);
    }
    std::printf("figure: race_process_wall_s %s s\n", format::fixed(bench::median(walls), 3).c_str());
    std::printf("figure: race_peak_rss_mb %s MB\n", format::fixed(peak, 1).c_str());
    return result->allFinished() ? 0 : 1;
}

// Latency of PreferenceStore::save() on a realistic profile: the commit (flushed log) plus the
// refresh of the backup copy. Prints "figure:" lines; compare runs on the same machine.

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kProfileKeys = 300;  // a player deep into the garage: cars, paints, upgrades, records
constexpr int kWarmUp = 5;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[index];
}

// "figure: NAME_ms MEDIAN ms" and "figure: NAME_p95_ms P95 ms".
void printFigures(const char* name, const std::vector<double>& samples) {
    std::printf("figure: %s_ms %.3f ms\n", name, percentile(samples, 0.5));
    std::printf("figure: %s_p95_ms %.3f ms\n", name, percentile(samples, 0.95));
}

// Times `repetitions` saves that each change `keysPerSave` keys.
std::vector<double> timeSaves(cs::PreferenceStore& store, int keysPerSave, int repetitions) {
    std::vector<double> samples;
    for (int rep = -kWarmUp; rep < repetitions; ++rep) {
        for (int k = 0; k < keysPerSave; ++k) store.setInt("garage/car" + std::to_string(k) + "/upgrades", rep + k);
        Clock::time_point start = Clock::now();
        if (!store.save()) {
            std::fprintf(stderr, "bench_prefs: save failed\n");
            std::exit(1);
        }
        if (rep >= 0) samples.push_back(millisecondsSince(start));
    }
    return samples;
}

}  // namespace

int main() {
    cs::Log::setMinimumLevel(cs::LogLevel::Warning);
    std::string pattern = (fs::temp_directory_path() / "cs-bench-prefs-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench_prefs: cannot make a temp folder\n");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path file = dir / "prefs.db";
    {
        auto store = cs::PreferenceStore::open(file);
        for (int k = 0; k < kProfileKeys; ++k)
            store->setString("profile/key" + std::to_string(k), std::string(40, static_cast<char>('a' + k % 26)));
        store->save();
    }

    std::vector<double> opens;
    for (int rep = 0; rep < 50; ++rep) {
        Clock::time_point start = Clock::now();
        auto store = cs::PreferenceStore::open(file);
        opens.push_back(millisecondsSince(start));
    }
    printFigures("prefs_open", opens);

    auto store = cs::PreferenceStore::open(file);
    printFigures("prefs_save_1_key", timeSaves(*store, 1, 300));
    printFigures("prefs_save_100_keys", timeSaves(*store, 100, 200));
    store.reset();

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}

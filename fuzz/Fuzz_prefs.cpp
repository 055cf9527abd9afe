// The preference store's open-and-read path over damaged files: each input becomes the store file,
// optionally with a log and a backup beside it, and the store must open (recovering or not), read
// every key, save and open again without a crash and without losing what it saved. Built by the
// fuzz preset; COUNTERSTEER_FUZZ_SEEDS=DIR makes it write its seed inputs to DIR and exit.
//
// Input: one flags byte (bit 0: a log follows, bit 1: a backup follows), then the store file,
// the log and the backup, each but the last preceded by its length (4 bytes, little-endian).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;

fs::path folder;  // where the files of one input are laid out

constexpr uint8_t kHasLog = 1, kHasBackup = 2;

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view takeSized(std::string_view& input) {
    if (input.size() < 4) {
        std::string_view all = input;
        input = {};
        return all;
    }
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(input[i]);
    input.remove_prefix(4);
    std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

void appendSized(std::string& out, const std::string& part) {
    const uint32_t length = static_cast<uint32_t>(part.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>(length >> (8 * i) & 0xff);
    out += part;
}

// A store with the kinds of keys the game keeps, as the seeds start from.
void fillStore(cs::PreferenceStore& store) {
    store.setInt("Coins", 40);
    store.setInt("Money", 12500);
    store.setInt("CurrentLevel", 3);
    store.setInt("SelectedVehicle", 2);
    store.setInt("LevelUnlocked_L2", 1);
    store.setFloat("Kestrel_BodyColor_R", 0.9f);
    store.setFloat("Track1_BestLap", 71.25f);
    store.setString("LastRewardTime", "2024-06-01");
    store.setString("Notes", std::string(5000, 'n'));  // continues over more pages
}

void writeSeeds(const fs::path& out) {
    fs::create_directories(out);
    const fs::path scratch = folder / "seed";
    fs::create_directories(scratch);
    const fs::path file = scratch / "prefs.db";
    {
        auto store = cs::PreferenceStore::open(file);
        fillStore(*store);
        store->save();
    }
    const std::string clean = readFile(file);
    writeFile(out / "clean", std::string(1, '\0') + clean);
    writeFile(out / "clean-with-backup", std::string(1, kHasBackup) + [&] {
        std::string s;
        appendSized(s, clean);
        return s + readFile(fs::path(file) += ".backup");
    }());
    {
        // A save that is still only in the log, as after a crash.
        auto store = cs::PreferenceStore::open(file);
        store->setInt("Coins", 41);
        store->setString("Notes", std::string(3000, 'm'));
        store->save();
        std::string s(1, kHasLog);
        appendSized(s, readFile(file));
        s += readFile(fs::path(file) += "-wal");
        writeFile(out / "with-log", s);
    }
    fs::remove_all(scratch);
}

void clearFolder() {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cs::Log::setSink([](const cs::LogLine&) {});
    const char* tmp = std::getenv("TMPDIR");
    // Memory-backed where there is one: the store flushes every file it writes.
    folder = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : (tmp ? tmp : "/tmp")) /
             ("countersteer-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    if (const char* seeds = std::getenv("COUNTERSTEER_FUZZ_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) return 0;
    const uint8_t flags = static_cast<uint8_t>(input.front());
    input.remove_prefix(1);
    clearFolder();
    const fs::path file = folder / "prefs.db";
    const bool more = flags & (kHasLog | kHasBackup);
    writeFile(file, more ? takeSized(input) : input);
    if (flags & kHasLog) writeFile(fs::path(file) += "-wal", flags & kHasBackup ? takeSized(input) : input);
    if (flags & kHasBackup) writeFile(fs::path(file) += ".backup", input);

    auto store = cs::PreferenceStore::open(file);
    size_t reads = 0;
    for (const cs::PreferenceStore::Entry& e : store->entries()) {
        reads += store->getInt(e.key) != 0;
        reads += store->getFloat(e.key) != 0;
        reads += store->getString(e.key).size();
    }
    store->setInt("Coins", static_cast<int>(reads));
    const bool saved = store->save();
    const bool persistent = store->isPersistent();
    store.reset();
    // Whatever was found, a store that took a save keeps it.
    if (persistent && saved && cs::PreferenceStore::open(file)->getInt("Coins", -1) != static_cast<int>(reads)) std::abort();
    return 0;
}

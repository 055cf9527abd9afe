// Flips one byte of a preference store at a time, opens the damaged file as the game would with no
// backup beside it (so every value comes from what the store can still read of the file), and
// counts what each flip costs: every value kept, some lost, all lost, or a value that reads back
// different (SQLite keeps no checksums, so a flip inside a value can pass every check).
//
//   build/release/tools/prefs_sweep/prefs_flip_sweep STORE [--xor BYTE] [--from N --to N] [--list]
//
// STORE is a store the game wrote, e.g. after
//   build/release/app/countersteer --headless --scene MainMenu --data-dir D --pref Money=int:20000
//       --dev --input-script tests/app/scripts/garage_loop.input --seconds 22
// (D/prefs.db). Without --from/--to every offset is flipped; the counts are printed for the whole
// file and for the first page's header (0-99 and the page header after it) and its schema row.
// --list prints one line per flip that loses or alters something. Prints "figure:" lines.

#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using cs::PreferenceStore;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool sameValue(const PreferenceStore::Entry& a, const PreferenceStore::Entry& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case PreferenceStore::Type::Int: return a.intValue == b.intValue;
        // A NaN is the same NaN.
        case PreferenceStore::Type::Float: return a.floatValue == b.floatValue || (a.floatValue != a.floatValue && b.floatValue != b.floatValue);
        case PreferenceStore::Type::String: return a.stringValue == b.stringValue;
    }
    return false;
}

enum class Outcome { AllKept, SomeLost, AllLost, Altered };

struct Tally {
    const char* name;
    size_t from, to;  // offsets, inclusive
    int counts[4] = {};
    int flips = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STORE [--xor BYTE] [--from N --to N] [--list]\n", argv[0]);
        return 2;
    }
    const fs::path store = argv[1];
    unsigned flip = 0xff;
    long from = -1, to = -1;
    bool list = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--xor" && i + 1 < argc) flip = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 0)) & 0xff;
        else if (arg == "--from" && i + 1 < argc) from = std::strtol(argv[++i], nullptr, 0);
        else if (arg == "--to" && i + 1 < argc) to = std::strtol(argv[++i], nullptr, 0);
        else if (arg == "--list") list = true;
        else {
            std::fprintf(stderr, "prefs_flip_sweep: unknown argument \"%s\"\n", arg.c_str());
            return 2;
        }
    }
    if (flip == 0) {
        std::fprintf(stderr, "prefs_flip_sweep: --xor 0 flips nothing\n");
        return 2;
    }
    cs::Log::setSink([](const cs::LogLine&) {});

    const fs::path scratch = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : "/tmp") /
                             ("countersteer-flip-sweep-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path file = scratch / "prefs.db";
    auto clearScratch = [&] {
        for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
    };

    const std::string original = readFile(store);
    if (original.empty()) {
        std::fprintf(stderr, "prefs_flip_sweep: %s is empty or cannot be read\n", store.c_str());
        return 1;
    }
    // The values as the store reads the undamaged file.
    writeFile(file, original);
    std::vector<PreferenceStore::Entry> expected = PreferenceStore::open(file)->entries();
    clearScratch();
    if (expected.empty()) {
        std::fprintf(stderr, "prefs_flip_sweep: %s holds no values\n", store.c_str());
        return 1;
    }

    const size_t last = original.size() - 1;
    const size_t begin = from >= 0 ? static_cast<size_t>(from) : 0;
    const size_t end = to >= 0 ? std::min(static_cast<size_t>(to), last) : last;
    // The first page holds the file's header and the table's row in the schema, which SQLite
    // needs before it can read any row; the schema row sits at the end of the page.
    std::vector<Tally> tallies = {{"file", begin, end}, {"header", 0, 109}, {"schema_row", 3986, 4090}};

    for (size_t offset = begin; offset <= end; ++offset) {
        std::string bytes = original;
        bytes[offset] = static_cast<char>(static_cast<unsigned char>(bytes[offset]) ^ flip);
        writeFile(file, bytes);
        std::vector<PreferenceStore::Entry> got = PreferenceStore::open(file)->entries();
        clearScratch();

        int kept = 0;
        bool altered = false;
        size_t g = 0;
        for (const PreferenceStore::Entry& want : expected) {
            while (g < got.size() && got[g].key < want.key) {
                altered = true;  // a key that was not there
                ++g;
            }
            if (g < got.size() && got[g].key == want.key) {
                if (sameValue(got[g], want)) ++kept;
                else altered = true;
                ++g;
            }
        }
        if (g < got.size()) altered = true;
        const Outcome outcome = altered ? Outcome::Altered
                                : kept == static_cast<int>(expected.size()) ? Outcome::AllKept
                                : kept == 0                                 ? Outcome::AllLost
                                                                            : Outcome::SomeLost;
        for (Tally& t : tallies)
            if (offset >= t.from && offset <= t.to) {
                ++t.counts[static_cast<int>(outcome)];
                ++t.flips;
            }
        if (list && outcome != Outcome::AllKept) {
            static const char* const names[] = {"all kept", "some lost", "all lost", "altered"};
            std::printf("offset %zu: %s (%d of %zu kept)\n", offset, names[static_cast<int>(outcome)], kept, expected.size());
        }
    }
    fs::remove_all(scratch);

    std::printf("%zu values, %zu bytes, each byte xor 0x%02x, opened without a backup\n", expected.size(), original.size(), flip);
    for (const Tally& t : tallies) {
        if (t.flips == 0) continue;
        std::printf("%-10s offsets %zu-%zu: %d flips: %d keep every value, %d lose some, %d lose all, %d alter a value\n",
                    t.name, t.from, std::min(t.to, end), t.flips, t.counts[0], t.counts[1], t.counts[2], t.counts[3]);
        std::printf("figure: prefs_flip_%s_all_kept %d count\n", t.name, t.counts[0]);
        std::printf("figure: prefs_flip_%s_some_lost %d count\n", t.name, t.counts[1]);
        std::printf("figure: prefs_flip_%s_all_lost %d count\n", t.name, t.counts[2]);
        std::printf("figure: prefs_flip_%s_altered %d count\n", t.name, t.counts[3]);
    }
    return 0;
}

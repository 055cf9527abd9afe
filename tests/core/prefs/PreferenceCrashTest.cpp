#include "core/prefs/PreferenceStore.h"

#include "PrefsTestSupport.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The test forks a few hundred times, and a fork costs in proportion to the parent's resident
// memory. Under AddressSanitizer that is mostly the quarantine of freed blocks (256 MB by
// default), which would more than double the test's time; 16 MB still holds every block freed
// within a round of the test. Unused in builds without the sanitizer.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace cs {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr int kKills = 210;
// Every so often the writer starts on a first run with no file, so kills also land while the
// file is being created.
constexpr int kFirstRunEvery = 10;

// The process the test kills: counts up, saving after every step and reporting each save that
// returned on `ackFd`. Each save also rewrites one of 40 bulky keys, so the file spans several
// pages and a commit writes more than one page to the log.
[[noreturn]] void runWriter(const fs::path& file, int ackFd) {
    Log::setSink([](const LogLine&) {});
    auto store = PreferenceStore::open(file);
    if (!store->isPersistent()) _exit(3);
    int counter = store->getInt("counter");
    const std::string bulk(300, 'b');
    for (;;) {
        ++counter;
        store->setInt("counter", counter);
        store->setString("counter/copy", std::to_string(counter));
        store->setString("bulk/" + std::to_string(counter % 40), bulk);
        if (!store->save()) _exit(4);
        if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(5);
    }
}

struct Writer {
    pid_t pid = -1;
    int ackFd = -1;         // read end of the acknowledgement pipe
    std::vector<int> acks;  // acknowledged saves read so far, in order
};

Writer startWriter(const fs::path& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        runWriter(file, fds[1]);
    }
    close(fds[1]);
    return {pid, fds[0], {}};
}

// Waits for the writer's first acknowledged save. A writer that never gets there (it failed, or
// hangs) fails the test instead of hanging it.
bool awaitFirstSave(Writer& writer) {
    pollfd ready{writer.ackFd, POLLIN, 0};
    int value = 0;
    if (poll(&ready, 1, 10000) != 1 || read(writer.ackFd, &value, sizeof value) != sizeof value) return false;
    writer.acks.push_back(value);
    return true;
}

// Kills the writer and collects the rest of its acknowledgements.
void killWriter(Writer& writer) {
    kill(writer.pid, SIGKILL);
    int status = 0;
    waitpid(writer.pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    int value = 0;
    // Each acknowledgement is one write of a few bytes, which a pipe never splits.
    while (read(writer.ackFd, &value, sizeof value) == sizeof value) writer.acks.push_back(value);
    close(writer.ackFd);
}

// How long a writer takes from fork to its first acknowledged save, and per save after that.
struct Pace {
    microseconds toFirstSave;
    microseconds perSave;
};

Pace measurePace(const fs::path& file) {
    Clock::time_point start = Clock::now();
    Writer writer = startWriter(file);
    bool saved = awaitFirstSave(writer);
    auto toFirstSave = std::chrono::duration_cast<microseconds>(Clock::now() - start);
    constexpr microseconds kWatch(50000);
    std::this_thread::sleep_for(kWatch);
    killWriter(writer);
    EXPECT_TRUE(saved);
    return {toFirstSave, kWatch / std::max<size_t>(writer.acks.size(), 2)};
}

std::string firstWarning(const LogCapture& cap) {
    for (const LogLine& line : cap.lines())
        if (line.level >= LogLevel::Warning) return line.message;
    return {};
}

TEST(PreferenceStore, KilledWriterNeverLosesAnAcknowledgedSave) {
    test::TempDir dir;
    fs::path file = dir / "prefs.db";
    const fs::path backupFile = fs::path(file) += ".backup";
    const Pace pace = measurePace(file);

    // One kill in three lands in the writer's start-up: creating or checking the file, folding
    // in the log the last kill left, the backup at open, the first save. The others land in its
    // save loop, after its first acknowledged save: in the commit or in the backup copy.
    // The delays scale with this machine's pace, capped so a slow disk cannot stretch the test.
    const microseconds startUpSpan = std::clamp(pace.toFirstSave, microseconds(1000), microseconds(50000));
    const microseconds saveLoopSpan = std::clamp(3 * pace.perSave, microseconds(1000), microseconds(30000));
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", spans " + std::to_string(startUpSpan.count()) + " and " +
                 std::to_string(saveLoopSpan.count()) + " us");
    std::mt19937 random(seed);
    auto upTo = [&random](microseconds span) {
        return microseconds(std::uniform_int_distribution<long>(0, span.count())(random));
    };

    int onDisk = PreferenceStore::open(file)->getInt("counter");  // what the last look at the file found
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        if (round % kFirstRunEvery == kFirstRunEvery - 1) {
            for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
            onDisk = 0;
        }
        const bool duringStartUp = round % 3 == 0;
        Writer writer = startWriter(file);
        bool saved = duringStartUp || awaitFirstSave(writer);
        if (saved) std::this_thread::sleep_for(upTo(duringStartUp ? startUpSpan : saveLoopSpan));
        killWriter(writer);
        ASSERT_TRUE(saved) << "the writer never acknowledged a save";
        const int acknowledged = writer.acks.empty() ? onDisk : writer.acks.back();

        // What the killed writer left, looked at with SQLite directly before the store touches it.
        // (A writer killed early in a first run may have left no file yet.)
        test::RawLook left, backup;
        if (fs::exists(file)) left = test::lookAt(file, dir / "look", "counter");
        if (fs::exists(backupFile)) backup = test::lookAt(backupFile, dir / "look", "counter");
        ASSERT_EQ(left.integrity, "ok");
        ASSERT_EQ(backup.integrity, "ok");

        LogCapture cap;
        auto store = PreferenceStore::open(file);
        ASSERT_EQ(cap.count("", LogLevel::Warning), 0) << firstWarning(cap);
        ASSERT_TRUE(store->isPersistent());
        int counter = store->getInt("counter");
        // Both keys of a save land together or not at all.
        ASSERT_EQ(store->getString("counter/copy", "0"), std::to_string(counter));
        // The save in flight at the kill may or may not have landed; every acknowledged one has.
        ASSERT_GE(counter, acknowledged);
        ASSERT_LE(counter, acknowledged + 1);
        ASSERT_EQ(left.counter.value_or(0), counter);
        // The backup is the file's state or, when the kill fell between a commit and its copy,
        // the save before.
        ASSERT_GE(backup.counter.value_or(0), counter - 1);
        ASSERT_LE(backup.counter.value_or(0), counter);
        onDisk = counter;
    }
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "prefs.db.damaged-").empty());
}

}  // namespace
}  // namespace cs

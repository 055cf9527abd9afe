#pragma once
// A disk in memory for the preference store and SQLite (through a VFS of its own), that keeps
// track of what has been flushed: every write, truncation, new name and rename stays volatile
// until the file (or, for names, the folder) is flushed. The power can be cut before any step;
// after the restart only what was flushed is certain, and each unflushed write is kept, lost or
// torn sector by sector. It can also be made read-only or given a capacity, as a full or
// write-protected phone storage would be.

#include "core/prefs/PreferenceDisk.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

struct sqlite3_vfs;

namespace cs::test {

class SimulatedDisk final : public PreferenceDisk {
public:
    SimulatedDisk();
    ~SimulatedDisk() override;
    SimulatedDisk(const SimulatedDisk&) = delete;
    SimulatedDisk& operator=(const SimulatedDisk&) = delete;

    [[nodiscard]] const char* sqliteVfs() const override { return name_.c_str(); }

    bool kind(const std::filesystem::path& path, Kind& kind, std::string& why) override;
    bool createFolders(const std::filesystem::path& folder, std::string& why) override;
    bool fileSize(const std::filesystem::path& file, std::uint64_t& size, std::string& why) override;
    bool modifiedTime(const std::filesystem::path& file, std::filesystem::file_time_type& time, std::string& why) override;
    bool remove(const std::filesystem::path& path, std::string& why) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) override;
    bool syncFile(const std::filesystem::path& file, std::string& why) override;
    bool syncFolder(const std::filesystem::path& folder, std::string& why) override;
    bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) override;
    std::vector<std::string> names(const std::filesystem::path& folder) override;

    // Faults.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    /// Bytes all files together may hold; writes past it fail as on a full disk.
    void setCapacity(size_t bytes) { capacity_ = bytes; }
    /// Bytes all files hold now.
    [[nodiscard]] size_t used() const;

    // Power cuts.
    /// Steps that change the disk (writes, truncations, flushes, new names, renames, removals) so far.
    [[nodiscard]] long long steps() const { return steps_; }
    /// Step number `step` and every one after it fail: the power is gone. -1: never.
    void cutPowerAt(long long step) { cutAt_ = step; }
    [[nodiscard]] bool powerOff() const { return cutAt_ >= 0 && steps_ >= cutAt_; }
    enum class Loss {
        Everything,  // every unflushed change is lost
        Random,      // each is kept, lost or (writes) torn at 512-byte sectors
    };
    /// The disk as a restart finds it after the cut; the power is back on and nothing is open.
    void restart(Loss loss, std::mt19937& random);

    /// Contents of a file as the disk holds it now (empty if absent).
    [[nodiscard]] std::string contents(const std::string& file) const;
    [[nodiscard]] bool exists(const std::string& file) const { return names_.count(file) > 0; }

    struct Handle;  // an open file, as SQLite holds it

private:
    struct Change {
        bool truncate = false;
        size_t offset = 0;  // a write's offset, or a truncation's new size
        std::string bytes;
    };
    struct Inode {
        std::string data;     // as programs see it
        std::string durable;  // as it was at its last flush
        std::vector<Change> pending;
        long long modified = 0;  // the disk's clock at the last write or truncation
    };
    struct Shm {
        std::vector<std::unique_ptr<char[]>> regions;
    };
    friend struct SimulatedDiskVfs;

    bool step(std::string& why);  // counts one changing step; false when the power is off
    bool roomFor(size_t bytes) const;
    void write(Inode& inode, size_t offset, const std::string& bytes);
    void truncate(Inode& inode, size_t size);
    static void flush(Inode& inode);

    std::string name_;
    std::unique_ptr<sqlite3_vfs> vfs_;
    std::map<std::string, std::shared_ptr<Inode>> names_;    // as programs see the folders
    std::map<std::string, std::shared_ptr<Inode>> durable_;  // as the folders were at their last flush
    std::set<std::string> folders_;
    std::map<std::string, Shm> shm_;  // SQLite's shared memory of each database in WAL mode
    long long steps_ = 0;
    long long clock_ = 0;  // ticks once per write or truncation: the modification times of the files
    long long cutAt_ = -1;
    bool readOnly_ = false;
    size_t capacity_ = static_cast<size_t>(-1);
    int lastError_ = 0;  // errno of the last failure, for SQLite's messages
};

}  // namespace cs::test

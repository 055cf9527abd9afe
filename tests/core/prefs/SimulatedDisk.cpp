/*
 * Keeps a disk in memory and serves it to SQLite through a registered VFS, and to C++ callers
 * through its own methods; both work on the same inodes. step() counts changing calls and refuses
 * them once the power is off. Contents exist twice, as programs see them (data) and as last
 * flushed (durable), with the changes between in pending; names_ and durable_ split the file names
 * the same way. A new file therefore outlasts a cut only after both its contents and its folder
 * are flushed. restart() rebuilds the disk from the durable half and, if asked, a random part of
 * the pending changes.
 */
#include "SimulatedDisk.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace cs::test {
namespace fs = std::filesystem;

namespace {
// Both the size SQLite is told and the unit in which restart() tears writes. The two must agree,
// since SQLite plans for damage by the size it is told.
constexpr size_t kSector = 512;
// SQLite finds a VFS by name, so disks alive at the same time need different ones.
std::atomic<int> diskCount{0};

// "/phone/data/prefs.db" gives "/phone/data" and a bare "prefs.db" gives ".". Callers compare the
// result as text, so a folder has to be spelt the same way, without a trailing slash.
std::string parentOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}
}  // namespace

// An open file as SQLite holds it.
struct SimulatedDisk::Handle {
    SimulatedDisk* disk = nullptr;
    // Shared with the disk's table of names, so a file that is removed or replaced while open
    // stays readable and writable through this handle, as on Unix.
    std::shared_ptr<Inode> inode;
    std::string name;  // empty for SQLite's nameless temporary files
    bool readOnly = false;
    bool deleteOnClose = false;
    bool syncFolderOnFirstSync = false;  // a new journal or log: its name is flushed with its first flush
};

namespace {
// SQLite allocates szOsFile raw bytes and passes them around as an sqlite3_file, so base must come
// first for the casts to hold. No constructor runs on that memory, which is why the C++ members
// live in a separate Handle.
struct SimFile {
    sqlite3_file base;
    SimulatedDisk::Handle* handle;
};
}  // namespace

// The VFS's C entry points; a friend, so they reach the disk's state.
struct SimulatedDiskVfs {
    using Handle = SimulatedDisk::Handle;
    static SimulatedDisk& diskOf(sqlite3_vfs* vfs) { return *static_cast<SimulatedDisk*>(vfs->pAppData); }
    static Handle& handleOf(sqlite3_file* file) { return *reinterpret_cast<SimFile*>(file)->handle; }

    // Keeps the errno for xGetLastError and hands back the SQLite code, so a caller can report
    // both in one return statement.
    static int fail(SimulatedDisk& disk, int code, int error) {
        disk.lastError_ = error;
        return code;
    }
    // A changing step of a file with a name; nameless temporary files cannot outlive a cut anyway.
    static bool step(Handle& h) {
        // Nameless files use up no step number, so no cut is spent on a change that could not
        // matter after a restart.
        std::string ignored;
        return h.name.empty() ? !h.disk->powerOff() : h.disk->step(ignored);
    }

    // Closing flushes nothing: writes that were not synced stay pending in the inode and can still
    // be lost.
    static int close(sqlite3_file* file) {
        Handle* h = reinterpret_cast<SimFile*>(file)->handle;
        if (h->deleteOnClose && !h->name.empty() && !h->disk->powerOff()) h->disk->names_.erase(h->name);
        delete h;
        return SQLITE_OK;
    }
    static int read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
        Handle& h = handleOf(file);
        if (h.disk->powerOff()) return fail(*h.disk, SQLITE_IOERR_READ, EIO);
        const std::string& data = h.inode->data;
        // Reading 100 bytes at offset 50 of a 120-byte file gives 70. The offset is compared
        // first, because past the end the subtraction would wrap around to a huge size.
        size_t have = offset < static_cast<sqlite3_int64>(data.size()) ? std::min<size_t>(amount, data.size() - offset) : 0;
        if (have) std::memcpy(out, data.data() + offset, have);
        if (have < static_cast<size_t>(amount)) {
            // SQLite requires the missing part of a short read to be zeroed, and relies on that
            // when it reads a new or empty file.
            std::memset(static_cast<char*>(out) + have, 0, amount - have);
            return SQLITE_IOERR_SHORT_READ;
        }
        return SQLITE_OK;
    }
    static int write(sqlite3_file* file, const void* bytes, int amount, sqlite3_int64 offset) {
        Handle& h = handleOf(file);
        SimulatedDisk& disk = *h.disk;
        if (disk.readOnly_ || h.readOnly) return fail(disk, SQLITE_IOERR_WRITE, EROFS);
        const size_t end = static_cast<size_t>(offset) + amount;
        // Only growth needs room, so overwriting existing bytes works on a full disk. This and the
        // read-only test come before step(), so a refused write does not count as one.
        if (end > h.inode->data.size() && !disk.roomFor(end - h.inode->data.size())) return fail(disk, SQLITE_FULL, ENOSPC);
        if (!step(h)) return fail(disk, SQLITE_IOERR_WRITE, EIO);
        disk.write(*h.inode, offset, std::string(static_cast<const char*>(bytes), amount));
        return SQLITE_OK;
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        Handle& h = handleOf(file);
        if (h.disk->readOnly_ || h.readOnly) return fail(*h.disk, SQLITE_IOERR_TRUNCATE, EROFS);
        if (!step(h)) return fail(*h.disk, SQLITE_IOERR_TRUNCATE, EIO);
        h.disk->truncate(*h.inode, size);
        return SQLITE_OK;
    }
    static int sync(sqlite3_file* file, int) {
        Handle& h = handleOf(file);
        // The step comes before the flush: if the power fails here, the changes are still pending
        // and may be lost.
        if (!step(h)) return fail(*h.disk, SQLITE_IOERR_FSYNC, EIO);
        SimulatedDisk::flush(*h.inode);
        if (h.syncFolderOnFirstSync) {
            // The folder flush is a second step, so a cut can fall between the two and leave a new
            // log whose contents are durable but whose name is not.
            h.syncFolderOnFirstSync = false;
            std::string why;
            if (!h.disk->syncFolder(parentOf(h.name), why)) return fail(*h.disk, SQLITE_IOERR_DIR_FSYNC, EIO);
        }
        return SQLITE_OK;
    }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
        Handle& h = handleOf(file);
        if (h.disk->powerOff()) return fail(*h.disk, SQLITE_IOERR_FSTAT, EIO);
        *size = static_cast<sqlite3_int64>(h.inode->data.size());
        return SQLITE_OK;
    }
    // One process, one thread: the locks SQLite asks for are always free.
    static int lock(sqlite3_file*, int) { return SQLITE_OK; }
    static int unlock(sqlite3_file*, int) { return SQLITE_OK; }
    static int checkReservedLock(sqlite3_file*, int* reserved) {
        *reserved = 0;
        return SQLITE_OK;
    }
    // Tells SQLite that the request is not handled here, so it falls back to its default
    // behaviour.
    static int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
    static int sectorSize(sqlite3_file*) { return static_cast<int>(kSector); }
    // No promises: SQLite must assume writes can tear and land in any order.
    static int deviceCharacteristics(sqlite3_file*) { return 0; }

    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
        Handle& h = handleOf(file);
        // Kept by file name on the disk, not in the handle, so that connections to one database
        // share the same WAL index.
        SimulatedDisk::Shm& shm = h.disk->shm_[h.name];
        if (static_cast<int>(shm.regions.size()) <= region) {
            // Without extend SQLite is only asking whether the region exists; a null pointer with
            // SQLITE_OK is the answer for no.
            if (!extend) {
                *out = nullptr;
                return SQLITE_OK;
            }
            while (static_cast<int>(shm.regions.size()) <= region) {
                // Each region is its own allocation, so pointers SQLite already holds stay valid
                // when the list grows.
                shm.regions.emplace_back(new char[size]);
                std::memset(shm.regions.back().get(), 0, size);
            }
        }
        *out = shm.regions[region].get();
        return SQLITE_OK;
    }
    static int shmLock(sqlite3_file*, int, int, int) { return SQLITE_OK; }
    static void shmBarrier(sqlite3_file*) {}
    static int shmUnmap(sqlite3_file* file, int deleteFlag) {
        Handle& h = handleOf(file);
        if (deleteFlag) h.disk->shm_.erase(h.name);
        return SQLITE_OK;
    }

    static const sqlite3_io_methods* methods() {
        // Version 2 of the table brings the shared-memory calls that WAL mode needs. The two nulls
        // are the memory-mapping calls of version 3, which SQLite does not look at here.
        static const sqlite3_io_methods m = {
            2, close, read, write, truncate, sync, fileSize, lock, unlock, checkReservedLock, fileControl,
            sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, nullptr, nullptr,
        };
        return &m;
    }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        SimulatedDisk& disk = diskOf(vfs);
        // SQLite calls xClose after a failed open if this is set. It stays null until the handle
        // is complete, so the error paths below can delete the handle themselves.
        file->pMethods = nullptr;
        auto* h = new Handle;
        h->disk = &disk;
        h->deleteOnClose = flags & SQLITE_OPEN_DELETEONCLOSE;
        if (disk.powerOff()) {
            delete h;
            return fail(disk, SQLITE_CANTOPEN, EIO);
        }
        if (!name) {
            // Never entered in names_, so it disappears with its handle, takes no space in used()
            // and is unknown to restart().
            h->inode = std::make_shared<SimulatedDisk::Inode>();
        } else {
            h->name = name;
            auto it = disk.names_.find(h->name);
            if (it == disk.names_.end()) {
                std::string why;
                if (!(flags & SQLITE_OPEN_CREATE) || !disk.folders_.count(parentOf(h->name))) {
                    delete h;
                    return fail(disk, SQLITE_CANTOPEN, ENOENT);
                }
                if (disk.readOnly_) {
                    delete h;
                    return fail(disk, SQLITE_CANTOPEN, EROFS);
                }
                if (!disk.step(why)) {
                    delete h;
                    return fail(disk, SQLITE_CANTOPEN, EIO);
                }
                h->inode = std::make_shared<SimulatedDisk::Inode>();
                // The name exists only for running programs so far; it reaches durable_ when its
                // folder is synced.
                disk.names_[h->name] = h->inode;
                // As SQLite's own Unix VFS does for a new journal or log.
                h->syncFolderOnFirstSync = flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL);
            } else if (flags & SQLITE_OPEN_EXCLUSIVE) {
                delete h;
                return fail(disk, SQLITE_CANTOPEN, EEXIST);
            } else {
                h->inode = it->second;
            }
        }
        h->readOnly = (flags & SQLITE_OPEN_READONLY) || disk.readOnly_;
        // Opening an existing file for writing on read-only storage succeeds, but the flags tell
        // SQLite that it got a read-only file.
        if (outFlags) *outFlags = h->readOnly ? (flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY : flags;
        reinterpret_cast<SimFile*>(file)->handle = h;
        file->pMethods = methods();
        return SQLITE_OK;
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
        SimulatedDisk& disk = diskOf(vfs);
        if (!disk.names_.count(name)) return SQLITE_IOERR_DELETE_NOENT;
        std::string why;
        // SimulatedDisk::remove has already set lastError_, to EROFS or EIO, so that value is
        // passed on unchanged.
        if (!disk.remove(name, why)) return fail(disk, SQLITE_IOERR_DELETE, disk.lastError_);
        // A step of its own: if the power fails between the two, the name is gone from names_ but
        // still in durable_, and the file returns after the restart.
        if (syncFolder && !disk.syncFolder(parentOf(name), why)) return fail(disk, SQLITE_IOERR_DIR_FSYNC, EIO);
        return SQLITE_OK;
    }
    static int access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
        SimulatedDisk& disk = diskOf(vfs);
        if (disk.powerOff()) return fail(disk, SQLITE_IOERR_ACCESS, EIO);
        auto it = disk.names_.find(name);
        // Like the Unix VFS: an empty journal counts as none.
        bool present = it != disk.names_.end() && !it->second->data.empty();
        *result = flags == SQLITE_ACCESS_READWRITE ? present && !disk.readOnly_ : present;
        return SQLITE_OK;
    }
    // Paths are taken as they are, with no resolving of ".." or links. They are the keys of
    // names_, so one file must always be spelt the same way.
    static int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
        sqlite3_snprintf(size, out, "%s", name);
        return SQLITE_OK;
    }
    static int randomness(sqlite3_vfs*, int size, char* out) {
        // Borrowed from the default VFS, which is what a null name finds. That works because this
        // VFS is never registered as the default; otherwise the call would end up here again.
        return sqlite3_vfs_find(nullptr)->xRandomness(sqlite3_vfs_find(nullptr), size, out);
    }
    // Claims the whole wait without waiting, so SQLite's retries cost the tests no time.
    static int sleep(sqlite3_vfs*, int microseconds) { return microseconds; }
    static int currentTime(sqlite3_vfs*, double* now) {
        return sqlite3_vfs_find(nullptr)->xCurrentTime(sqlite3_vfs_find(nullptr), now);
    }
    static int lastError(sqlite3_vfs* vfs, int, char*) { return diskOf(vfs).lastError_; }
};

SimulatedDisk::SimulatedDisk() : name_("countersteer-simulated-disk-" + std::to_string(diskCount++)) {
    vfs_ = std::make_unique<sqlite3_vfs>();
    *vfs_ = {};
    vfs_->iVersion = 1;
    vfs_->szOsFile = sizeof(SimFile);
    vfs_->mxPathname = 512;
    // SQLite keeps this pointer and the one to the disk below, so the name must not change and the
    // object must not move while the VFS is registered.
    vfs_->zName = name_.c_str();
    vfs_->pAppData = this;
    vfs_->xOpen = SimulatedDiskVfs::open;
    vfs_->xDelete = SimulatedDiskVfs::remove;
    vfs_->xAccess = SimulatedDiskVfs::access;
    vfs_->xFullPathname = SimulatedDiskVfs::fullPathname;
    vfs_->xRandomness = SimulatedDiskVfs::randomness;
    vfs_->xSleep = SimulatedDiskVfs::sleep;
    vfs_->xCurrentTime = SimulatedDiskVfs::currentTime;
    vfs_->xGetLastError = SimulatedDiskVfs::lastError;
    // The 0 keeps the system's VFS as the default, so other databases in the process do not land
    // on this disk.
    sqlite3_vfs_register(vfs_.get(), 0);
}

// SQLite holds a raw pointer to the VFS, so it is taken off the list before the memory is freed.
// Connections on this disk must be closed by then.
SimulatedDisk::~SimulatedDisk() { sqlite3_vfs_unregister(vfs_.get()); }

// Refused steps are not counted, so after a full run steps() is the number of places where a cut
// can fall.
bool SimulatedDisk::step(std::string& why) {
    if (powerOff()) {
        lastError_ = EIO;
        why = "the power is off";
        return false;
    }
    ++steps_;
    return true;
}

size_t SimulatedDisk::used() const {
    std::set<const Inode*> counted;
    size_t total = 0;
    // Sums what programs see, flushed or not, and counts an inode once even if two names lead to
    // it.
    for (const auto& [name, inode] : names_)
        if (counted.insert(inode.get()).second) total += inode->data.size();
    return total;
}

// The largest size_t stands for no limit.
bool SimulatedDisk::roomFor(size_t bytes) const { return capacity_ == static_cast<size_t>(-1) || used() + bytes <= capacity_; }

// Programs see the bytes at once, while a copy waits in pending for a flush. Writing past the end
// fills the gap with zeros: 10 bytes at offset 100 of an empty file make it 110 long.
void SimulatedDisk::write(Inode& inode, size_t offset, const std::string& bytes) {
    if (inode.data.size() < offset + bytes.size()) inode.data.resize(offset + bytes.size(), '\0');
    inode.data.replace(offset, bytes.size(), bytes);
    inode.pending.push_back({false, offset, bytes});
    // A counter, not a clock: times only tell which change came later.
    inode.modified = ++clock_;
}

void SimulatedDisk::truncate(Inode& inode, size_t size) {
    inode.data.resize(size, '\0');
    // For a truncation the offset field carries the new size.
    inode.pending.push_back({true, size, {}});
    inode.modified = ++clock_;
}

// Makes the contents lasting, not the name; that takes syncFolder().
void SimulatedDisk::flush(Inode& inode) {
    inode.durable = inode.data;
    inode.pending.clear();
}

bool SimulatedDisk::kind(const fs::path& path, Kind& kind, std::string& why) {
    if (powerOff()) {
        why = "the power is off";
        return false;
    }
    // A missing path is an answer, not a failure: the call returns false only when the power is
    // off.
    kind = names_.count(path.string()) ? Kind::File : folders_.count(path.string()) ? Kind::Folder : Kind::Missing;
    return true;
}

bool SimulatedDisk::createFolders(const fs::path& folder, std::string& why) {
    if (powerOff()) {
        why = "the power is off";
        return false;
    }
    // Works upwards from the deepest folder: for "/phone/data" it adds that, then "/phone", and
    // stops at the root. None of this counts as a step.
    for (fs::path f = folder; !f.empty() && f != f.root_path(); f = f.parent_path()) {
        if (folders_.count(f.string())) continue;
        if (readOnly_) {
            why = "cannot create the folder " + folder.string() + ": the storage is read-only";
            return false;
        }
        folders_.insert(f.string());  // folders themselves are taken as lasting at once
    }
    return true;
}

bool SimulatedDisk::fileSize(const fs::path& file, std::uint64_t& size, std::string& why) {
    auto it = names_.find(file.string());
    if (powerOff() || it == names_.end()) {
        why = "cannot read the size of " + file.string();
        return false;
    }
    size = it->second->data.size();
    return true;
}

bool SimulatedDisk::modifiedTime(const fs::path& file, fs::file_time_type& time, std::string& why) {
    auto it = names_.find(file.string());
    if (powerOff() || it == names_.end()) {
        why = "cannot read when " + file.string() + " changed";
        return false;
    }
    time = fs::file_time_type(fs::file_time_type::duration(it->second->modified));
    return true;
}

bool SimulatedDisk::remove(const fs::path& path, std::string& why) {
    const bool isFile = names_.count(path.string()) > 0;
    // Removing something that is not there succeeds without a step, as long as the power is on.
    if (!isFile && !folders_.count(path.string())) return !powerOff();
    if (readOnly_) {
        lastError_ = EROFS;
        why = "cannot remove " + path.string() + ": the storage is read-only";
        return false;
    }
    if (!step(why)) return false;
    if (isFile) names_.erase(path.string());
    else folders_.erase(path.string());
    return true;
}

bool SimulatedDisk::rename(const fs::path& from, const fs::path& to, std::string& why) {
    auto it = names_.find(from.string());
    if (it == names_.end()) {
        why = "cannot rename " + from.string() + ": it does not exist";
        return false;
    }
    if (readOnly_) {
        why = "cannot rename " + from.string() + ": the storage is read-only";
        return false;
    }
    if (!step(why)) return false;
    // Replaces an existing target in a single step. The inode moves along with its unflushed
    // changes, and until the folder is synced a restart brings back the old names.
    names_[to.string()] = it->second;
    names_.erase(from.string());
    return true;
}

bool SimulatedDisk::syncFile(const fs::path& file, std::string& why) {
    auto it = names_.find(file.string());
    if (it == names_.end()) {
        why = "cannot flush " + file.string() + ": it does not exist";
        return false;
    }
    if (!step(why)) return false;
    flush(*it->second);
    return true;
}

bool SimulatedDisk::syncFolder(const fs::path& folder, std::string& why) {
    if (!step(why)) return false;
    // The folder's old entries are dropped first, so that names removed or renamed away do not
    // come back after a cut. Other folders and deeper levels keep what they had.
    for (auto it = durable_.begin(); it != durable_.end();)
        it = parentOf(it->first) == folder.string() ? durable_.erase(it) : std::next(it);
    for (const auto& [name, inode] : names_)
        if (parentOf(name) == folder.string()) durable_[name] = inode;
    return true;
}

bool SimulatedDisk::copyFile(const fs::path& from, const fs::path& to, std::string& why) {
    auto it = names_.find(from.string());
    if (it == names_.end() || names_.count(to.string())) {
        why = "cannot copy " + from.string() + " to " + to.string();
        return false;
    }
    if (readOnly_) {
        why = "cannot copy " + from.string() + ": the storage is read-only";
        return false;
    }
    if (!roomFor(it->second->data.size())) {
        why = "cannot copy " + from.string() + ": the storage is full";
        return false;
    }
    if (!step(why)) return false;
    auto copy = std::make_shared<Inode>();
    // The copy is one pending change, so until syncFile() flushes it a restart can lose it whole
    // or tear it by sectors.
    write(*copy, 0, it->second->data);
    names_[to.string()] = copy;
    return true;
}

std::vector<std::string> SimulatedDisk::names(const fs::path& folder) {
    std::vector<std::string> result;
    for (const auto& [name, inode] : names_)
        if (parentOf(name) == folder.string()) result.push_back(fs::path(name).filename().string());
    return result;
}

// Starts from the names that were synced; a file whose name never was is gone, however well its
// contents were flushed.
void SimulatedDisk::restart(Loss loss, std::mt19937& random) {
    // What survived of each file whose name survived.
    std::map<const Inode*, std::shared_ptr<Inode>> rebuilt;
    for (const auto& [name, inode] : durable_) {
        // Two durable names can lead to one inode, for instance after a rename between folders
        // with only the new one synced. Both must then get the same survivor.
        if (rebuilt.count(inode.get())) continue;
        auto survivor = std::make_shared<Inode>();
        survivor->data = inode->durable;
        for (const Change& change : inode->pending) {
            if (loss == Loss::Everything) break;
            // 0 loses the change, 1 keeps it whole and 2 tears it. A truncation has no halves, so
            // it happens for 1 and 2 alike.
            const unsigned roll = random() % 3;
            if (roll == 0) continue;  // lost
            if (change.truncate) {
                survivor->data.resize(change.offset, '\0');
                continue;
            }
            // Sectors are cut from the start of the change: 1300 bytes go as 512, 512 and 276. For
            // a torn write each piece has an even chance.
            for (size_t at = 0; at < change.bytes.size(); at += kSector) {
                if (roll == 2 && random() % 2) continue;  // torn: this sector never reached the medium
                const size_t length = std::min(kSector, change.bytes.size() - at);
                const size_t offset = change.offset + at;
                // A later piece can land where an earlier one was lost; the hole between then
                // reads as zeros.
                if (survivor->data.size() < offset + length) survivor->data.resize(offset + length, '\0');
                survivor->data.replace(offset, length, change.bytes, at, length);
            }
        }
        // What came through is on the medium now and nothing is pending, so a second cut cannot
        // take it away.
        survivor->durable = survivor->data;
        rebuilt[inode.get()] = survivor;
    }
    names_.clear();
    // The survivors are new inodes. A handle opened before the restart still writes to the old
    // ones, so files have to be opened again.
    for (const auto& [name, inode] : durable_) names_[name] = rebuilt[inode.get()];
    durable_ = names_;
    // Shared memory does not outlast a power cut; SQLite rebuilds the WAL index from the log when
    // the database is next opened.
    shm_.clear();
    cutAt_ = -1;
}

// A missing file and an empty one both give an empty string.
std::string SimulatedDisk::contents(const std::string& file) const {
    auto it = names_.find(file);
    return it == names_.end() ? std::string() : it->second->data;
}

}  // namespace cs::test

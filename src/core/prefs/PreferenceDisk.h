#pragma once
// The file-system steps the preference store takes outside SQLite (look, rename, flush, copy,
// remove), and the SQLite VFS its connections use. The store runs on the real file system; a test
// can hand it a simulated disk that loses unflushed writes, fills up or turns read-only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cs {

class PreferenceDisk {
public:
    enum class Kind { Missing, File, Folder, Other };

    virtual ~PreferenceDisk() = default;

    /// The registered SQLite VFS every connection of the store opens with; nullptr for SQLite's default.
    [[nodiscard]] virtual const char* sqliteVfs() const { return nullptr; }

    // Each step returns false with `why` in plain words when it fails.
    virtual bool kind(const std::filesystem::path& path, Kind& kind, std::string& why) = 0;
    virtual bool createFolders(const std::filesystem::path& folder, std::string& why) = 0;
    virtual bool fileSize(const std::filesystem::path& file, std::uint64_t& size, std::string& why) = 0;
    /// When a file's contents last changed (a rename keeps it).
    virtual bool modifiedTime(const std::filesystem::path& file, std::filesystem::file_time_type& time, std::string& why) = 0;
    /// Removes a file or an empty folder; a path that is not there is no error.
    virtual bool remove(const std::filesystem::path& path, std::string& why) = 0;
    /// Renames over `to` in one step (the old file under `to` or the new one, never neither).
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) = 0;
    /// Flushes a file's contents to the storage device.
    virtual bool syncFile(const std::filesystem::path& file, std::string& why) = 0;
    /// Flushes a folder's list of names, so renames and new files in it survive a power cut.
    virtual bool syncFolder(const std::filesystem::path& folder, std::string& why) = 0;
    /// Copies a file to a new name that must not exist yet; the copy is not flushed.
    virtual bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) = 0;
    /// Names of the entries in a folder (empty if it cannot be read).
    [[nodiscard]] virtual std::vector<std::string> names(const std::filesystem::path& folder) = 0;

    /// The device's own file system.
    static PreferenceDisk& real();
};

}  // namespace cs

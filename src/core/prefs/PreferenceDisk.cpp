/*
 * Carries out the preference store's disk steps on the real file system. The std::filesystem calls
 * take an error_code, so a failure comes back as false with a reason in why instead of an
 * exception. Most steps build that reason in fail, while the two flushes share syncPath, which
 * works on a raw descriptor. The object holds no state, so one instance serves every caller.
 */
#include "core/prefs/PreferenceDisk.h"

#include "core/prefs/PreferenceFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace cs {
namespace fs = std::filesystem;

namespace {

class RealDisk final : public PreferenceDisk {
public:
    bool kind(const fs::path& path, Kind& kind, std::string& why) override {
        std::error_code ec;
        fs::file_status status = fs::status(path, ec);
        // Tested before ec because a missing path may set ec too, and would otherwise be reported
        // as a failure. Links are followed, so a dangling one counts as missing.
        if (status.type() == fs::file_type::not_found) {
            kind = Kind::Missing;
            return true;
        }
        if (ec) return fail(why, "cannot look at " + path.string(), ec);
        kind = fs::is_regular_file(status) ? Kind::File : fs::is_directory(status) ? Kind::Folder : Kind::Other;
        return true;
    }

    bool createFolders(const fs::path& folder, std::string& why) override {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Only ec decides: create_directories also returns false when the folder already exists.
        return !ec || fail(why, "cannot create the folder " + folder.string(), ec);
    }

    bool fileSize(const fs::path& file, std::uint64_t& size, std::string& why) override {
        std::error_code ec;
        size = fs::file_size(file, ec);
        return !ec || fail(why, "cannot read the size of " + file.string(), ec);
    }

    bool modifiedTime(const fs::path& file, fs::file_time_type& time, std::string& why) override {
        std::error_code ec;
        time = fs::last_write_time(file, ec);
        return !ec || fail(why, "cannot read when " + file.string() + " changed", ec);
    }

    bool remove(const fs::path& path, std::string& why) override {
        std::error_code ec;
        // A false result with ec clear means nothing was there, which counts as success.
        return fs::remove(path, ec) || !ec || fail(why, "cannot remove " + path.string(), ec);
    }

    bool rename(const fs::path& from, const fs::path& to, std::string& why) override {
        std::error_code ec;
        fs::rename(from, to, ec);
        return !ec || fail(why, "cannot rename " + from.string() + " to " + to.string(), ec);
    }

    bool syncFile(const fs::path& file, std::string& why) override { return syncPath(file, O_RDONLY, why); }

    bool syncFolder(const fs::path& folder, std::string& why) override {
        // A bare file name has an empty parent path, which open would reject, so it stands for the
        // current folder.
        return syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY, why);
    }

    bool copyFile(const fs::path& from, const fs::path& to, std::string& why) override {
        std::error_code ec;
        fs::copy_file(from, to, ec);
        return !ec || fail(why, "cannot copy " + from.string() + " to " + to.string(), ec);
    }

    std::vector<std::string> names(const fs::path& folder) override {
        std::vector<std::string> result;
        std::error_code ec;
        // An error while opening or advancing ends the loop, leaving the names gathered so far.
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec))
            result.push_back(it->path().filename().string());
        return result;
    }

private:
    // Always returns false, so callers can write "!ec || fail(...)"; ENOSPC gives "<step>: the
    // storage is full".
    static bool fail(std::string& why, const std::string& step, const std::error_code& ec) {
        why = step + ": " + prefs_detail::plainSystemError(ec.value());
        return false;
    }

    static bool syncPath(const fs::path& path, int flags, std::string& why) {
        int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fd < 0) {
            why = "cannot open " + path.string() + ": " + prefs_detail::plainSystemError(errno);
            return false;
        }
        bool ok = ::fsync(fd) == 0;
        // errno is read before close, which may overwrite it.
        if (!ok) why = "cannot flush " + path.string() + ": " + prefs_detail::plainSystemError(errno);
        ::close(fd);
        return ok;
    }
};

}  // namespace

PreferenceDisk& PreferenceDisk::real() {
    static RealDisk disk;
    return disk;
}

}  // namespace cs

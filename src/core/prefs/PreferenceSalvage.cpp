#include "core/prefs/PreferenceSalvage.h"

#include "core/prefs/PreferenceFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cs::prefs_detail {
namespace fs = std::filesystem;

namespace {

// The file format's fixed numbers (SQLite's "Database File Format" document).
constexpr size_t kFileHeaderSize = 100;  // page 1 starts with the file's header, then its b-tree page header
constexpr size_t kPageSizeAt = 16, kReservedAt = 20, kFreelistTrunkAt = 32, kFreelistCountAt = 36;
constexpr size_t kSmallestPage = 512, kLargestPage = 65536;
constexpr size_t kSmallestUsable = 480;
constexpr unsigned char kIndexInterior = 2, kTableInterior = 5, kIndexLeaf = 10, kTableLeaf = 13;
// A store holds a few hundred short rows; a damaged file bigger than this is read this far.
constexpr size_t kLargestFileRead = size_t(64) << 20;
constexpr size_t kReadChunk = size_t(1) << 20;
constexpr std::uint64_t kChainStepsPerPage = 4;
constexpr const char* kFoundTwice = "found twice with different values (one of them on a stale page)";

using Bytes = const unsigned char*;

std::uint32_t bigEndian(Bytes p, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | p[i];
    return value;
}

// One to nine bytes, seven bits each while the high bit says another follows; the ninth gives eight.
bool readVarint(Bytes& p, Bytes end, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end) return false;
        const unsigned char c = *p++;
        if (i == 8) {
            value = value << 8 | c;
            return true;
        }
        value = value << 7 | (c & 0x7f);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// A row as it lies in the file, before its value is checked against its type.
struct RawRow {
    std::string key;
    std::string type;
    StoredValue::Storage storage = StoredValue::Storage::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    [[nodiscard]] StoredValue stored() const { return {storage, integer, real, bytes}; }
    bool operator==(const RawRow& other) const {
        return key == other.key && type == other.type && storage == other.storage && integer == other.integer &&
               std::memcmp(&real, &other.real, sizeof real) == 0 && bytes == other.bytes;
    }
};

// How many bytes a column of a record's serial type takes; false for the two reserved types.
bool columnSize(std::uint64_t serialType, std::uint64_t& size) {
    static constexpr std::uint64_t kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (serialType < 10) size = kSizes[serialType];
    else if (serialType < 12) return false;
    else size = (serialType - 12) / 2;
    return true;
}

// A record of the store's table: exactly three columns, a text key, a text type and the value.
bool parseRecord(const std::string& payload, RawRow& row) {
    Bytes p = reinterpret_cast<Bytes>(payload.data());
    Bytes const end = p + payload.size();
    std::uint64_t headerSize = 0;
    if (!readVarint(p, end, headerSize) || headerSize < 2 || headerSize > payload.size()) return false;
    Bytes const headerEnd = reinterpret_cast<Bytes>(payload.data()) + headerSize;
    std::uint64_t types[3];
    std::uint64_t sizes[3];
    std::uint64_t bodySize = 0;
    int columns = 0;
    while (p < headerEnd) {
        if (columns == 3 || !readVarint(p, headerEnd, types[columns]) || !columnSize(types[columns], sizes[columns]) ||
            sizes[columns] > payload.size())  // nor can the sum wrap around then
            return false;
        bodySize += sizes[columns++];
    }
    if (columns != 3 || p != headerEnd || bodySize != payload.size() - headerSize) return false;
    const auto isText = [](std::uint64_t type) { return type >= 13 && type % 2 == 1; };
    if (!isText(types[0]) || !isText(types[1])) return false;

    Bytes body = headerEnd;
    row.key.assign(reinterpret_cast<const char*>(body), sizes[0]);
    body += sizes[0];
    row.type.assign(reinterpret_cast<const char*>(body), sizes[1]);
    body += sizes[1];
    const std::uint64_t type = types[2];
    using Storage = StoredValue::Storage;
    if (type == 0) {
        row.storage = Storage::Null;
    } else if (type <= 6) {
        // Big-endian two's complement of 1, 2, 3, 4, 6 or 8 bytes.
        std::uint64_t bits = body[0] & 0x80 ? ~std::uint64_t(0) : 0;
        for (std::uint64_t i = 0; i < sizes[2]; ++i) bits = bits << 8 | body[i];
        row.storage = Storage::Integer;
        row.integer = static_cast<std::int64_t>(bits);
    } else if (type == 7) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | body[i];
        row.storage = Storage::Float;
        std::memcpy(&row.real, &bits, sizeof bits);
    } else if (type == 8 || type == 9) {
        row.storage = Storage::Integer;
        row.integer = type == 9 ? 1 : 0;
    } else {
        row.storage = type % 2 ? Storage::Text : Storage::Blob;
        row.bytes.assign(reinterpret_cast<const char*>(body), sizes[2]);
    }
    return true;
}

struct Layout {
    size_t pageSize = 0;
    size_t usable = 0;  // the page less the bytes reserved at its end
};

// One pass over the file with one guess of its layout.
class PageScan {
public:
    PageScan(std::string_view file, Layout layout)
        : file_(file),
          layout_(layout),
          pages_(file.size() / layout.pageSize),
          roles_(pages_ + 1, Role::Unknown),
          chainMarks_(pages_ + 1, 0) {}

    void run() {
        roles_[1] = Role::Other;  // the schema's root, whatever its bytes say
        markFreeList();
        for (std::uint32_t n = 2; n <= pages_; ++n) {
            if (roles_[n] != Role::Unknown) continue;
            const unsigned char type = page(n)[0];
            if (type == kIndexLeaf || type == kIndexInterior) readTreePage(n, type == kIndexInterior, false);
            else if (type == kTableLeaf || type == kTableInterior) roles_[n] = Role::Other;  // the schema
        }
        // A page whose type byte is damaged: read as either kind of the table's pages, and kept
        // only if every cell on it reads as a row.
        for (std::uint32_t n = 2; n <= pages_; ++n)
            if (roles_[n] == Role::Unknown && !readTreePage(n, false, true)) readTreePage(n, true, true);
        for (std::uint32_t n = 2; n <= pages_; ++n)
            if (roles_[n] == Role::Unknown) damaged_ = true;  // rows may have been on it
    }

    [[nodiscard]] size_t rowsFound() const { return rows_.size() + conflicting_.size(); }
    /// Pages after the first, and how many of them are the table's, free or the schema's.
    [[nodiscard]] size_t pagesAfterFirst() const { return pages_ > 1 ? pages_ - 1 : 0; }
    /// Whether the header's list of free pages holds together under this layout.
    [[nodiscard]] bool freeListSound() const { return freeListSound_; }
    [[nodiscard]] size_t pagesKnown() const {
        return static_cast<size_t>(std::count_if(roles_.begin() + std::min<size_t>(2, roles_.size()), roles_.end(),
                                                 [](Role role) { return role != Role::Unknown; }));
    }

    [[nodiscard]] Salvage result() const {
        Salvage salvage;
        for (const auto& [key, row] : rows_) {
            Value value;
            std::string found;
            if (readValue(row.type, row.stored(), value, found)) salvage.values.emplace(key, std::move(value));
            else salvage.unusable.push_back({key, std::move(found)});
        }
        for (const std::string& key : conflicting_) salvage.unusable.push_back({key, kFoundTwice});
        salvage.unreadableRows = damaged_;
        return salvage;
    }

private:
    enum class Role : unsigned char { Unknown, Free, Overflow, Rows, Other };

    [[nodiscard]] Bytes page(std::uint64_t n) const {
        return reinterpret_cast<Bytes>(file_.data()) + (n - 1) * layout_.pageSize;
    }
    [[nodiscard]] bool isPage(std::uint64_t n) const { return n >= 1 && n <= pages_; }

    // The pages the header lists as free hold rows that were deleted or moved. The list is only
    // believed when it is sound: every number in range, no page twice, and as long as it says.
    void markFreeList() {
        Bytes header = page(1);
        std::uint32_t trunk = bigEndian(header + kFreelistTrunkAt, 4);
        const std::uint32_t count = bigEndian(header + kFreelistCountAt, 4);
        std::vector<std::uint32_t> free;
        std::set<std::uint32_t> seen;
        auto take = [&](std::uint32_t n) { return n >= 2 && isPage(n) && seen.insert(n).second && free.size() < count; };
        while (trunk != 0) {
            if (!take(trunk)) return;
            free.push_back(trunk);
            Bytes p = page(trunk);
            const std::uint32_t leaves = bigEndian(p + 4, 4);
            if (leaves > layout_.usable / 4 - 2) return;
            for (std::uint32_t i = 0; i < leaves; ++i) {
                const std::uint32_t leaf = bigEndian(p + 8 + 4 * i, 4);
                if (!take(leaf)) return;
                free.push_back(leaf);
            }
            trunk = bigEndian(p, 4);
        }
        if (free.size() != count) return;
        for (std::uint32_t n : free) roles_[n] = Role::Free;
        freeListSound_ = true;
    }

    // The payload of one cell, its overflow pages followed. False for a cell that does not hold together.
    bool readPayload(Bytes cell, Bytes end, std::string& payload, std::vector<std::uint32_t>& chain) {
        std::uint64_t size = 0;
        if (!readVarint(cell, end, size) || size > pages_ * layout_.usable) return false;
        // How much of a payload an index page keeps on the page itself.
        const std::uint64_t usable = layout_.usable;
        const std::uint64_t most = (usable - 12) * 64 / 255 - 23, least = (usable - 12) * 32 / 255 - 23;
        std::uint64_t local = size;
        if (size > most) {
            const std::uint64_t k = least + (size - least) % (usable - 4);
            local = k <= most ? k : least;
        }
        if (local > static_cast<std::uint64_t>(end - cell)) return false;
        payload.assign(reinterpret_cast<const char*>(cell), local);
        if (local == size) return true;
        if (end - cell - static_cast<std::ptrdiff_t>(local) < 4) return false;
        std::uint32_t next = bigEndian(cell + local, 4);
        std::uint64_t remaining = size - local;
        ++chainNumber_;
        while (remaining > 0) {
            // Chains that fail can be walked again from other cells: all of them together may
            // visit each page a few times, so a damaged file cannot make the scan take long.
            if (!isPage(next) || roles_[next] != Role::Unknown || chainMarks_[next] == chainNumber_ ||
                ++chainSteps_ > kChainStepsPerPage * pages_)
                return false;
            chainMarks_[next] = chainNumber_;
            chain.push_back(next);
            Bytes p = page(next);
            const std::uint64_t take = std::min<std::uint64_t>(remaining, usable - 4);
            payload.append(reinterpret_cast<const char*>(p + 4), take);
            remaining -= take;
            next = bigEndian(p, 4);
        }
        return true;
    }

    // The page's free blocks inside its cell content area, as (offset, size): a chain in rising
    // order from the page header's offset 1. Empty where the chain does not hold together.
    [[nodiscard]] std::vector<std::pair<size_t, size_t>> freeBlocks(Bytes p, size_t contentStart) const {
        std::vector<std::pair<size_t, size_t>> blocks;
        size_t next = bigEndian(p + 1, 2);
        while (next != 0) {
            const size_t lowest = blocks.empty() ? contentStart : blocks.back().first + blocks.back().second;
            if (next < lowest || next + 4 > layout_.usable) return {};
            const size_t size = bigEndian(p + next + 2, 2);
            if (size < 4 || next + size > layout_.usable) return {};
            blocks.emplace_back(next, size);
            next = bigEndian(p + next, 2);
        }
        return blocks;
    }

    // Reads the cells of one page of the table. With `strict` (a page whose type byte is not to be
    // trusted) the page counts only if it has cells and all of them read; otherwise the cells that
    // read are kept and the rest make the salvage incomplete.
    bool readTreePage(std::uint32_t n, bool interior, bool strict) {
        Bytes p = page(n);
        Bytes const end = p + layout_.usable;
        const size_t at = 0;  // only page 1, the schema's, has the file's header before its own
        const size_t headerSize = interior ? 12 : 8;
        size_t cells = bigEndian(p + at + 3, 2);
        // The cells' offsets end before the first cell's contents: a count that runs past them
        // is damaged. The offsets after the real ones are those of cells deleted from the page
        // (the list shrinks without being wiped), whose rows are stale: so the offsets are read
        // only up to the first that does not lead to a live cell.
        const size_t contentStart = std::min<size_t>(bigEndian(p + at + 5, 2) ? bigEndian(p + at + 5, 2) : kLargestPage,
                                                     layout_.usable);
        bool countDamaged = false;
        if (at + headerSize + 2 * cells > contentStart) {
            if (strict || contentStart < at + headerSize) return false;
            cells = (contentStart - at - headerSize) / 2;
            countDamaged = true;
        }
        const size_t firstCell = at + headerSize + 2 * cells;
        const std::vector<std::pair<size_t, size_t>> freeSpace = countDamaged ? freeBlocks(p, contentStart) : decltype(freeSpace){};
        const auto inFreeSpace = [&](size_t offset) {
            return std::any_of(freeSpace.begin(), freeSpace.end(),
                               [&](const auto& block) { return offset >= block.first && offset < block.first + block.second; });
        };
        std::vector<RawRow> rows;
        std::vector<std::uint32_t> overflow;
        size_t bad = 0;
        for (size_t i = 0; i < cells; ++i) {
            const size_t offset = bigEndian(p + at + headerSize + 2 * i, 2);
            std::string payload;
            std::vector<std::uint32_t> chain;
            RawRow row;
            const size_t skip = interior ? 4 : 0;  // the child page's number
            const bool live = !countDamaged || (offset >= contentStart && !inFreeSpace(offset));
            if (!live || offset < firstCell || offset + skip >= layout_.usable ||
                !readPayload(p + offset + skip, end, payload, chain) || !parseRecord(payload, row)) {
                ++bad;
                if (countDamaged) break;
                continue;
            }
            rows.push_back(std::move(row));
            overflow.insert(overflow.end(), chain.begin(), chain.end());
        }
        if (strict && (bad > 0 || rows.empty())) return false;
        if (countDamaged) damaged_ = true;
        // Two cells of this page claiming one overflow page: a chain is damaged, keep the first.
        roles_[n] = Role::Rows;
        for (std::uint32_t page : overflow) {
            if (roles_[page] != Role::Unknown) damaged_ = true;
            roles_[page] = Role::Overflow;
        }
        if (bad > 0) damaged_ = true;
        for (RawRow& row : rows) add(std::move(row));
        return true;
    }

    void add(RawRow row) {
        if (conflicting_.count(row.key)) return;
        auto [it, inserted] = rows_.try_emplace(row.key, row);
        if (inserted || it->second == row) return;
        conflicting_.insert(row.key);
        rows_.erase(it);
    }

    std::string_view file_;
    Layout layout_;
    std::uint64_t pages_;
    std::vector<Role> roles_;  // by page number; [0] unused
    std::map<std::string, RawRow> rows_;
    std::set<std::string> conflicting_;
    bool damaged_ = false;
    bool freeListSound_ = false;
    std::vector<std::uint32_t> chainMarks_;  // by page number: the last chain of overflow pages that passed it
    std::uint32_t chainNumber_ = 0;
    std::uint64_t chainSteps_ = 0;
};

bool readThroughVfs(PreferenceDisk& disk, const fs::path& file, std::string& bytes) {
    sqlite3_vfs* vfs = sqlite3_vfs_find(disk.sqliteVfs());
    if (!vfs) return false;
    std::string path(static_cast<size_t>(vfs->mxPathname) + 1, '\0');
    if (vfs->xFullPathname(vfs, file.c_str(), vfs->mxPathname + 1, path.data()) != SQLITE_OK) return false;
    std::unique_ptr<char[]> storage(new char[vfs->szOsFile]());
    auto* handle = reinterpret_cast<sqlite3_file*>(storage.get());
    int flags = 0;
    const int rc = vfs->xOpen(vfs, path.c_str(), handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    bool ok = rc == SQLITE_OK;
    sqlite3_int64 size = 0;
    if (ok) ok = handle->pMethods->xFileSize(handle, &size) == SQLITE_OK && size >= 0;
    if (ok) {
        bytes.assign(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), kLargestFileRead), '\0');
        for (size_t at = 0; ok && at < bytes.size(); at += kReadChunk) {
            const int amount = static_cast<int>(std::min(kReadChunk, bytes.size() - at));
            const int read = handle->pMethods->xRead(handle, bytes.data() + at, amount, static_cast<sqlite3_int64>(at));
            // A short read leaves zeros, which read as no rows.
            ok = read == SQLITE_OK || read == SQLITE_IOERR_SHORT_READ;
        }
    }
    if (handle->pMethods) handle->pMethods->xClose(handle);
    return ok;
}

// The saves a log (the -wal file beside a database) holds and the file does not yet: each frame is
// a page's new image, valid while its salt matches the log's header and the running checksum
// holds, and counted only up to the last frame that ends a transaction. Lays them over `bytes`.
void applyLog(std::string& bytes, std::string_view log) {
    constexpr size_t kLogHeaderSize = 32, kFrameHeaderSize = 24;
    constexpr std::uint32_t kMagic = 0x377f0682;
    if (log.size() < kLogHeaderSize) return;
    Bytes header = reinterpret_cast<Bytes>(log.data());
    const std::uint32_t magic = bigEndian(header, 4);
    const size_t pageSize = bigEndian(header + 8, 4);
    if ((magic & ~1u) != kMagic || pageSize < kSmallestPage || pageSize > kLargestPage || (pageSize & (pageSize - 1)))
        return;
    const bool bigEndianSums = magic & 1;
    std::uint32_t sum[2] = {0, 0};
    auto addToSum = [&](Bytes p, size_t size) {
        for (size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint32_t a = bigEndianSums ? bigEndian(p + i, 4) : p[i] | p[i + 1] << 8 | p[i + 2] << 16 | std::uint32_t(p[i + 3]) << 24;
            const std::uint32_t b = bigEndianSums ? bigEndian(p + i + 4, 4)
                                                  : p[i + 4] | p[i + 5] << 8 | p[i + 6] << 16 | std::uint32_t(p[i + 7]) << 24;
            sum[0] += a + sum[1];
            sum[1] += b + sum[0];
        }
    };
    addToSum(header, kLogHeaderSize - 8);
    if (sum[0] != bigEndian(header + 24, 4) || sum[1] != bigEndian(header + 28, 4)) return;

    std::map<std::uint32_t, Bytes> pending, committed;
    std::uint32_t committedPages = 0;
    for (size_t at = kLogHeaderSize; at + kFrameHeaderSize + pageSize <= log.size(); at += kFrameHeaderSize + pageSize) {
        Bytes frame = reinterpret_cast<Bytes>(log.data()) + at;
        const std::uint32_t pageNumber = bigEndian(frame, 4);
        if (pageNumber == 0 || std::memcmp(frame + 8, header + 16, 8) != 0) break;
        addToSum(frame, 8);
        addToSum(frame + kFrameHeaderSize, pageSize);
        if (sum[0] != bigEndian(frame + 16, 4) || sum[1] != bigEndian(frame + 20, 4)) break;
        pending[pageNumber] = frame + kFrameHeaderSize;
        if (const std::uint32_t pages = bigEndian(frame + 4, 4); pages != 0) {
            for (const auto& [n, image] : pending) committed[n] = image;
            pending.clear();
            committedPages = pages;
        }
    }
    if (committed.empty()) return;
    if (committedPages * pageSize > kLargestFileRead) return;
    bytes.resize(committedPages * pageSize, '\0');  // a transaction can grow the file, or shrink it
    for (const auto& [n, image] : committed)
        if (n <= committedPages) std::memcpy(bytes.data() + (n - 1) * pageSize, image, pageSize);
}

}  // namespace

Salvage readRowsFromPages(std::string_view bytes) {
    // The page size and the bytes reserved per page come from the header, which may be what is
    // damaged: every page size is tried. The one under which the header's list of free pages holds
    // together wins, then the one under which the most of the file makes sense, then the one that
    // reads the most rows; ties go to the header, then to the order below. Rows alone would not
    // do: a size of twice the real one still reads every other page whole, the free pages among
    // them with their stale rows (when deletes do not wipe them), as the list makes no sense then.
    std::vector<Layout> layouts;
    if (bytes.size() >= kFileHeaderSize) {
        const auto* header = reinterpret_cast<Bytes>(bytes.data());
        const size_t value = bigEndian(header + kPageSizeAt, 2);
        const size_t pageSize = value == 1 ? kLargestPage : value;
        const size_t reserved = header[kReservedAt];
        if (pageSize >= kSmallestPage && (pageSize & (pageSize - 1)) == 0) {
            if (pageSize - reserved >= kSmallestUsable) layouts.push_back({pageSize, pageSize - reserved});
            if (reserved != 0) layouts.push_back({pageSize, pageSize});
        }
    }
    for (size_t pageSize = kSmallestPage; pageSize <= kLargestPage; pageSize *= 2)
        if (std::none_of(layouts.begin(), layouts.end(), [&](const Layout& l) { return l.pageSize == pageSize && l.usable == pageSize; }))
            layouts.push_back({pageSize, pageSize});

    Salvage best;
    best.unreadableRows = true;
    size_t bestRows = 0, bestKnown = 0, bestPages = 1;
    bool bestFreeListSound = false;
    for (const Layout& layout : layouts) {
        if (bytes.size() < 2 * layout.pageSize) continue;  // no page after the schema's
        PageScan scan(bytes, layout);
        scan.run();
        const size_t known = scan.pagesKnown(), pages = scan.pagesAfterFirst(), rows = scan.rowsFound();
        // known / pages against bestKnown / bestPages, without division.
        const size_t share = known * bestPages, bestShare = bestKnown * pages;
        const bool better = scan.freeListSound() != bestFreeListSound
                                ? scan.freeListSound()
                                : share != bestShare ? share > bestShare : rows > bestRows;
        if (rows > 0 && (bestRows == 0 || better)) {
            bestFreeListSound = scan.freeListSound();
            bestRows = rows;
            bestKnown = known;
            bestPages = pages;
            best = scan.result();
        }
    }
    return best;
}

void addRowsFromPages(Salvage& fromSqlite, const Salvage& fromPages) {
    std::set<std::string, std::less<>> read;  // keys whose rows SQLite read, value or not
    for (const auto& [key, value] : fromSqlite.values) read.insert(key);
    std::vector<UnusableRow> unusable;
    for (const UnusableRow& row : fromSqlite.unusable)
        if (row.found != kCannotBeRead) {
            read.insert(row.key);
            unusable.push_back(row);
        }
    std::set<std::string, std::less<>> found;
    for (const auto& [key, value] : fromPages.values)
        if (!read.count(key) && fromSqlite.values.emplace(key, value).second) found.insert(key);
    for (const UnusableRow& row : fromPages.unusable)
        if (!read.count(row.key) && found.insert(row.key).second) unusable.push_back(row);
    // Keys SQLite named but could not read, and the pages did not hold either.
    for (const UnusableRow& row : fromSqlite.unusable)
        if (row.found == kCannotBeRead && !found.count(row.key)) unusable.push_back(row);
    fromSqlite.unusable = std::move(unusable);
    fromSqlite.unreadableRows = fromPages.unreadableRows;
}

Salvage readRowsFromPages(PreferenceDisk& disk, const fs::path& file) {
    std::string bytes;
    if (!readThroughVfs(disk, file, bytes)) {
        Salvage nothing;
        nothing.unreadableRows = true;
        return nothing;
    }
    const bool cut = bytes.size() == kLargestFileRead;  // what lies beyond was not read
    // Saves that reached only the log are read as SQLite would read them.
    const fs::path logFile = sidecar(file, "-wal");
    PreferenceDisk::Kind kind = PreferenceDisk::Kind::Missing;
    std::string log, ignored;
    if (disk.kind(logFile, kind, ignored) && kind == PreferenceDisk::Kind::File && readThroughVfs(disk, logFile, log))
        applyLog(bytes, log);
    Salvage salvage = readRowsFromPages(bytes);
    if (cut) salvage.unreadableRows = true;
    return salvage;
}

}  // namespace cs::prefs_detail

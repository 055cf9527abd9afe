#include "core/prefs/PreferenceStore.h"

#include "PrefsTestSupport.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceSalvage.h"

#include <gtest/gtest.h>

namespace cs {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// A garage's worth of values, as a player's store holds after a few purchases: 54 rows, which fit
// on the table's one page (page 2) after the schema's (page 1).
void writeGarage(const fs::path& file) {
    auto store = PreferenceStore::open(file);
    store->setInt("Money", 9750);
    store->setInt("XP", 12);
    store->setInt("CurrentLevel", 2);
    store->setInt("SelectedVehicle", 1);
    store->setInt("CurrentTestLevel", -1);
    store->setInt("SelectedTestVehicle", -1);
    store->setInt("PlayRandomLevel", 0);
    store->setInt("AdsCounter", 3);
    store->setInt("Coins", 40);
    store->setFloat("Harbour Loop_BestLap", 71.25f);
    for (const char* car : {"Kaiju", "Kestrel"}) {
        const std::string prefix = std::string(car) + "_";
        store->setInt(prefix + "Owned", 1);
        store->setInt(prefix + "Stock", 0);
        store->setFloat(prefix + "BodyGloss", 0.95f);
        store->setFloat(prefix + "CamberValueFront", 8);
        store->setFloat(prefix + "CamberValueRear", 8);
        for (const char* part : {"BodyColor", "BodyColor2", "CalipersColor", "RimsColor", "WindowsColor"})
            for (const char* channel : {"_R", "_G", "_B"}) store->setFloat(prefix + part + channel, 0.25f);
        store->setFloat(prefix + "WindowsColor_A", 0.72f);
    }
    store->setString("LastRewardTime", "2026-12-31 23:59:00");
    store->setString("PlayerName", "Ren");
    ASSERT_TRUE(store->save());
    ASSERT_EQ(store->entries().size(), 54u);
}

TEST(PreferenceStore, ADamagedHeaderOrSchemaRowLosesNoValueWhenTheRowsAreIntact) {
    // One byte of the first page wrong keeps SQLite from reading any row; the rows on page 2 are
    // read from the page itself. Offsets in the layout of the store's file: the header (0-99),
    // the first page's own header (100-107) and the table's row in the schema at its end.
    const struct {
        const char* name;
        size_t offset;
    } flips[] = {
        {"the file's magic text", 0},
        {"the page size", 16},
        {"the version needed to read it", 19},
        {"the first page's type", 100},
        {"the first page's count of cells", 103},
        {"the kind of the schema row (\"table\")", 3989},
        {"the table's root page", 4004},
        {"the table's CREATE statement", 4010},
        {"the name of the \"type\" column", 4056},
    };
    TempDir dir;
    const fs::path original = dir / "original.db";
    writeGarage(original);
    const std::string bytes = test::readFile(original);
    std::vector<PreferenceStore::Entry> expected = PreferenceStore::open(original)->entries();
    ASSERT_EQ(bytes.size(), 8192u) << "the layout these offsets describe";
    ASSERT_NE(bytes.substr(3986, 110).find("CREATE TABLE prefs"), std::string::npos);

    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.name);
        const fs::path folder = dir / ("flip-" + std::to_string(flip.offset));
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.db";
        std::string damaged = bytes;
        damaged[flip.offset] = static_cast<char>(damaged[flip.offset] ^ 0xff);
        test::writeFile(file, damaged);  // with no backup beside it

        LogCapture cap;
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(store->isPersistent());
        std::string lines;
        for (const LogLine& line : cap.lines()) lines += line.message + "\n";
        EXPECT_EQ(cap.count("", LogLevel::Warning), 1) << lines;
        EXPECT_EQ(cap.count("kept the 54 values that could still be read in a fresh store", LogLevel::Warning), 1) << lines;
        EXPECT_FALSE(cap.contains("lost")) << lines;
        const std::vector<PreferenceStore::Entry> got = store->entries();
        if (got.size() != expected.size()) {
            ADD_FAILURE() << got.size() << " of " << expected.size() << " values kept";
            continue;
        }
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, expected[i].key);
            EXPECT_EQ(got[i].type, expected[i].type);
            EXPECT_EQ(got[i].intValue, expected[i].intValue);
            EXPECT_EQ(got[i].floatValue, expected[i].floatValue);
            EXPECT_EQ(got[i].stringValue, expected[i].stringValue);
        }
        EXPECT_EQ(test::lookAt(file, folder / "look", "Money").counter, 9750) << "and they are saved in a sound file";
    }
}

TEST(PreferenceStore, ACellPointingIntoAnotherCostsOneRowNotTheRowsAfterIt) {
    // A cell's offset one bit wrong: it points into the middle of another row, where SQLite reads
    // a key it meets again further on. Reading on past the second sight keeps every row but that one.
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    writeGarage(file);
    std::vector<PreferenceStore::Entry> expected = PreferenceStore::open(file)->entries();
    fs::remove(fs::path(file) += ".backup");
    std::string bytes = test::readFile(file);
    // Page 2's header, then its cells' offsets: the high byte of the 35th (found by a sweep).
    constexpr size_t kCellOffset = 4096 + 8 + 2 * 34;
    bytes[kCellOffset] = static_cast<char>(bytes[kCellOffset] ^ 0x01);
    test::writeFile(file, bytes);

    LogCapture cap;
    const std::vector<PreferenceStore::Entry> got = PreferenceStore::open(file)->entries();
    EXPECT_EQ(got.size(), expected.size() - 1);
    size_t same = 0;
    for (const PreferenceStore::Entry& entry : got)
        for (const PreferenceStore::Entry& want : expected)
            if (entry.key == want.key && entry.type == want.type && entry.intValue == want.intValue &&
                entry.floatValue == want.floatValue && entry.stringValue == want.stringValue)
                ++same;
    EXPECT_EQ(same, expected.size() - 1) << "every row but the damaged one, as it was";
}

TEST(PreferenceStore, ASaveThatReachedOnlyTheLogIsSalvagedWithTheRows) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    writeGarage(file);
    // A later save still in the log, as after a crash, and then a bad first byte in the file.
    ASSERT_TRUE(test::commitDirectly(file, "UPDATE prefs SET value = 12000 WHERE key = 'Money'", test::WalOnClose::Keep));
    ASSERT_TRUE(fs::exists(fs::path(file) += "-wal"));
    fs::remove(fs::path(file) += ".backup");
    std::string bytes = test::readFile(file);
    bytes[0] = 'X';
    test::writeFile(file, bytes);

    LogCapture cap;
    auto store = PreferenceStore::open(file);
    EXPECT_TRUE(cap.contains("kept the 54 values", LogLevel::Warning));
    EXPECT_EQ(store->getInt("Money"), 12000);
    EXPECT_EQ(store->getInt("XP"), 12);
}

TEST(PreferenceStore, DeletedRowsOnFreePagesStayDeletedInASalvage) {
    // Where deletes leave freed pages as they were (SQLite built without secure delete, as in the
    // browser), those pages still hold the old rows; the header's list of free pages keeps them out.
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("Money", 9750);
        for (int n = 0; n < 200; ++n) store->setString("garage/" + std::to_string(n), std::string(100, 'a' + n % 26));
        ASSERT_TRUE(store->save());
    }
    ASSERT_TRUE(test::commitDirectly(file, "PRAGMA secure_delete = OFF; DELETE FROM prefs WHERE key >= 'garage/1'",
                                     test::WalOnClose::Fold));
    std::vector<PreferenceStore::Entry> expected = PreferenceStore::open(file)->entries();
    ASSERT_EQ(expected.size(), 2u);  // Money and garage/0; the other rows are on free pages now
    fs::remove(fs::path(file) += ".backup");
    std::string bytes = test::readFile(file);
    bytes[0] = 'X';
    test::writeFile(file, bytes);

    LogCapture cap;
    const std::vector<PreferenceStore::Entry> got = PreferenceStore::open(file)->entries();
    std::vector<std::string> keys;
    for (const PreferenceStore::Entry& entry : got) keys.push_back(entry.key);
    std::vector<std::string> wanted;
    for (const PreferenceStore::Entry& entry : expected) wanted.push_back(entry.key);
    EXPECT_EQ(keys, wanted);
}

TEST(PreferenceSalvage, AKeyOnTwoPagesWithDifferentValuesIsReportedNotGuessed) {
    // Two saves' table pages in one file, the header that would say which is current unreadable.
    TempDir dir;
    std::string pages[2];
    for (int money : {100, 200}) {
        const fs::path file = dir / ("money-" + std::to_string(money) + ".db");
        auto store = PreferenceStore::open(file);
        store->setInt("Money", money);
        store->setInt("XP", 12);
        ASSERT_TRUE(store->save());
        store.reset();
        pages[money / 100 - 1] = test::readFile(file);
        ASSERT_EQ(pages[money / 100 - 1].size(), 8192u);
    }
    std::string bytes = pages[0] + pages[1].substr(4096);
    bytes[0] = 'X';

    const prefs_detail::Salvage salvage = prefs_detail::readRowsFromPages(bytes);
    EXPECT_EQ(salvage.values.size(), 1u);
    ASSERT_TRUE(salvage.values.count("XP"));
    EXPECT_EQ(std::get<int>(salvage.values.at("XP")), 12);
    ASSERT_EQ(salvage.unusable.size(), 1u);
    EXPECT_EQ(salvage.unusable[0].key, "Money");
    EXPECT_NE(salvage.unusable[0].found.find("found twice with different values"), std::string::npos);
}

}  // namespace
}  // namespace cs

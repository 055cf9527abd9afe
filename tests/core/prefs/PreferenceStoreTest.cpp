/*
 * Checks a typed key-value store kept in an SQLite file by writing values, saving, and then
 * opening the same path again, so that the expectations concern the file and not the memory of the
 * first store. Writes collect in the store until save() and are lost if it closes without one. A
 * failed save leaves them pending, and a path that cannot be used turns the store into a
 * memory-only one. The last test drives the static Prefs front end, which passes its calls to an
 * installed store or to a fallback. Each test works in its own TempDir, declared before the store
 * so that the folder goes last.
 */
#include "core/prefs/PreferenceStore.h"

#include "PrefsTestSupport.h"
#include "core/foundation/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cs {
namespace {
namespace fs = std::filesystem;
using test::TempDir;
using Type = PreferenceStore::Type;

// One expected value: type tells which of i, f and s counts, and the other two keep neutral
// values.
struct Stored {
    std::string key;
    Type type;
    int i = 0;
    float f = 0;
    std::string s;
};

Stored asInt(std::string key, int v) { return {std::move(key), Type::Int, v, 0, {}}; }
Stored asFloat(std::string key, float v) { return {std::move(key), Type::Float, 0, v, {}}; }
Stored asString(std::string key, std::string v) { return {std::move(key), Type::String, 0, 0, std::move(v)}; }

// Keys here must stay distinct. The reopen test compares the number of stored entries with the
// size of this list, so a repeated key would overwrite its twin and make the counts differ.
std::vector<Stored> awkwardValues() {
    using Limits = std::numeric_limits<float>;
    // Strings with a NUL inside need the explicit length, or they would stop at it: "nul\0key" is
    // 3 + 1 + 3 = 7 bytes. The literal "Stra\xc3\x9f" "e" is split because a hex escape takes in
    // each hex digit that follows, and the e would become part of it.
    return {
        asInt("coins", std::numeric_limits<int>::max()),
        asInt("debt", std::numeric_limits<int>::min()),
        asInt("zero", 0),
        asFloat("volume", 0.35f),
        asFloat("negativeZero", -0.0f),
        asFloat("smallest", Limits::denorm_min()),
        asFloat("largest", Limits::max()),
        asFloat("infinite", -Limits::infinity()),
        asFloat("notANumber", Limits::quiet_NaN()),
        asString("name", "Kazu"),
        asString("empty", ""),
        asString("unicode", "Stra\xc3\x9f" "e \xe3\x83\x89\xe3\x83\xaa\xe3\x83\x95\xe3\x83\x88"),
        asString("embeddedNul", std::string("a\0b", 3)),
        asString("quoted", "'); DROP TABLE prefs; --"),
        asString("long", std::string(200000, 'q')),
        asInt("key with 'quotes' and \"more\"", 7),
        asString("", "the empty key"),
        asInt(std::string("nul\0key", 7), 8),
    };
}

void write(PreferenceStore& store, const Stored& v) {
    switch (v.type) {
        case Type::Int: store.setInt(v.key, v.i); break;
        case Type::Float: store.setFloat(v.key, v.f); break;
        case Type::String: store.setString(v.key, v.s); break;
    }
}

// Bit-exact, so -0 and denormals count; any NaN matches NaN (SQLite keeps no NaN payload).
bool sameFloat(float a, float b) {
    // Plain == would accept -0 for 0, although their bits are 0x80000000 and 0, and would reject
    // NaN against NaN.
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(PreferenceStore, ValuesOfEveryTypeSurviveReopen) {
    TempDir dir;
    fs::path file = dir / "profile/player/prefs.db";  // folders that do not exist yet
    const std::vector<Stored> values = awkwardValues();
    {
        // The block destroys this store before the file is opened again, so the later reads cannot
        // be served from its memory.
        auto store = PreferenceStore::open(file);
        ASSERT_TRUE(store->isPersistent());
        for (const Stored& v : values) write(*store, v);
        ASSERT_TRUE(store->save());
    }
    auto store = PreferenceStore::open(file);
    std::vector<PreferenceStore::Entry> entries = store->entries();
    // A key cut at its NUL or dropped for being empty would show up here or in the lookups below.
    ASSERT_EQ(entries.size(), values.size());
    // Strictly less, so this proves both the order by key and the absence of duplicates.
    for (size_t n = 1; n < entries.size(); ++n) EXPECT_LT(entries[n - 1].key, entries[n].key);
    for (const Stored& v : values) {
        SCOPED_TRACE(v.key);
        EXPECT_TRUE(store->hasKey(v.key));
        auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == v.key; });
        // Must be an ASSERT, since the lines below dereference the iterator.
        ASSERT_NE(entry, entries.end());
        EXPECT_EQ(entry->type, v.type);
        switch (v.type) {
            case Type::Int:
                // The defaults passed here (-1 and "default") occur nowhere in awkwardValues(), so
                // a value that was not found cannot pass as a stored one.
                EXPECT_EQ(store->getInt(v.key, -1), v.i);
                EXPECT_EQ(entry->intValue, v.i);
                break;
            case Type::Float:
                EXPECT_PRED2(sameFloat, store->getFloat(v.key, -1), v.f);
                EXPECT_PRED2(sameFloat, entry->floatValue, v.f);
                break;
            case Type::String:
                EXPECT_EQ(store->getString(v.key, "default"), v.s);
                EXPECT_EQ(entry->stringValue, v.s);
                break;
        }
    }
}

TEST(PreferenceStore, AbsentKeysAndOtherTypesReadAsTheCallersDefault) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("asInt", 7);
        store->setFloat("asFloat", 2.5f);
        // Text that looks like a number: getInt must still give the default, which shows that
        // reading does not convert between types.
        store->setString("asString", "12");
        store->setInt("retyped", 3);
        store->setString("retyped", "three");  // the last write decides the type
        ASSERT_TRUE(store->save());
    }
    // Reopened, so the types come from the file, not from the writes still in memory.
    auto store = PreferenceStore::open(file);
    // Each row holds what the three getters should return for one key. At most one column differs
    // from the defaults -1, -1 and "default", namely that of the stored type.
    struct Read {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    } const reads[] = {
        {"asInt", 7, -1.f, "default"},
        {"asFloat", -1, 2.5f, "default"},
        {"asString", -1, -1.f, "12"},
        {"retyped", -1, -1.f, "three"},
        {"absent", -1, -1.f, "default"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(store->getInt(r.key, -1), r.asInt);
        EXPECT_EQ(store->getFloat(r.key, -1.f), r.asFloat);
        EXPECT_EQ(store->getString(r.key, "default"), r.asString);
    }
    EXPECT_FALSE(store->hasKey("absent"));
    // Without a default argument, absent keys read as 0 and as the empty string.
    EXPECT_EQ(store->getInt("absent"), 0);
    EXPECT_EQ(store->getString("absent"), "");
}

TEST(PreferenceStore, WritesReachTheFileOnlyWhenSaved) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    store->setInt("laps", 1);
    store->setString("car", "Coupe");
    ASSERT_TRUE(store->save());

    // One overwrite, one new key and one deletion, so that each kind of change is seen to wait for
    // save(). The writing store itself shows them at once.
    store->setInt("laps", 2);
    store->setString("paint", "red");
    store->deleteKey("car");
    EXPECT_EQ(store->getInt("laps"), 2);
    EXPECT_EQ(store->getString("paint"), "red");
    EXPECT_FALSE(store->hasKey("car"));
    {
        // A second reader of the same file sees only what was saved.
        auto reader = PreferenceStore::open(file);
        EXPECT_EQ(reader->getInt("laps"), 1);
        EXPECT_FALSE(reader->hasKey("paint"));
        EXPECT_EQ(reader->getString("car"), "Coupe");
    }
    ASSERT_TRUE(store->save());
    {
        auto reader = PreferenceStore::open(file);
        EXPECT_EQ(reader->getInt("laps"), 2);
        EXPECT_EQ(reader->getString("paint"), "red");
        EXPECT_FALSE(reader->hasKey("car"));
    }

    store->setInt("laps", 3);
    store->setInt("unsaved", 1);
    store.reset();  // closing without save() drops the writes
    store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("laps"), 2);
    EXPECT_FALSE(store->hasKey("unsaved"));
}

TEST(PreferenceStore, DeletedKeysStayGoneAndCanBeWrittenAgain) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    {
        auto store = PreferenceStore::open(file);
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        ASSERT_TRUE(store->save());
        store->deleteKey("a");
        store->deleteKey("b");
        // The later write must win over the pending deletion of the same key, and the type changes
        // from int to float with it.
        store->setFloat("b", 4.5f);  // written again in the same batch
        store->deleteKey("never-written");
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("a", -1), -1);
        EXPECT_FALSE(store->hasKey("never-written"));
        ASSERT_TRUE(store->save());
    }
    auto store = PreferenceStore::open(file);
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_EQ(store->getFloat("b"), 4.5f);
    EXPECT_EQ(store->getInt("c"), 3);
    // Only b and c are left; deleting a key that was never written must not leave an entry behind.
    EXPECT_EQ(store->entries().size(), 2u);
}

TEST(PreferenceStore, FailedSaveKeepsItsWritesForTheNextSave) {
    TempDir dir;
    fs::path file = dir / "prefs.db";
    auto store = PreferenceStore::open(file);
    store->setInt("coins", 100);
    ASSERT_TRUE(store->save());

    store->setInt("coins", 250);
    store->setString("car", "Coupe");
    {
        // The lock lasts until the end of this block. It has to be gone before the second save(),
        // which would otherwise fail like the first.
        test::WriteLock otherWriter(file);
        ASSERT_TRUE(otherWriter.held());
        LogCapture cap;
        EXPECT_FALSE(store->save());
        EXPECT_EQ(cap.count(file.string(), LogLevel::Error), 1);
        // Two keys are waiting, coins and car. The failed save must neither drop them nor count
        // them twice.
        EXPECT_EQ(store->pendingWrites(), 2);
        EXPECT_EQ(store->getInt("coins"), 250);
    }
    EXPECT_EQ(PreferenceStore::open(file)->getInt("coins"), 100);  // nothing of the failed save landed
    ASSERT_TRUE(store->save());
    store.reset();
    // Read from a fresh store, because the old one would answer from memory even if the retry had
    // written nothing.
    store = PreferenceStore::open(file);
    EXPECT_EQ(store->getInt("coins"), 250);
    EXPECT_EQ(store->getString("car"), "Coupe");
}

TEST(PreferenceStore, UnusableLocationKeepsPreferencesInMemory) {
    TempDir dir;
    test::writeFile(dir / "blocker", "x");
    fs::path file = dir / "blocker/prefs.db";  // a file stands where the folder should be
    LogCapture cap;
    auto store = PreferenceStore::open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(cap.count(file.string(), LogLevel::Error), 1);
    EXPECT_TRUE(cap.contains("The game goes on with default values and saves nothing this run", LogLevel::Error));
    store->setInt("coins", 5);
    EXPECT_EQ(store->getInt("coins"), 5);
    EXPECT_FALSE(store->save());
    EXPECT_EQ(store->getInt("coins"), 5);
    // front() needs at least one entry, which the setInt above provides; its saved flag stays
    // false because no save succeeded.
    EXPECT_FALSE(store->entries().front().saved);
}

TEST(Prefs, CallsGoToTheInstalledStoreOrToAnInMemoryOne) {
    Prefs::install(nullptr);
    Prefs::setInt("fallback", 1);
    EXPECT_EQ(Prefs::getInt("fallback"), 1);
    // Saving the fallback reports success, unlike a store whose file could not be opened.
    EXPECT_TRUE(Prefs::save());

    TempDir dir;
    auto store = PreferenceStore::open(dir / "prefs.db");
    // Prefs gets a plain pointer while the test keeps ownership, so the store has to be
    // uninstalled before it is destroyed at the end of the test.
    Prefs::install(store.get());
    EXPECT_FALSE(Prefs::hasKey("fallback"));
    Prefs::setString("car", "Coupe");
    Prefs::setFloat("volume", 0.5f);
    Prefs::deleteKey("volume");
    EXPECT_TRUE(Prefs::save());
    EXPECT_EQ(PreferenceStore::open(dir / "prefs.db")->getString("car"), "Coupe");
    EXPECT_EQ(&Prefs::store(), store.get());

    Prefs::install(nullptr);
    // The fallback keeps its values while another store is installed, and nothing written to that
    // store leaks into it.
    EXPECT_EQ(Prefs::getInt("fallback"), 1);
    EXPECT_FALSE(Prefs::hasKey("car"));
}

}  // namespace
}  // namespace cs

/*
 * Checks the registry's rules one by one: values of each type, names matched without case,
 * creation, enumeration order, deletion and injected faults, then the parsing of rooted paths and
 * the schema migration. The registry tests share a fixture that gives each its own folder; they
 * make keys with Create, call the handles directly and compare error codes as strictly as data.
 * Where stored data matters rather than one object's view, a second handheld is opened on the same
 * folder. The last two tests need no handheld and stand outside the fixture.
 */
#include "handheld/core/registry.h"

#include <gtest/gtest.h>

#include "handheld/core/sqlite.h"
#include "handheld/core/text.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class RegistryTest : public HandheldTest {
protected:
    Registry& reg() { return hh_->registry(); }

    // A failed creation is reported with its path, but the test goes on with a key that was not
    // opened, so later failures in the same test may only follow from the first.
    RegKey Create(std::uint32_t hive, std::u16string_view path) {
        RegKey key;
        EXPECT_EQ(reg().CreateKey(hive, path, key), ERROR_SUCCESS) << ToUtf8(path);
        return key;
    }

    // Enumerates from index 0 until a call does not succeed. Any error ends the list just as its
    // natural end does, so a deleted key would look empty; tests that need the difference call
    // EnumKey themselves.
    std::vector<std::u16string> Subkeys(const RegKey& key) {
        std::vector<std::u16string> names;
        std::u16string name;
        for (std::uint32_t i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i) names.push_back(name);
        return names;
    }
};

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTrip) {
    // Edge cases for each type: both ends of the DWORD range, an empty string, text outside ASCII,
    // a list without entries, a block without bytes, and a block with zero bytes inside that would
    // be cut short if handled as a C string.
    const RegValue values[] = {
        {REG_DWORD, RegDwordData(0)},
        {REG_DWORD, RegDwordData(0xFFFFFFFFu)},
        {REG_SZ, RegStringData(u"")},
        {REG_SZ, RegStringData(u"Билайн Internet — 北京")},
        {REG_MULTI_SZ, RegMultiStringData({u"one", u"два", u"three"})},
        {REG_MULTI_SZ, RegMultiStringData({})},
        {REG_BINARY, {}},
        {REG_BINARY, {0x00, 0xFF, 0x00, 0x10, 0x7F}},
    };
    auto key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\RoundTrip");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const auto name = u"v" + ToUtf16(std::to_string(i));
        ASSERT_EQ(key.SetValue(name, values[i].type, values[i].data), ERROR_SUCCESS);
    }
    // Read back through a second handheld object, as another process would.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    RegKey again;
    ASSERT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"software\\roundtrip", again),
              ERROR_SUCCESS);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        RegValue read;
        // Stored as v0 to v7 and read as V0 to V7, so each lookup also crosses case, as the key's
        // path does above.
        ASSERT_EQ(again.QueryValue(u"V" + ToUtf16(std::to_string(i)), read), ERROR_SUCCESS);
        EXPECT_EQ(read.type, values[i].type) << i;
        EXPECT_EQ(read.data, values[i].data) << i;
    }
    std::uint32_t dword = 0;
    EXPECT_EQ(again.QueryDword(u"v1", dword), ERROR_SUCCESS);
    EXPECT_EQ(dword, 0xFFFFFFFFu);
    std::u16string text;
    EXPECT_EQ(again.QueryString(u"v3", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"Билайн Internet — 北京");
    EXPECT_EQ(
        RegMultiStringFrom(RegValue{REG_MULTI_SZ, RegMultiStringData({u"one", u"два", u"three"})}),
        (std::vector<std::u16string>{u"one", u"два", u"three"}));
    // The wrong type is refused; the text's first bytes are not handed out as a number.
    EXPECT_EQ(again.QueryDword(u"v3", dword), ERROR_INVALID_PARAMETER);  // not a DWORD
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
    auto key = Create(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant");
    ASSERT_EQ(key.SetDword(u"BackupFlag", 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"BACKUPFLAG", 2), ERROR_SUCCESS);  // the same value

    RegKey same;
    // Starts as true so that the check below proves the call set it to false for an existing key.
    bool created = true;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"software\\KELVOASSISTANT", same, &created),
              ERROR_SUCCESS);
    EXPECT_FALSE(created);
    std::uint32_t flag = 0;
    ASSERT_EQ(same.QueryDword(u"backupflag", flag), ERROR_SUCCESS);
    EXPECT_EQ(flag, 2u);
    std::u16string name;
    ASSERT_EQ(same.EnumValue(0, name), ERROR_SUCCESS);
    // The second write changed the data to 2 but not the name, which keeps the spelling of the
    // first write.
    EXPECT_EQ(name, u"BackupFlag");
    EXPECT_EQ(same.EnumValue(1, name), ERROR_NO_MORE_ITEMS);
    // The path has the spelling used at creation, not the one this handle was opened with, and
    // drops the leading backslash.
    EXPECT_EQ(same.Path(), u"SOFTWARE\\KelvoAssistant");

    // Hives are apart.
    RegKey user;
    EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER, u"SOFTWARE\\KelvoAssistant", user),
              ERROR_FILE_NOT_FOUND);
    // An unknown hive number is reported as a bad handle, not as a missing key.
    EXPECT_EQ(reg().OpenKey(0x80000003u, u"SOFTWARE", user), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, CreateMakesParentsAndOpenDoesNot) {
    RegKey key;
    EXPECT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations", key),
              ERROR_FILE_NOT_FOUND);
    bool created = false;
    // `created` comes back true, which also shows that the failed open above left nothing behind.
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations", key, &created),
              ERROR_SUCCESS);
    EXPECT_TRUE(created);
    RegKey parent;
    // ConnMgr was never created by name; it exists only because the call above made the missing
    // parents.
    ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr", parent), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(parent), std::vector<std::u16string>{u"Destinations"});
    RegKey bad;
    // An empty name between two backslashes is refused, although a single leading backslash is
    // accepted.
    EXPECT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"Comm\\\\Gap", bad), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DeletingAtAnIndexMovesTheNextKeyUp) {
    auto destinations = Create(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations");
    for (const auto* name : {u"Work", u"alpha", u"Internet", u"MMS"}) {
        RegKey child;
        ASSERT_EQ(destinations.CreateKey(name, child), ERROR_SUCCESS);
    }
    // Subkeys come sorted by name without regard to case, not in order of creation. Comparing
    // plain character codes would put alpha last, since lower-case letters follow upper-case ones.
    EXPECT_EQ(Subkeys(destinations),
              (std::vector<std::u16string>{u"alpha", u"Internet", u"MMS", u"Work"}));
    std::u16string name;
    // Index 1 is Internet. Once it is deleted, MMS moves from index 2 to 1, so a loop that deletes
    // while enumerating must stay on the same index or it skips keys.
    ASSERT_EQ(destinations.EnumKey(1, name), ERROR_SUCCESS);
    ASSERT_EQ(destinations.DeleteKeyTree(name), ERROR_SUCCESS);
    ASSERT_EQ(destinations.EnumKey(1, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"MMS");
    // Deleting index 0 again and again empties the key.
    while (destinations.EnumKey(0, name) == ERROR_SUCCESS)
        ASSERT_EQ(destinations.DeleteKeyTree(name), ERROR_SUCCESS);
    EXPECT_TRUE(Subkeys(destinations).empty());
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesEverythingBeneath) {
    auto provider = Create(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{EF097F4C}");
    auto deep = Create(HKEY_LOCAL_MACHINE,
                       u"Comm\\ConnMgr\\Providers\\{EF097F4C}\\Proxy1\\Deeper\\Deepest");
    ASSERT_EQ(provider.SetString(u"Name", u"proxy"), ERROR_SUCCESS);
    ASSERT_EQ(deep.SetDword(u"Port", 8080), ERROR_SUCCESS);
    // Shares its parent with the deleted key and must survive: the deletion goes down from the
    // named key, not sideways.
    auto sibling = Create(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\Other");
    ASSERT_EQ(sibling.SetDword(u"Keep", 1), ERROR_SUCCESS);

    ASSERT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"comm\\connmgr\\providers\\{ef097f4c}"),
              ERROR_SUCCESS);

    RegKey gone;
    EXPECT_EQ(
        reg().OpenKey(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Providers\\{EF097F4C}\\Proxy1", gone),
        ERROR_FILE_NOT_FOUND);
    // Handles to deleted keys answer so, and a new key of the same name starts empty.
    std::uint32_t port = 0;
    // This key lay three levels below the one named in the deletion, and its handle still learns
    // that it is gone.
    EXPECT_EQ(deep.QueryDword(u"Port", port), ERROR_KEY_DELETED);
    EXPECT_EQ(deep.SetDword(u"Port", 1), ERROR_KEY_DELETED);
    std::u16string name;
    // Enumerating a deleted key answers ERROR_KEY_DELETED, not ERROR_NO_MORE_ITEMS, so it cannot
    // be mistaken for a key without subkeys.
    EXPECT_EQ(provider.EnumKey(0, name), ERROR_KEY_DELETED);
    auto fresh = Create(HKEY_LOCAL_MACHINE,
                        u"Comm\\ConnMgr\\Providers\\{EF097F4C}\\Proxy1\\Deeper\\Deepest");
    // The old Port of 8080 must not reappear under the recreated path.
    EXPECT_EQ(fresh.QueryDword(u"Port", port), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(deep.QueryDword(u"Port", port), ERROR_KEY_DELETED);  // the old handle stays dead

    std::uint32_t keep = 0;
    EXPECT_EQ(sibling.QueryDword(u"Keep", keep), ERROR_SUCCESS);
    EXPECT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"Comm\\NoSuchKey"), ERROR_FILE_NOT_FOUND);
    // An empty path means the hive itself, and deleting a whole hive is refused.
    EXPECT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, DeleteValueAndEnumerateValuesInOrderOfCreation) {
    auto key = Create(HKEY_CURRENT_USER, u"Comm\\RasBook\\Entry");
    // Neither sorted nor reverse sorted, so the expected order below can only come from creation.
    // Sorting without case, as subkeys are, would give Mid before Zeta.
    for (const auto* name : {u"Zeta", u"alpha", u"Mid"})
        ASSERT_EQ(key.SetDword(name, 1), ERROR_SUCCESS);
    ASSERT_EQ(key.DeleteValue(u"ALPHA"), ERROR_SUCCESS);
    // Deleting again, in another spelling, finds nothing: the first deletion matched alpha despite
    // its capitals.
    EXPECT_EQ(key.DeleteValue(u"alpha"), ERROR_FILE_NOT_FOUND);
    std::vector<std::u16string> names;
    std::u16string name;
    for (std::uint32_t i = 0; key.EnumValue(i, name) == ERROR_SUCCESS; ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zeta", u"Mid"}));
    std::uint32_t count = 0;
    ASSERT_EQ(key.CountValues(count), ERROR_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(key.Flush(), ERROR_SUCCESS);
}

TEST_F(RegistryTest, RegistryFaults) {
    auto key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant");
    ASSERT_EQ(key.SetDword(u"CurItem", 3), ERROR_SUCCESS);
    hh_->faults().Set("reg.writefail");
    EXPECT_EQ(key.SetDword(u"CurItem", 4), ERROR_CANTWRITE);
    hh_->faults().Set("reg.readfail");
    std::uint32_t value = 0;
    EXPECT_EQ(key.QueryDword(u"CurItem", value), ERROR_CANTREAD);
    hh_->faults().ClearAll();
    EXPECT_EQ(key.QueryDword(u"CurItem", value), ERROR_SUCCESS);
    // Still 3: the write of 4 was refused before it changed anything.
    EXPECT_EQ(value, 3u);
}

TEST(RootedKeyPathTest, ParsesHiveNames) {
    // An empty `hive` marks text that the parser must refuse; `subkey` is not compared then.
    struct Case {
        std::u16string text;
        std::optional<std::uint32_t> hive;
        std::u16string subkey;
    };
    const Case cases[] = {
        {u"HKLM\\SOFTWARE\\KelvoAssistant", HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"},
        {u"hkcu\\Comm\\RasBook", HKEY_CURRENT_USER, u"Comm\\RasBook"},
        {u"HKEY_LOCAL_MACHINE\\Comm", HKEY_LOCAL_MACHINE, u"Comm"},
        {u"HKLM", HKEY_LOCAL_MACHINE, u""},
        {u"HKCR\\x", std::nullopt, u""},
        {u"SOFTWARE\\KelvoAssistant", std::nullopt, u""},
        {u"HKLM\\a\\\\b", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseRootedKeyPath(c.text);
        // Must be fatal: once both sides agree, a parsed result guarantees that `c.hive` holds a
        // value, which the dereference below relies on.
        ASSERT_EQ(parsed.has_value(), c.hive.has_value()) << ToUtf8(c.text);
        if (parsed) {
            EXPECT_EQ(parsed->hive, *c.hive);
            EXPECT_EQ(parsed->subkey, c.subkey);
        }
    }
}

TEST(SchemaTest, MigrationRunsMissingStepsOnceAndRefusesNewerFiles) {
    const kelvo::testing::TempFolder folder("kelvo-schema");
    const std::filesystem::path& dir = folder.path();
    {
        auto db = sql::Database::Open(dir / "x.db", true);
        ASSERT_TRUE(db);
        int runs = 0;
        const std::vector<sql::SchemaStep> v1 = {[&](sql::Database& d) {
            ++runs;
            return d.Exec("CREATE TABLE a(x)");
        }};
        ASSERT_TRUE(sql::Migrate(*db, v1));
        // The file already has the one step, so this call succeeds without running it and `runs`
        // stays at 1.
        ASSERT_TRUE(sql::Migrate(*db, v1));
        EXPECT_EQ(runs, 1);
        // A failing step leaves the schema as it was.
        const std::vector<sql::SchemaStep> broken = {v1[0], [](sql::Database& d) {
                                                         return d.Exec("CREATE TABLE b(y)") &&
                                                                d.Exec("THIS IS NOT SQL");
                                                     }};
        // The first step is already in the file, so only the second runs. It creates table b, then
        // fails on the invalid SQL, and the table must go with it.
        EXPECT_FALSE(sql::Migrate(*db, broken));
        // sqlite_master lists the tables of the file; a step undone only in part would make this
        // count 1.
        sql::Statement tables(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'b'");
        ASSERT_TRUE(tables.Step());
        EXPECT_EQ(tables.Int(0), 0);
        EXPECT_FALSE(sql::Migrate(*db, {}));  // the file is newer than a program without steps
    }
}

}  // namespace
}  // namespace handheld

// The registry keeps its statements prepared and writes an existing value in
// place. Neither may let a handle, a connection or a process see an old
// snapshot, write into a key that is gone, or miss a fault set elsewhere.
#include <gtest/gtest.h>

#include <filesystem>

#include "handheld/core/faults.h"
#include "handheld/core/processes.h"
#include "handheld/core/registry.h"
#include "handheld/core/sqlite.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class RegistryReuseTest : public HandheldTest {
protected:
    Registry& reg() { return hh_->registry(); }

    // Another handheld object on the same folder: a connection of its own,
    // as another process has.
    std::unique_ptr<Handheld> Other() {
        // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions only compile in
        // functions that return void. A failed open is reported here and still returned, so
        // callers assert the pointer before they use it.
        auto other = Handheld::Open(dir_);
        EXPECT_TRUE(other);
        return other;
    }
};

TEST_F(RegistryReuseTest, TwoHandlesAndTwoConnectionsSeeEveryWriteAtOnce) {
    RegKey first, second, elsewhere;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", first),
              ERROR_SUCCESS);
    // Opened in lower case on purpose: both spellings must reach one key, or the handles below
    // would not share a value.
    ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"software\\kelvoassistant", second),
              ERROR_SUCCESS);
    auto other = Other();
    ASSERT_TRUE(other);
    ASSERT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", elsewhere),
              ERROR_SUCCESS);

    const RegKey* writers[] = {&first, &second, &elsewhere};
    for (std::uint32_t round = 1; round <= 30; ++round) {
        // Round 1 writes through `second`, round 2 through `elsewhere`, round 3 through `first`,
        // then the cycle repeats. Consecutive writes therefore come from different handles, and
        // each handle must notice writes that were not its own. Round 1 also creates the value,
        // and the other 29 rounds overwrite it.
        const RegKey& writer = *writers[round % 3];
        ASSERT_EQ(writer.SetDword(u"CurItem", round), ERROR_SUCCESS);
        for (const RegKey* reader : writers) {
            // Zero is not one of the rounds, so a query that reported success without filling in
            // the result would fail the comparison.
            std::uint32_t seen = 0;
            ASSERT_EQ(reader->QueryDword(u"curitem", seen), ERROR_SUCCESS) << round;
            EXPECT_EQ(seen, round) << "a reader still saw an older write";
        }
    }
    // The value kept the spelling it was created with and is one value.
    std::uint32_t count = 0;
    // Counted through the connection that did not create the value: 30 writes from three handles
    // must have left a single row.
    ASSERT_EQ(elsewhere.CountValues(count), ERROR_SUCCESS);
    EXPECT_EQ(count, 1u);
    std::u16string name;
    ASSERT_EQ(first.EnumValue(0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"CurItem");
    // A change of type through one handle is what the others read.
    ASSERT_EQ(second.SetString(u"CurItem", u"done"), ERROR_SUCCESS);
    std::u16string text;
    ASSERT_EQ(elsewhere.QueryString(u"CurItem", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"done");
}

TEST_F(RegistryReuseTest, AHandleToARecreatedKeyStaysDeletedAndWritesNothing) {
    RegKey old;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", old), ERROR_SUCCESS);
    ASSERT_EQ(old.SetDword(u"CurItem", 1), ERROR_SUCCESS);
    ASSERT_EQ(old.SetDword(u"CurItem", 2), ERROR_SUCCESS);  // the in-place path, used once
    // The tree is deleted while `old` is still open; an open handle does not hold the key in
    // place.
    ASSERT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"), ERROR_SUCCESS);
    RegKey fresh;
    // The new key has the same path as the deleted one, so a handle that found its key by path
    // would now land in this one.
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", fresh),
              ERROR_SUCCESS);
    ASSERT_EQ(fresh.SetDword(u"TotalItem", 9), ERROR_SUCCESS);

    std::uint32_t value = 0;
    // CurItem is a name `old` has already overwritten; TotalItem exists only in the new key.
    // Writing by path would create the first in `fresh` and turn the second from 9 into 4, so both
    // must be refused.
    EXPECT_EQ(old.SetDword(u"CurItem", 3), ERROR_KEY_DELETED);
    EXPECT_EQ(old.SetDword(u"TotalItem", 4), ERROR_KEY_DELETED);
    EXPECT_EQ(old.QueryDword(u"CurItem", value), ERROR_KEY_DELETED);
    EXPECT_EQ(old.DeleteValue(u"TotalItem"), ERROR_KEY_DELETED);
    // The refused write of 3 through `old` must not have created CurItem here.
    EXPECT_EQ(fresh.QueryDword(u"CurItem", value), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(fresh.QueryDword(u"TotalItem", value), ERROR_SUCCESS);
    // Still 9: neither the write of 4 nor the DeleteValue through the dead handle reached this
    // key.
    EXPECT_EQ(value, 9u);
    std::uint32_t count = 0;
    ASSERT_EQ(fresh.CountValues(count), ERROR_SUCCESS);
    EXPECT_EQ(count, 1u);
}

TEST_F(RegistryReuseTest, AKeyDeletedByAnotherProcessAnswersDeletedToEveryCall) {
    InstallHelper(u"\\Windows\\Helper.exe");
    RegKey key;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"Test", key), ERROR_SUCCESS);
    // One write creates the value, the next overwrites it, and a read follows, so the handle has
    // been through each of these calls before the key disappears.
    ASSERT_EQ(key.SetDword(u"Round", 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"Round", 2), ERROR_SUCCESS);
    std::uint32_t value = 0;
    ASSERT_EQ(key.QueryDword(u"Round", value), ERROR_SUCCESS);

    std::uint32_t error = 0;
    auto remover = hh_->processes().Start(u"\\Windows\\Helper.exe", u"regdelete", &error);
    ASSERT_TRUE(remover) << error;
    // Waiting for the helper to end puts the deletion before the checks below. Its exit code is 0
    // only if DeleteKeyTree succeeded.
    ASSERT_EQ(remover->Wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(remover->ExitCode(), 0u);

    EXPECT_EQ(key.QueryDword(u"Round", value), ERROR_KEY_DELETED);
    EXPECT_EQ(key.SetDword(u"Round", 3), ERROR_KEY_DELETED);
    // Round existed before the deletion and New never did, so overwriting and adding are both
    // tried on the dead key.
    EXPECT_EQ(key.SetDword(u"New", 3), ERROR_KEY_DELETED);
    RegKey reopened;
    // The refused writes must not have brought the key back.
    EXPECT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"Test", reopened), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryReuseTest, FaultsSetElsewhereCountFromTheNextCall) {
    RegKey key;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"CurItem", 1), ERROR_SUCCESS);
    auto other = Other();
    ASSERT_TRUE(other);
    std::uint32_t value = 0;
    // Repeated so that the same handle goes from working to failing and back three times. A fault
    // state remembered from an earlier call would give the wrong answer in one of these steps.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(other->faults().Set("reg.writefail"));
        EXPECT_EQ(key.SetDword(u"CurItem", 2), ERROR_CANTWRITE);
        ASSERT_TRUE(other->faults().Set("reg.readfail"));
        // reg.writefail is still set here, yet the read answers with its own error code.
        EXPECT_EQ(key.QueryDword(u"CurItem", value), ERROR_CANTREAD);
        ASSERT_TRUE(other->faults().ClearAll());
        ASSERT_EQ(key.QueryDword(u"CurItem", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 1u) << "a refused write changed the value";
    }
}

TEST_F(RegistryReuseTest, WritesInARolledBackTransactionLeaveNoTraceAndLaterOnesWork) {
    RegKey key;
    ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"CurItem", 1), ERROR_SUCCESS);
    {
        // Nothing commits `tx`, so leaving the block rolls back both writes made inside it.
        Registry::Transaction tx(reg());
        ASSERT_TRUE(tx.ok());
        ASSERT_EQ(key.SetDword(u"CurItem", 2), ERROR_SUCCESS);    // changed in place
        ASSERT_EQ(key.SetDword(u"TotalItem", 5), ERROR_SUCCESS);  // new
        std::uint32_t inside = 0;
        // Inside the transaction the handle sees its own uncommitted write, 2 instead of 1.
        ASSERT_EQ(key.QueryDword(u"CurItem", inside), ERROR_SUCCESS);
        EXPECT_EQ(inside, 2u);
    }
    std::uint32_t value = 0;
    ASSERT_EQ(key.QueryDword(u"CurItem", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(key.QueryDword(u"TotalItem", value), ERROR_FILE_NOT_FOUND);

    // The same pair of writes again: CurItem exists, TotalItem does not. If anything remembered
    // from the transaction still claimed TotalItem was there, the second write would aim at a row
    // that the rollback removed.
    ASSERT_EQ(key.SetDword(u"CurItem", 3), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"TotalItem", 6), ERROR_SUCCESS);
    // A separate connection sees only committed data, so finding 3 and 6 through it shows that
    // these writes were not left in an open transaction.
    auto other = Other();
    ASSERT_TRUE(other);
    RegKey elsewhere;
    ASSERT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", elsewhere),
              ERROR_SUCCESS);
    ASSERT_EQ(elsewhere.QueryDword(u"CurItem", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    ASSERT_EQ(elsewhere.QueryDword(u"TotalItem", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 6u);
}

TEST(KeptStatementTest, NestedUseOfOneSqlGivesEachItsOwnStatement) {
    const kelvo::testing::TempFolder folder("kelvo-kept");
    const std::filesystem::path& dir = folder.path();
    {
        auto db = sql::Database::Open(dir / "x.db", true);
        ASSERT_TRUE(db);
        sql::Statement outer(*db, "SELECT ?1", sql::kReuse);
        ASSERT_TRUE(outer.Bind(1, std::int64_t{1}).Step());
        {
            // Same SQL text while `outer` is still on its row. If both shared one prepared
            // statement, binding 2 here would disturb the row that `outer` reads afterwards.
            sql::Statement inner(*db, "SELECT ?1", sql::kReuse);
            ASSERT_TRUE(inner.Bind(1, std::int64_t{2}).Step());
            EXPECT_EQ(inner.Int(0), 2);
        }
        EXPECT_EQ(outer.Int(0), 1);
        // One SQL text counts once, although two statements ran for it and `outer` is still in
        // use.
        EXPECT_EQ(db->KeptStatements(), 1u);
    }
}

TEST(KeptStatementTest, ABorrowedStatementComesBackResetAndUnbound) {
    const kelvo::testing::TempFolder folder("kelvo-kept");
    const std::filesystem::path& dir = folder.path();
    {
        auto db = sql::Database::Open(dir / "x.db", true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec("CREATE TABLE t(x)"));
        {
            // Left with a row pending: it must not keep its snapshot.
            sql::Statement read(*db, "SELECT count(*), ?1 FROM t", sql::kReuse);
            ASSERT_TRUE(read.Bind(1, std::int64_t{7}).Step());
            EXPECT_EQ(read.Int(0), 0);
        }
        // The insert comes from a second connection, so the first sees it only if its earlier read
        // has ended.
        auto writer = sql::Database::Open(dir / "x.db", false);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->Exec("INSERT INTO t VALUES(1)"));
        sql::Statement again(*db, "SELECT count(*), ?1 FROM t", sql::kReuse);
        // Stepped without a Bind on purpose. SQLite keeps bindings across a reset, so parameter 1
        // is NULL here only if it was cleared as well; otherwise the old 7 would show.
        ASSERT_TRUE(again.Step());
        EXPECT_EQ(again.Int(0), 1);
        EXPECT_TRUE(again.IsNull(1)) << "an earlier binding was left in place";
    }
}

TEST(KeptStatementTest, ClosingFinalisesKeptStatementsSoTheConnectionEnds) {
    const kelvo::testing::TempFolder folder("kelvo-kept");
    const std::filesystem::path& dir = folder.path();
    const auto file = dir / "x.db";
    {
        auto db = sql::Database::Open(file, true);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec("CREATE TABLE t(x)"));
        // Declared after `db`, so it is destroyed first and gives its statement back before the
        // connection closes.
        sql::Statement insert(*db, "INSERT INTO t VALUES(?1)", sql::kReuse);
        ASSERT_TRUE(insert.Bind(1, std::int64_t{1}).Run());
    }
    {
        auto db = sql::Database::Open(file, false);
        ASSERT_TRUE(db);
        {
            // The block returns the insert statement before the connection is moved, leaving it
            // kept but not in use.
            sql::Statement insert(*db, "INSERT INTO t VALUES(?1)", sql::kReuse);
            ASSERT_TRUE(insert.Bind(1, std::int64_t{2}).Run());
        }
        // Moved, the connection keeps its statements and stays usable.
        sql::Database moved = std::move(*db);
        sql::Statement count(moved, "SELECT count(*) FROM t", sql::kReuse);
        ASSERT_TRUE(count.Step());
        // One row from the first connection and one from the second.
        EXPECT_EQ(count.Int(0), 2);
        // The insert kept before the move and the count still in use after it.
        EXPECT_EQ(moved.KeptStatements(), 2u);
    }
    // The last connection really closed: SQLite removes the WAL file then,
    // which it cannot while a statement is left unfinalised.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.db-wal"));
}

}  // namespace
}  // namespace handheld

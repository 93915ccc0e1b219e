// Registry transactions: all of their writes or none of them, for this
// registry and for every other connection to the same file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "handheld/core/mutexes.h"
#include "handheld/core/registry.h"
#include "handheld/core/sqlite.h"
#include "handheld/core/text.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

// Two lowercase digits per byte with no separator, so {1, 2, 3} gives "010203" and an empty blob
// gives an empty string. Equal text therefore means equal bytes.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        // Two digits and the terminating zero: a byte printed with %02x never needs more.
        char buffer[3];
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        out += buffer;
    }
    return out;
}

// Each test starts from the same small tree and judges a transaction in two ways: RawRows compares
// the file row for row, and ExpectWritten asks through the registry's own calls. WriteOneOfEach
// and ExpectWritten mirror each other, so a write added to one needs its check in the other.
class RegistryTransactionTest : public HandheldTest {
protected:
    Registry& reg() { return hh_->registry(); }

    void SetUp() override {
        HandheldTest::SetUp();
        // Something to change, delete and keep.
        RegKey settings = Create(u"SOFTWARE\\Settings");
        ASSERT_EQ(settings.SetString(u"Name", u"before"), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetDword(u"Gone", 1), ERROR_SUCCESS);
        RegKey old = Create(u"SOFTWARE\\Old\\Branch");
        ASSERT_EQ(old.SetBinary(u"Blob", std::vector<std::uint8_t>{1, 2, 3}), ERROR_SUCCESS);
    }

    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    RegKey Create(std::u16string_view path) {
        RegKey key;
        EXPECT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, path, key), ERROR_SUCCESS) << ToUtf8(path);
        return key;
    }

    // Every row of the registry file, ids and sequence counters included,
    // read through a connection of its own: what another process would see.
    std::string RawRows() {
        auto db = sql::Database::Open(dir_ / "registry.db", false);
        if (!db) return "cannot open";
        std::string out;
        // The fixed order makes two dumps comparable as plain strings; without ORDER BY, SQLite
        // may return the same rows in a different order.
        sql::Statement keys(*db, "SELECT id, parent, name, fold FROM keys ORDER BY id");
        while (keys.Step()) {
            // A NULL parent is written as "-", which keeps it apart from a parent whose id is 0.
            out += "key " + std::to_string(keys.Int(0)) + " " +
                   (keys.IsNull(1) ? "-" : std::to_string(keys.Int(1))) + " " + keys.Text(2) + " " +
                   keys.Text(3) + "\n";
        }
        sql::Statement vals(*db, "SELECT seq, key, name, fold, type, data FROM vals ORDER BY seq");
        while (vals.Step()) {
            out += "val " + std::to_string(vals.Int(0)) + " " + std::to_string(vals.Int(1)) + " " +
                   vals.Text(2) + " " + vals.Text(3) + " " + std::to_string(vals.Int(4)) + " " +
                   Hex(vals.Blob(5)) + "\n";
        }
        // SQLite keeps the highest id handed out for each AUTOINCREMENT table here, and deleting
        // rows does not lower it. Comparing it shows that a rollback undid the writes, where
        // deleting the new rows again would leave a trace.
        sql::Statement sequences(*db, "SELECT name, seq FROM sqlite_sequence ORDER BY name");
        while (sequences.Step()) {
            out += "seq " + sequences.Text(0) + " " + std::to_string(sequences.Int(1)) + "\n";
        }
        // The loops above stop on an error just as they do after the last row, so a dump cut short
        // has to be marked or it would pass for a complete one.
        if (keys.failed() || vals.failed() || sequences.failed()) out += "read failed\n";
        return out;
    }

    // One of each kind of write, each checked as it is made.
    void WriteOneOfEach() {
        // ASSERT leaves only this helper, not the test that called it. Both callers go on to
        // ExpectWritten, which then fails as well.
        RegKey settings, fresh;
        ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                  ERROR_SUCCESS);
        // An overwrite, a new value and a deletion, all in a key that existed before the
        // transaction.
        ASSERT_EQ(settings.SetString(u"Name", u"after"), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetDword(u"Added", 7), ERROR_SUCCESS);
        ASSERT_EQ(settings.DeleteValue(u"Gone"), ERROR_SUCCESS);
        // Neither New nor Deep exists yet, so this one call has to add two keys.
        ASSERT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Deep", fresh),
                  ERROR_SUCCESS);
        ASSERT_EQ(fresh.SetString(u"", u"default"), ERROR_SUCCESS);
        // Old still holds Branch with its Blob, so the deletion has to reach keys and values below
        // the one named.
        ASSERT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old"), ERROR_SUCCESS);
    }

    // True when the registry (through `registry`) holds what WriteOneOfEach wrote.
    static void ExpectWritten(Registry& registry) {
        RegKey settings, fresh, old;
        ASSERT_EQ(registry.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                  ERROR_SUCCESS);
        std::u16string text;
        std::uint32_t dword = 0;
        EXPECT_EQ(settings.QueryString(u"Name", text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"after");
        EXPECT_EQ(settings.QueryDword(u"Added", dword), ERROR_SUCCESS);
        EXPECT_EQ(dword, 7u);
        EXPECT_EQ(settings.QueryDword(u"Gone", dword), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(registry.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Deep", fresh),
                  ERROR_SUCCESS);
        EXPECT_EQ(fresh.QueryString(u"", text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"default");
        EXPECT_EQ(registry.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old", old),
                  ERROR_FILE_NOT_FOUND);
    }
};

TEST_F(RegistryTransactionTest, OthersSeeNothingUntilTheCommitAndThenEverything) {
    // Opened first: opening a handheld waits for the write lock a transaction holds.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    // Taken before the transaction starts: this is what every other connection must go on seeing
    // while it is open.
    const std::string before = RawRows();
    {
        Registry::Transaction tx(reg());
        ASSERT_TRUE(tx.ok());
        WriteOneOfEach();
        ExpectWritten(reg());  // this registry reads its own writes
        // The dump comes from a new connection, so this also shows that an open transaction does
        // not keep others from reading.
        EXPECT_EQ(RawRows(), before);
        RegKey settings, fresh;
        ASSERT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                  ERROR_SUCCESS);
        std::u16string text;
        EXPECT_EQ(settings.QueryString(u"Name", text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"before");
        EXPECT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", fresh),
                  ERROR_FILE_NOT_FOUND);
        // Committed inside the block, so the destructor runs on a finished transaction and must
        // not undo it; the checks after the block would show it if it did.
        EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
    }
    // This tells only that something changed; the two calls below check what.
    EXPECT_NE(RawRows(), before);
    ExpectWritten(other->registry());
    ExpectWritten(reg());
}

TEST_F(RegistryTransactionTest, EndingWithoutACommitPutsEveryRowBack) {
    const struct {
        const char* what;
        // Called with the transaction open and its writes made. Whatever it does, the transaction
        // is destroyed right after it, at the end of the block.
        std::function<void(Registry::Transaction&)> end;
    } cases[] = {
        {"destroyed", [](Registry::Transaction&) {}},
        {"doomed by a failing write, then committed",
         [this](Registry::Transaction& tx) {
             // The fault makes the next write fail. It is cleared before Commit, so the error
             // Commit returns comes from the transaction remembering the failure and not from the
             // fault itself.
             hh_->faults().Set("reg.writefail");
             RegKey settings;
             ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                       ERROR_SUCCESS);
             EXPECT_EQ(settings.SetDword(u"Late", 1), ERROR_CANTWRITE);
             hh_->faults().ClearAll();
             EXPECT_EQ(tx.Commit(), ERROR_CANTWRITE);
         }},
    };
    for (const auto& c : cases) {
        const std::string before = RawRows();
        {
            Registry::Transaction tx(reg());
            ASSERT_TRUE(tx.ok()) << c.what;
            WriteOneOfEach();
            // Proves there was something to undo; otherwise the row comparison below could pass
            // because nothing had been written.
            ExpectWritten(reg());
            c.end(tx);
        }
        EXPECT_EQ(RawRows(), before) << c.what;
        RegKey fresh;
        EXPECT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", fresh), ERROR_FILE_NOT_FOUND)
            << c.what;
        // Back to one short transaction per write (which moves the counters,
        // hence `before` per case).
        RegKey after = Create(u"SOFTWARE\\After");
        // A plain write has to work again once the transaction is gone. Deleting the key
        // afterwards gives the next case the same keys and values to start from.
        EXPECT_EQ(after.SetDword(u"Kept", 1), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\After"), ERROR_SUCCESS);
    }
}

// Whichever write fails, nothing of the transaction is kept, not even the
// writes that succeeded before it or those tried after it.
TEST_F(RegistryTransactionTest, AFailingWriteRollsTheWholeTransactionBack) {
    const struct {
        const char* what;
        // Returns the error code of the one write that is meant to fail; the key passed in is the
        // open Settings key.
        std::function<std::uint32_t(Registry&, const RegKey&)> write;
    } cases[] = {
        {"set", [](Registry&, const RegKey& k) { return k.SetDword(u"Name", 3); }},
        {"delete value", [](Registry&, const RegKey& k) { return k.DeleteValue(u"Gone"); }},
        {"create under a key",
         [](Registry&, const RegKey& k) {
             RegKey out;
             return k.CreateKey(u"Sub\\Deeper", out);
         }},
        {"create from the hive",
         [](Registry& r, const RegKey&) {
             RegKey out;
             return r.CreateKey(HKEY_CURRENT_USER, u"Comm\\X", out);
         }},
        {"delete tree",
         [](Registry& r, const RegKey&) {
             return r.DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old");
         }},
    };
    // One dump serves all cases, because each case writes only inside its transaction and must
    // leave even the counters as they were.
    const std::string before = RawRows();
    for (const auto& c : cases) {
        {
            Registry::Transaction tx(reg());
            ASSERT_TRUE(tx.ok()) << c.what;
            RegKey settings, made;
            ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                      ERROR_SUCCESS);
            // Two writes that succeed before the fault is set, so that the rollback has earlier
            // work to take back.
            ASSERT_EQ(settings.SetString(u"Name", u"first"), ERROR_SUCCESS);
            ASSERT_EQ(settings.CreateKey(u"Made", made), ERROR_SUCCESS);
            hh_->faults().Set("reg.writefail");
            EXPECT_EQ(c.write(reg(), settings), ERROR_CANTWRITE) << c.what;
            hh_->faults().ClearAll();
            // The fault is already cleared, so this write is refused only because the transaction
            // is doomed.
            EXPECT_EQ(settings.SetDword(u"Later", 1), ERROR_CANTWRITE) << c.what;
            EXPECT_EQ(tx.Commit(), ERROR_CANTWRITE) << c.what;
        }
        EXPECT_EQ(RawRows(), before) << c.what;
    }
}

// Answers about the request change nothing, so the caller may go on.
TEST_F(RegistryTransactionTest, RefusedRequestsDoNotDoomIt) {
    Registry::Transaction tx(reg());
    ASSERT_TRUE(tx.ok());
    RegKey settings, missing;
    ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings), ERROR_SUCCESS);
    ASSERT_EQ(settings.SetString(u"Name", u"after"), ERROR_SUCCESS);
    EXPECT_EQ(settings.DeleteValue(u"NoSuchValue"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg().DeleteKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\NoSuchKey"),
              ERROR_FILE_NOT_FOUND);
    // The path has two backslashes in a row, hence an empty key name between them, which is
    // refused as a bad parameter.
    EXPECT_EQ(reg().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\\\Empty", missing),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(tx.Commit(), ERROR_SUCCESS);
    std::u16string text;
    // Opened only after the commit, since opening waits for the write lock. Reading through it
    // shows that the value reached the file and not just this registry's own view.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    RegKey again;
    ASSERT_EQ(other->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", again),
              ERROR_SUCCESS);
    EXPECT_EQ(again.QueryString(u"Name", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"after");
}

TEST_F(RegistryTransactionTest, OneAtATimeAndEachEndsOnce) {
    {
        Registry::Transaction first(reg());
        ASSERT_TRUE(first.ok());
        Registry::Transaction second(reg());
        EXPECT_FALSE(second.ok());
        // Committing the refused transaction must report failure and must not commit the writes of
        // the open one.
        EXPECT_EQ(second.Commit(), ERROR_CANTWRITE);
        EXPECT_EQ(reg().Flush(), ERROR_CANTWRITE);  // nothing durable to flush yet
        RegKey settings;
        ASSERT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Settings", settings),
                  ERROR_SUCCESS);
        // The refused one ending did not end the open one.
        EXPECT_EQ(settings.SetString(u"Name", u"inside"), ERROR_SUCCESS);
        EXPECT_EQ(first.Commit(), ERROR_SUCCESS);
        // A transaction can be committed once; the second attempt is an error even though the
        // first succeeded.
        EXPECT_EQ(first.Commit(), ERROR_CANTWRITE);
    }
    EXPECT_EQ(reg().Flush(), ERROR_SUCCESS);
    // With the first one ended, a new transaction can start on the same registry.
    Registry::Transaction next(reg());
    EXPECT_TRUE(next.ok());
}

// A process that dies with its transaction open leaves none of it, and the
// write lock it held is free again.
TEST_F(RegistryTransactionTest, AProcessEndedMidTransactionLeavesNothing) {
    InstallHelper(u"\\Windows\\Helper.exe");
    const std::string before = RawRows();
    // The helper makes its writes first and creates the mutex last, so the mutex's existence is
    // the signal that the transaction is open with its writes in it.
    auto writer = hh_->processes().Start(u"\\Windows\\Helper.exe", u"txhang regtxn-open");
    ASSERT_TRUE(writer);
    bool open = false;
    // Up to 1000 waits of 10 ms, about ten seconds, before giving up.
    for (int i = 0; i < 1000 && !open; ++i) {
        open = hh_->mutexes().Exists(u"regtxn-open");
        if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The helper's exit code tells which step failed: 95 for starting the transaction, 96 for a
    // write, 92 for the mutex.
    ASSERT_TRUE(open) << "exit code " << writer->ExitCode().value_or(0);
    // Its writes are made, not committed: this process reads the old state.
    RegKey probe;
    EXPECT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"Probe", probe), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RawRows(), before);
    // Left alone, the helper would wake after a minute and return from main, destroying its
    // transaction in the normal way. It has to be ended before that.
    ASSERT_EQ(writer->Terminate(9), ERROR_SUCCESS);
    // The process must be gone before the checks below, since its write lock is held as long as it
    // lives.
    ASSERT_EQ(writer->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(RawRows(), before);
    EXPECT_EQ(reg().OpenKey(HKEY_LOCAL_MACHINE, u"Probe", probe), ERROR_FILE_NOT_FOUND);
    // Succeeds only if the dead process's write lock was released.
    Registry::Transaction tx(reg());
    ASSERT_TRUE(tx.ok());
    // The same key the helper had created, now made and committed by this process.
    RegKey mine = Create(u"Probe");
    EXPECT_EQ(mine.SetDword(u"Step", 3), ERROR_SUCCESS);
    EXPECT_EQ(tx.Commit(), ERROR_SUCCESS);
}

}  // namespace
}  // namespace handheld

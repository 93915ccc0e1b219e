#include "registry_store.h"

#include <sqlite3.h>

#include "handheld/core/faults.h"
#include "handheld/core/text.h"

namespace handheld {

namespace {
// These are the row ids that the schema inserts for the two hives; changing one side alone would
// send keys to the wrong hive.
constexpr std::int64_t kCurrentUserRoot = 1;
constexpr std::int64_t kLocalMachineRoot = 2;

// Lookups and inserts must both go through this, or a name stored under one case would not be
// found under another.
std::string Fold(std::u16string_view name) { return ToUtf8(FoldCase(name)); }
}  // namespace

std::int64_t RegistryStore::HiveRootId(std::uint32_t hive) {
    if (hive == HKEY_CURRENT_USER) return kCurrentUserRoot;
    if (hive == HKEY_LOCAL_MACHINE) return kLocalMachineRoot;
    return 0;
}

// Without a fault source both checks are false and operations run normally.
bool RegistryStore::ReadFault() { return faults_ != nullptr && faults_->IsSet("reg.readfail"); }
bool RegistryStore::WriteFault() { return faults_ != nullptr && faults_->IsSet("reg.writefail"); }

// One write call's own all-or-nothing: a short transaction of its own, or,
// while a registry transaction is open, a savepoint inside it, so a call
// that fails half-way takes back only its own part and the open
// transaction is not ended under its owner.
class RegistryStore::WriteScope {
public:
    // BEGIN IMMEDIATE takes the write lock before the first lookup, so no other connection can
    // change the keys between looking and writing.
    explicit WriteScope(RegistryStore& store) : store_(store), nested_(store.inTransaction_) {
        open_ = store_.Control(nested_ ? "SAVEPOINT reg_write" : "BEGIN IMMEDIATE");
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
    ~WriteScope() {
        if (!open_) return;
        if (nested_) {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; the RELEASE
            // removes it, so none pile up in the open transaction.
            store_.Control("ROLLBACK TO reg_write");
            store_.Control("RELEASE reg_write");
        } else {
            store_.Control("ROLLBACK");
        }
    }

    bool ok() const { return open_; }
    bool Commit() {
        // On failure open_ stays set, so the destructor still rolls back.
        if (!open_ || !store_.Control(nested_ ? "RELEASE reg_write" : "COMMIT")) return false;
        open_ = false;
        return true;
    }

private:
    RegistryStore& store_;
    bool nested_;
    bool open_ = false;
};

bool RegistryStore::Control(const char* sql) {
    sql::Statement control(db_, sql, sql::kReuse);
    return control.Run();
}

bool RegistryStore::WritesAllowed() {
    // SQLite ends a transaction by itself on some errors (disk full, I/O);
    // writes made after that would each commit alone, so none are made.
    const bool connectionInTransaction = sqlite3_get_autocommit(db_.get()) == 0;
    // Both must hold: a doomed transaction may have lost a write, and one that SQLite has already
    // ended no longer protects anything.
    if (inTransaction_) return !doomed_ && connectionInTransaction;
    // With no registry transaction the connection has to be in autocommit mode. Otherwise a write
    // would join a leftover transaction that nobody is going to commit.
    return !connectionInTransaction;
}

// Outcomes such as ERROR_FILE_NOT_FOUND or ERROR_KEY_DELETED do not doom the transaction: nothing
// was lost, and the caller may carry on with it.
std::uint32_t RegistryStore::Written(std::uint32_t rc) {
    if (inTransaction_ && rc == ERROR_CANTWRITE) doomed_ = true;
    return rc;
}

// Registry transactions do not nest; a second Begin returns false and leaves the first one
// running.
bool RegistryStore::BeginTransaction() {
    std::lock_guard lock(mutex_);
    if (inTransaction_ || !WritesAllowed()) return false;
    // IMMEDIATE: take the write lock now, so no write inside can fail later
    // for want of it.
    if (!Control("BEGIN IMMEDIATE")) return false;
    inTransaction_ = true;
    doomed_ = false;
    return true;
}

// Ends the transaction whatever happens and returns true just when its writes were committed. A
// doomed one skips COMMIT and is rolled back.
bool RegistryStore::CommitTransaction() {
    std::lock_guard lock(mutex_);
    if (!inTransaction_) return false;
    const bool committed = WritesAllowed() && Control("COMMIT");
    // The autocommit check avoids a ROLLBACK after SQLite has ended the transaction itself, when
    // there would be nothing left to roll back.
    if (!committed && sqlite3_get_autocommit(db_.get()) == 0) Control("ROLLBACK");
    inTransaction_ = false;
    doomed_ = false;
    return committed;
}

void RegistryStore::RollbackTransaction() {
    std::lock_guard lock(mutex_);
    // Nothing to do when no transaction is open, for instance because it was already committed.
    if (!inTransaction_) return;
    if (sqlite3_get_autocommit(db_.get()) == 0) Control("ROLLBACK");
    inTransaction_ = false;
    doomed_ = false;
}

bool RegistryStore::KeyExists(std::int64_t key) {
    sql::Statement exists(db_, "SELECT 1 FROM keys WHERE id = ?1", sql::kReuse);
    return exists.Bind(1, key).Step();
}

// Follows the path one level at a time from parent, and an empty path yields parent itself. The
// starting key is checked first, so a handle to a deleted key gets ERROR_KEY_DELETED and a missing
// part below a live key gets ERROR_FILE_NOT_FOUND. id moves along during the walk, so it is
// meaningful just on success.
std::uint32_t RegistryStore::Walk(std::int64_t parent, const std::vector<std::u16string>& parts,
                                  std::int64_t& id) {
    if (!KeyExists(parent)) return ERROR_KEY_DELETED;
    id = parent;
    for (const auto& part : parts) {
        sql::Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
                            sql::kReuse);
        if (!find.Bind(1, id).Bind(2, Fold(part)).Step()) {
            return find.failed() ? ERROR_CANTREAD : ERROR_FILE_NOT_FOUND;
        }
        id = find.Int(0);
    }
    return ERROR_SUCCESS;
}

std::uint32_t RegistryStore::Create(std::int64_t parent, std::u16string_view subkey,
                                    std::int64_t& id, bool* created) {
    // Splitting needs no database, so it happens before the lock; a malformed path is refused
    // without dooming an open transaction.
    auto parts = SplitBackslashPath(subkey);
    if (!parts) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    return Written(CreateLocked(parent, *parts, id, created));
}

// Creates the missing parts of the path. For A\B\C with only A present, A is found, B and C are
// inserted and *created becomes true; if all three exist it becomes false. An early return lets
// WriteScope undo the parts made so far, so no half-built path remains.
std::uint32_t RegistryStore::CreateLocked(std::int64_t parent,
                                          const std::vector<std::u16string>& parts,
                                          std::int64_t& id, bool* created) {
    if (!WritesAllowed() || WriteFault()) return ERROR_CANTWRITE;
    WriteScope tx(*this);
    if (!tx.ok()) return ERROR_CANTWRITE;
    if (!KeyExists(parent)) return ERROR_KEY_DELETED;
    bool madeLast = false;
    id = parent;
    for (const auto& part : parts) {
        sql::Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2",
                            sql::kReuse);
        if (find.Bind(1, id).Bind(2, Fold(part)).Step()) {
            id = find.Int(0);
            madeLast = false;
            continue;
        }
        if (find.failed()) return ERROR_CANTWRITE;
        sql::Statement insert(db_, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
                              sql::kReuse);
        if (!insert.Bind(1, id).Bind(2, ToUtf8(part)).Bind(3, Fold(part)).Run())
            return ERROR_CANTWRITE;
        // The new row becomes the parent for the next part.
        id = db_.LastInsertRowId();
        madeLast = true;
    }
    if (!tx.Commit()) return ERROR_CANTWRITE;
    // Set after the commit, so a failed call leaves the caller's flag alone.
    if (created != nullptr) *created = madeLast;
    return ERROR_SUCCESS;
}

std::uint32_t RegistryStore::Open(std::int64_t parent, std::u16string_view subkey,
                                  std::int64_t& id) {
    auto parts = SplitBackslashPath(subkey);
    // Opening a malformed path reports not found, since no such key can exist, where Create
    // reports ERROR_INVALID_PARAMETER.
    if (!parts) return ERROR_FILE_NOT_FOUND;
    std::lock_guard lock(mutex_);
    if (ReadFault()) return ERROR_CANTREAD;
    return Walk(parent, *parts, id);
}

std::uint32_t RegistryStore::DeleteTree(std::int64_t parent, std::u16string_view subkey) {
    auto parts = SplitBackslashPath(subkey);
    if (!parts) return ERROR_FILE_NOT_FOUND;
    if (parts->empty()) return ERROR_ACCESS_DENIED;  // a key never deletes itself through this call
    std::lock_guard lock(mutex_);
    return Written(DeleteTreeLocked(parent, *parts));
}

// The walk and the delete share one WriteScope, so the id that was found still names the same key
// when it is removed.
std::uint32_t RegistryStore::DeleteTreeLocked(std::int64_t parent,
                                              const std::vector<std::u16string>& parts) {
    if (!WritesAllowed() || WriteFault()) return ERROR_CANTWRITE;
    WriteScope tx(*this);
    if (!tx.ok()) return ERROR_CANTWRITE;
    std::int64_t id = 0;
    if (const auto rc = Walk(parent, parts, id); rc != ERROR_SUCCESS) return rc;
    // Subkeys and values go with it through ON DELETE CASCADE.
    sql::Statement remove(db_, "DELETE FROM keys WHERE id = ?1", sql::kReuse);
    if (!remove.Bind(1, id).Run()) return ERROR_CANTWRITE;
    return tx.Commit() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Three outcomes come from one row: no row means the key is gone, a row with a null type means the
// key lacks that value, and otherwise the value is there.
std::uint32_t RegistryStore::Query(std::int64_t key, std::u16string_view name, RegValue& out) {
    std::lock_guard lock(mutex_);
    if (ReadFault()) return ERROR_CANTREAD;
    // One statement: one consistent snapshot, even while another process writes.
    sql::Statement query(db_,
                         "SELECT v.type, v.data FROM keys k LEFT JOIN vals v"
                         " ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1",
                         sql::kReuse);
    if (!query.Bind(1, key).Bind(2, Fold(name)).Step()) {
        return query.failed() ? ERROR_CANTREAD : ERROR_KEY_DELETED;
    }
    // The type column is NOT NULL, so a null here can come from nothing but the unmatched LEFT
    // JOIN.
    if (query.IsNull(0)) return ERROR_FILE_NOT_FOUND;
    out.type = static_cast<std::uint32_t>(query.Int(0));
    out.data = query.Blob(1);
    return ERROR_SUCCESS;
}

std::uint32_t RegistryStore::Set(std::int64_t key, std::u16string_view name, std::uint32_t type,
                                 std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    return Written(SetLocked(key, name, type, data));
}

std::uint32_t RegistryStore::SetLocked(std::int64_t key, std::u16string_view name,
                                       std::uint32_t type, std::span<const std::uint8_t> data) {
    if (!WritesAllowed() || WriteFault()) return ERROR_CANTWRITE;
    // Each write is one statement, so a reader sees the old value or the new
    // one (and a failing one takes back only itself inside a transaction).
    // A value that exists is changed in place: that touches one page, where
    // the insert also rewrites the AUTOINCREMENT counter. A key deleted
    // meanwhile has no values left, so it falls through to the insert.
    const std::string fold = Fold(name);
    {
        sql::Statement update(
            db_, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2", sql::kReuse);
        // Name and seq are not touched, so the value keeps its first spelling and its place in
        // EnumValue.
        if (!update.Bind(1, key).Bind(2, fold).Bind(3, std::int64_t{type}).BindBlob(4, data).Run())
            return ERROR_CANTWRITE;
        // SQLite counts the rows an UPDATE matched, even if the new data equals the old, so zero
        // means that the value does not exist.
        if (db_.Changes() > 0) return ERROR_SUCCESS;
    }
    // New here, or made by another connection since the update: the upsert
    // covers both. The foreign key refuses a key that has been deleted.
    sql::Statement set(
        db_,
        "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
        " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
        sql::kReuse);
    if (set.Bind(1, key)
            .Bind(2, ToUtf8(name))
            .Bind(3, fold)
            .Bind(4, std::int64_t{type})
            .BindBlob(5, data)
            .Run()) {
        return ERROR_SUCCESS;
    }
    // The insert fails for a deleted key as well as for a real write error; this lookup separates
    // them, so that a deleted key does not doom an open transaction.
    return KeyExists(key) ? ERROR_CANTWRITE : ERROR_KEY_DELETED;
}

std::uint32_t RegistryStore::DeleteValue(std::int64_t key, std::u16string_view name) {
    std::lock_guard lock(mutex_);
    return Written(DeleteValueLocked(key, name));
}

// A single statement needs no WriteScope. When no row was deleted, the key lookup decides between
// a missing value and a missing key.
std::uint32_t RegistryStore::DeleteValueLocked(std::int64_t key, std::u16string_view name) {
    if (!WritesAllowed() || WriteFault()) return ERROR_CANTWRITE;
    sql::Statement remove(db_, "DELETE FROM vals WHERE key = ?1 AND fold = ?2", sql::kReuse);
    if (!remove.Bind(1, key).Bind(2, Fold(name)).Run()) return ERROR_CANTWRITE;
    if (db_.Changes() > 0) return ERROR_SUCCESS;
    return KeyExists(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// Subkeys come in folded-name order, counted from index 0 until ERROR_NO_MORE_ITEMS. The position
// is worked out anew on each call, so deletions shift it: with A, B and C, deleting index 0 and
// then asking for index 1 gives C and passes over B.
std::uint32_t RegistryStore::EnumKey(std::int64_t key, std::uint32_t index, std::u16string& name) {
    std::lock_guard lock(mutex_);
    if (ReadFault()) return ERROR_CANTREAD;
    sql::Statement enumerate(
        db_,
        "SELECT EXISTS(SELECT 1 FROM keys WHERE id = ?1),"
        " (SELECT name FROM keys WHERE parent = ?1 ORDER BY fold, id LIMIT 1 OFFSET ?2)",
        sql::kReuse);
    // The outer SELECT always yields one row, even for a missing key, so no row here means a read
    // error.
    if (!enumerate.Bind(1, key).Bind(2, std::int64_t{index}).Step()) return ERROR_CANTREAD;
    if (enumerate.Int(0) == 0) return ERROR_KEY_DELETED;
    if (enumerate.IsNull(1)) return ERROR_NO_MORE_ITEMS;
    name = ToUtf16(enumerate.Text(1));
    return ERROR_SUCCESS;
}

// Values come in the order they were first created, by seq. The one-row subselect on the left of
// the join keeps a row coming back past the last value, so a missing key and the end of the list
// can be told apart.
std::uint32_t RegistryStore::EnumValue(std::int64_t key, std::uint32_t index, std::u16string& name,
                                       RegValue* value) {
    std::lock_guard lock(mutex_);
    if (ReadFault()) return ERROR_CANTREAD;
    sql::Statement enumerate(
        db_,
        "SELECT EXISTS(SELECT 1 FROM keys WHERE id = ?1), v.name, v.type, v.data"
        " FROM (SELECT 1) LEFT JOIN (SELECT name, type, data FROM vals WHERE key = ?1"
        " ORDER BY seq LIMIT 1 OFFSET ?2) v",
        sql::kReuse);
    if (!enumerate.Bind(1, key).Bind(2, std::int64_t{index}).Step()) return ERROR_CANTREAD;
    if (enumerate.Int(0) == 0) return ERROR_KEY_DELETED;
    if (enumerate.IsNull(2)) return ERROR_NO_MORE_ITEMS;
    name = ToUtf16(enumerate.Text(1));
    // Callers that want just the name pass null.
    if (value != nullptr) {
        value->type = static_cast<std::uint32_t>(enumerate.Int(2));
        value->data = enumerate.Blob(3);
    }
    return ERROR_SUCCESS;
}

// Key check and count run in one statement, so a deleted key gives ERROR_KEY_DELETED and is not
// mistaken for an empty one with count 0.
std::uint32_t RegistryStore::Count(std::int64_t key, bool subkeys, std::uint32_t& count) {
    std::lock_guard lock(mutex_);
    if (ReadFault()) return ERROR_CANTREAD;
    sql::Statement counting(db_,
                            subkeys ? "SELECT EXISTS(SELECT 1 FROM keys WHERE id = ?1),"
                                      " (SELECT count(*) FROM keys WHERE parent = ?1)"
                                    : "SELECT EXISTS(SELECT 1 FROM keys WHERE id = ?1),"
                                      " (SELECT count(*) FROM vals WHERE key = ?1)",
                            sql::kReuse);
    if (!counting.Bind(1, key).Step()) return ERROR_CANTREAD;
    if (counting.Int(0) == 0) return ERROR_KEY_DELETED;
    count = static_cast<std::uint32_t>(counting.Int(1));
    return ERROR_SUCCESS;
}

std::uint32_t RegistryStore::Flush() {
    std::lock_guard lock(mutex_);
    // Nothing written inside an open transaction can be made durable yet.
    if (inTransaction_) return ERROR_CANTWRITE;
    // Durable once the log is on disk: copying it into the database file
    // (a checkpoint, with a second sync) is left to SQLite's own.
    return db_.SyncLog() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Climbs from the key to its root, then lists the names from the top down. For Software\App, App
// has depth 0, Software 1 and the hive root 2; the root is dropped for having no parent, leaving
// Software\App. A hive root or a deleted key gives an empty string.
std::u16string RegistryStore::PathOf(std::int64_t key) {
    std::lock_guard lock(mutex_);
    sql::Statement path(db_,
                        "WITH RECURSIVE up(id, parent, name, depth) AS ("
                        " SELECT id, parent, name, 0 FROM keys WHERE id = ?1"
                        " UNION ALL SELECT k.id, k.parent, k.name, up.depth + 1 FROM keys k"
                        " JOIN up ON k.id = up.parent)"
                        " SELECT name FROM up WHERE parent IS NOT NULL ORDER BY depth DESC",
                        sql::kReuse);
    path.Bind(1, key);
    std::u16string out;
    while (path.Step()) {
        if (!out.empty()) out += u'\\';
        out += ToUtf16(path.Text(0));
    }
    return out;
}

}  // namespace handheld

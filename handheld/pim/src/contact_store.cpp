#include "handheld/pim/contact_store.h"

#include <array>
#include <bit>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "handheld/core/background_checkpoint.h"
#include "handheld/core/sqlite.h"
#include "handheld/core/transaction_group.h"
#include "handheld/core/utf16_bytes.h"

namespace handheld::pim {

namespace {

using handheld::sql::Database;
using handheld::sql::LazyStatement;
using handheld::sql::Statement;
using handheld::sql::Transaction;

std::string TextColumn(std::size_t field) {
    std::string name = "t";
    if (field < 10) name += '0';
    return name + std::to_string(field);
}

std::string TextColumnList() {
    std::string list;
    for (std::size_t k = 1; k <= kTextCount; ++k) list += ", " + TextColumn(k);
    return list;
}

bool CreateVersion1(Database& db) {
    std::string contact =
        "CREATE TABLE contact ("
        "  oid INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  pos INTEGER NOT NULL,"
        "  date1 TEXT,"
        "  date2 TEXT";
    for (std::size_t k = 1; k <= kTextCount; ++k) contact += ", " + TextColumn(k) + " BLOB";
    contact += ")";
    return db.Exec(contact.c_str()) && db.Exec("CREATE INDEX contact_pos ON contact(pos)") &&
           db.Exec(
               "CREATE TABLE property ("
               "  oid INTEGER NOT NULL REFERENCES contact(oid) ON DELETE CASCADE,"
               "  id INTEGER NOT NULL,"
               "  value BLOB NOT NULL,"
               "  PRIMARY KEY (oid, id)) WITHOUT ROWID");
}

// Resets a cached statement before and after use, so a finished or
// abandoned read never keeps the database's read snapshot open.
class Use {
public:
    explicit Use(Statement& statement) : statement_(statement) { statement_.Reset(); }
    explicit Use(LazyStatement& statement) : Use(*statement) {}
    ~Use() { statement_.Reset(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    Statement* operator->() { return &statement_; }
    Statement& operator*() { return statement_; }

private:
    Statement& statement_;
};

const std::string kSelectColumns = "SELECT oid, date1, date2" + TextColumnList() + " FROM contact";

// A contact's row once per extended property it has (once with NULLs when it
// has none): one statement reads a contact whole, from one read snapshot,
// where a row query and a property query took two implicit transactions.
const std::string kSelectWithProperties =
    "SELECT contact.oid, date1, date2" + TextColumnList() +
    ", property.id, property.value FROM contact LEFT JOIN property ON property.oid = contact.oid";
constexpr int kJoinedPropertyId = static_cast<int>(3 + kTextCount);
constexpr int kJoinedPropertyValue = kJoinedPropertyId + 1;

// A walk in store order from a position on, the same columns and the
// position behind them: one statement stepped from contact to contact.
const std::string kSelectWalk = "SELECT contact.oid, date1, date2" + TextColumnList() +
                                ", property.id, property.value, contact.pos FROM contact"
                                " LEFT JOIN property ON property.oid = contact.oid"
                                " WHERE contact.pos >= ? ORDER BY contact.pos";
constexpr int kWalkPosition = kJoinedPropertyValue + 1;

std::string InsertSql() {
    std::string sql =
        "INSERT INTO contact (pos, date1, date2" + TextColumnList() + ") VALUES (?, ?, ?";
    for (std::size_t k = 1; k <= kTextCount; ++k) sql += ", ?";
    return sql + ")";
}

// New contacts, `rows` to a statement (the oid first, to be given or left
// to AUTOINCREMENT): the table's cursors, its AUTOINCREMENT counter and the
// statement's own start and end are paid once for all its rows. OR IGNORE:
// a statement of many rows that may fail on a constraint keeps a copy of
// every page it changes, to take back its own rows; the caller counts the
// rows written instead.
std::string InsertWithOidSql(std::size_t rows) {
    std::string row = "(?, ?, ?, ?";
    for (std::size_t k = 1; k <= kTextCount; ++k) row += ", ?";
    row += ")";
    std::string sql =
        "INSERT OR IGNORE INTO contact (oid, pos, date1, date2" + TextColumnList() + ") VALUES ";
    for (std::size_t r = 0; r < rows; ++r) sql += (r == 0 ? "" : ", ") + row;
    return sql;
}
constexpr int kInsertWithOidColumns = static_cast<int>(2 + kDateCount + kTextCount);

std::string InsertPropertiesSql(std::size_t rows) {
    std::string sql = "INSERT OR IGNORE INTO property (oid, id, value) VALUES ";
    for (std::size_t r = 0; r < rows; ++r) sql += r == 0 ? "(?, ?, ?)" : ", (?, ?, ?)";
    return sql;
}

// New contacts held back by a group, at most this many (or about this many
// bytes) before they are written, and how many rows one statement takes.
constexpr std::size_t kHeldNewContacts = 128;
constexpr std::size_t kHeldNewBytes = 1u << 20;
constexpr std::size_t kRowsPerInsert = 32;
// Preparing a statement of that many rows costs about what 500 rows written
// by it save: a connection writes its first new contacts one to a statement.
constexpr std::size_t kRowsBeforeBatches = 512;
// Text buffers of written contacts kept to be filled again: at most this
// many, of at most this many code units each (half a megabyte in all).
constexpr std::size_t kSpareTexts = 1024;
constexpr std::size_t kSpareTextUnits = 256;

std::size_t RecordBytes(const ContactRecord& record) {
    std::size_t bytes = 0;
    for (const auto& text : record.texts)
        if (text) bytes += text->size() * sizeof(char16_t);
    for (const auto& [id, data] : record.properties) {
        if (const auto* text = std::get_if<std::u16string>(&data)) {
            bytes += text->size() * sizeof(char16_t);
        } else {
            bytes += std::get<std::vector<std::uint8_t>>(data).size();
        }
    }
    return bytes;
}

std::string UpdateSql() {
    std::string sql = "UPDATE contact SET date1 = ?, date2 = ?";
    for (std::size_t k = 1; k <= kTextCount; ++k) sql += ", " + TextColumn(k) + " = ?";
    return sql + " WHERE oid = ?";
}

// Dates are kept as the shortest decimal text that reads back to the same
// double, so they survive exactly and stay readable in the file.
std::string DateText(double date) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), date);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

double DateFromText(const std::string& text) {
    double date = kNoDate;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), date);
    return (ec == std::errc() && end == text.data() + text.size()) ? date : kNoDate;
}

// Binds a text as the bytes the store keeps. On a little-endian host they
// are the text's own memory, bound without a copy: every record bound
// outlives the run of its statement, which a Use resets before it ends.
void BindText(Statement& statement, int index, const std::u16string& text) {
    if constexpr (std::endian::native == std::endian::little) {
        statement.BindBlobKept(index, {reinterpret_cast<const std::uint8_t*>(text.data()),
                                       text.size() * sizeof(char16_t)});
    } else {
        WithUtf16Bytes(
            text, [&](std::span<const std::uint8_t> bytes) { statement.BindBlob(index, bytes); });
    }
}

// Binds a property's value as the bytes the store keeps, without a copy.
void BindPropertyValue(Statement& statement, int index, const PropertyData& data) {
    if (const auto* text = std::get_if<std::u16string>(&data)) {
        BindText(statement, index, *text);
    } else {
        statement.BindBlobKept(index, std::get<std::vector<std::uint8_t>>(data));
    }
}

// Into a statement just reset (a Use), whose parameters are all NULL: only
// the columns that have a value are bound, most of a contact's are empty.
void BindRecordColumns(Statement& statement, int first, const ContactRecord& record) {
    for (std::size_t d = 0; d < kDateCount; ++d) {
        if (record.dates[d] != kNoDate)
            statement.Bind(first + static_cast<int>(d),
                           std::string_view(DateText(record.dates[d])));
    }
    for (std::size_t k = 1; k <= kTextCount; ++k) {
        const auto& text = record.text(k);
        if (!text) continue;
        BindText(statement, first + static_cast<int>(kDateCount + k - 1), *text);
    }
}

}  // namespace

struct ContactStore::Impl {
    explicit Impl(Database database) : db(std::move(database)) {}

    Database db;
    // The count and the walk are prepared at once: every user counts, and
    // the two (the walk names every column of both tables) tell whether the
    // file holds the tables this program knows. The rest wait for their
    // first use: a backup never prepares a write.
    Statement count{db, "SELECT COUNT(*) FROM contact"};
    Statement walk{db, kSelectWalk.c_str()};
    LazyStatement byPos{db, kSelectWithProperties + " WHERE contact.pos = ?"};
    LazyStatement byOid{db, kSelectWithProperties + " WHERE contact.oid = ?"};
    LazyStatement all{db, kSelectColumns + " ORDER BY pos"};
    LazyStatement props{db, "SELECT id, value FROM property WHERE oid = ? ORDER BY id"};
    LazyStatement nextPos{db, "SELECT COALESCE(MAX(pos), 0) + 1 FROM contact"};
    LazyStatement insert{db, InsertSql()};
    LazyStatement update{db, UpdateSql()};
    LazyStatement deleteProps{db, "DELETE FROM property WHERE oid = ?"};
    LazyStatement insertProp{db, "INSERT INTO property (oid, id, value) VALUES (?, ?, ?)"};
    LazyStatement removePropsAt{
        db, "DELETE FROM property WHERE oid = (SELECT oid FROM contact WHERE pos = ?)"};
    LazyStatement removeAt{db, "DELETE FROM contact WHERE pos = ?"};
    LazyStatement closeGap{db, "UPDATE contact SET pos = pos - 1 WHERE pos > ?"};
    LazyStatement removePropsFrom{
        db, "DELETE FROM property WHERE oid IN (SELECT oid FROM contact WHERE pos > ?)"};
    LazyStatement removeFrom{db, "DELETE FROM contact WHERE pos > ?"};
    LazyStatement clearProps{db, "DELETE FROM property"};
    LazyStatement clearContacts{db, "DELETE FROM contact"};
    LazyStatement exists{db, "SELECT 1 FROM contact WHERE oid = ?"};
    LazyStatement insertBatch{db, InsertWithOidSql(kRowsPerInsert)};
    LazyStatement insertOne{db, InsertWithOidSql(1)};
    LazyStatement insertPropBatch{db, InsertPropertiesSql(kRowsPerInsert)};
    LazyStatement insertPropOne{db, InsertPropertiesSql(1)};
    // The oid AUTOINCREMENT gives the next new contact.
    LazyStatement nextOidQuery{
        db,
        "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'contact'), 0),"
        " COALESCE((SELECT MAX(oid) FROM contact), 0)) + 1"};

    // Grouped transactions, once asked for; the walk statement then stays
    // on the row after the last contact it delivered, at `walkPosition`.
    std::unique_ptr<handheld::sql::TransactionGroup> group;
    // A grouped user writes in long runs: its commits do not wait for
    // checkpoints. Started by its first write; a user that only reads
    // needs no second connection.
    std::unique_ptr<handheld::sql::BackgroundCheckpoint> checkpoint;
    bool wrote = false;  // this connection made the file or wrote to it

    void BeforeWrite() {
        wrote = true;
        if (group && !checkpoint)
            checkpoint = std::make_unique<handheld::sql::BackgroundCheckpoint>(db);
    }
    bool walkOnRow = false;
    std::int64_t walkPosition = 0;

    // Removals of the last contact, one after another, held back by a group
    // and done in one statement before anything else reads or writes: the
    // contacts behind `tailKept` are removed, `tailHeld` of them.
    std::uint32_t tailHeld = 0;
    std::int64_t tailKept = 0;

    // The position the next new contact takes, once a save has told it:
    // only while the group holds its write transaction, in which no other
    // connection writes, and until a removal or a commit.
    std::optional<std::int64_t> nextPosition;

    std::optional<std::int64_t> KnownNextPosition() const {
        if (group && group->HoldsWrite()) return nextPosition;
        return std::nullopt;
    }

    // New contacts held back by the group, each with the oid and position
    // the store gives it, written together before anything else reads or
    // writes and before the group commits. They count towards the group's
    // commit as they are held. `nextOid` is known as `nextPosition` is.
    std::vector<ContactRecord> held;
    std::size_t heldBytes = 0;
    std::size_t heldWritten = 0;  // held contacts written so far
    // Text buffers of held contacts once written, empty, for SpareText().
    std::vector<std::u16string> spareTexts;
    // A text this short lives inside its string: nothing to keep.
    static constexpr std::size_t kShortText = std::u16string().capacity();
    std::optional<std::int64_t> nextOid;

    void ForgetNext() {
        nextPosition.reset();
        nextOid.reset();
    }

    // The oids are left to AUTOINCREMENT, which appends without looking
    // each one up; it gives the rows of one statement consecutive oids, so
    // the last one tells whether they are those the contacts were given.
    bool InsertHeldRows(LazyStatement& statement, std::size_t from, std::size_t rowCount,
                        std::int64_t firstPosition) {
        Use rows(statement);
        for (std::size_t r = 0; r < rowCount; ++r) {
            const int first = 1 + static_cast<int>(r) * kInsertWithOidColumns;
            rows->Bind(first + 1, firstPosition + static_cast<std::int64_t>(from + r));
            BindRecordColumns(*rows, first + 2, held[from + r]);
        }
        return rows->Run() && db.Changes() == static_cast<int>(rowCount) &&
               db.LastInsertRowId() == held[from + rowCount - 1].oid;
    }

    // Writes the held new contacts, whole or not at all. False when that
    // failed; none is held then.
    bool FlushHeld() {
        if (held.empty()) return true;
        EndWalk();
        const bool oneStatement = held.size() == 1 && held.front().properties.empty();
        std::optional<handheld::sql::ScopedWrite> write;
        if (oneStatement) {
            write.emplace(db, group.get(), handheld::sql::kOneStatement);
        } else {
            write.emplace(db, group.get());
        }
        bool written = write->ok();
        const std::int64_t firstPosition = heldFirstPosition;
        std::size_t at = 0;
        const bool batches = heldWritten >= kRowsBeforeBatches;
        for (; written && batches && at + kRowsPerInsert <= held.size(); at += kRowsPerInsert)
            written = InsertHeldRows(insertBatch, at, kRowsPerInsert, firstPosition);
        for (; written && at < held.size(); ++at)
            written = InsertHeldRows(insertOne, at, 1, firstPosition);
        std::vector<std::pair<std::int64_t, const std::pair<const std::uint32_t, PropertyData>*>>
            properties;
        for (const auto& record : held)
            for (const auto& property : record.properties)
                properties.emplace_back(record.oid, &property);
        at = 0;
        const auto bindProperty = [&](Statement& rows, int first, std::size_t k) {
            rows.Bind(first, properties[k].first)
                .Bind(first + 1, static_cast<std::int64_t>(properties[k].second->first));
            BindPropertyValue(rows, first + 2, properties[k].second->second);
        };
        for (; written && at + kRowsPerInsert <= properties.size(); at += kRowsPerInsert) {
            Use rows(insertPropBatch);
            for (std::size_t r = 0; r < kRowsPerInsert; ++r)
                bindProperty(*rows, 1 + static_cast<int>(r) * 3, at + r);
            written = rows->Run() && db.Changes() == static_cast<int>(kRowsPerInsert);
        }
        for (; written && at < properties.size(); ++at) {
            Use rows(insertPropOne);
            bindProperty(*rows, 1, at);
            written = rows->Run() && db.Changes() == 1;
        }
        written = written && write->Commit(0);
        heldWritten += held.size();
        for (auto& record : held) {
            for (auto& text : record.texts) {
                if (!text || spareTexts.size() >= kSpareTexts) continue;
                if (text->capacity() <= kShortText || text->capacity() > kSpareTextUnits) continue;
                text->clear();
                spareTexts.push_back(std::move(*text));
            }
        }
        held.clear();
        heldBytes = 0;
        if (!written) ForgetNext();
        return written;
    }
    std::int64_t heldFirstPosition = 0;

    bool Prepared() const { return count.ok() && walk.ok(); }

    // The contact's own columns from the row the statement stands on.
    static ContactRecord ReadColumns(Statement& row) {
        ContactRecord record;
        record.oid = row.Int(0);
        for (std::size_t d = 0; d < kDateCount; ++d) {
            const int column = static_cast<int>(1 + d);
            if (!row.IsNull(column)) record.dates[d] = DateFromText(row.Text(column));
        }
        for (std::size_t k = 1; k <= kTextCount; ++k) {
            const int column = static_cast<int>(2 + k);
            if (!row.IsNull(column)) record.text(k) = Utf16FromBytes(row.Blob(column));
        }
        return record;
    }

    static void AddProperty(ContactRecord& record, std::int64_t id,
                            std::vector<std::uint8_t> bytes) {
        const auto key = static_cast<std::uint32_t>(id);
        if (IsTextProperty(key)) {
            record.properties.emplace(key, Utf16FromBytes(bytes));
        } else {
            record.properties.emplace(key, std::move(bytes));
        }
    }

    // Reads the row the statement stands on, then its properties.
    std::optional<ContactRecord> ReadRow(Statement& row) {
        ContactRecord record = ReadColumns(row);
        Use p(props);
        p->Bind(1, record.oid);
        while (p->Step()) AddProperty(record, p->Int(0), p->Blob(1));
        if (p->failed()) return std::nullopt;
        return record;
    }

    // Reads one contact from a bound kSelectWithProperties statement not yet
    // stepped. Rows of the first contact only, should a lookup ever match more.
    static std::optional<ContactRecord> ReadJoined(Statement& rows) {
        if (!rows.Step()) return std::nullopt;
        ContactRecord record = ReadColumns(rows);
        do {
            if (rows.Int(0) != record.oid) break;
            if (!rows.IsNull(kJoinedPropertyId)) {
                AddProperty(record, rows.Int(kJoinedPropertyId), rows.Blob(kJoinedPropertyValue));
            }
        } while (rows.Step());
        if (rows.failed()) return std::nullopt;
        return record;
    }

    void EndWalk() {
        walk.Reset();
        walkOnRow = false;
    }

    // The contact at `position` from the walk statement, which goes on from
    // where it stands when that is the position asked for.
    std::optional<ContactRecord> WalkTo(std::int64_t position) {
        if (!walkOnRow || walkPosition != position) {
            EndWalk();
            walk.Bind(1, position);
            walkOnRow = walk.Step();
            if (!walkOnRow) return std::nullopt;
            walkPosition = walk.Int(kWalkPosition);
            if (walkPosition != position) return std::nullopt;
        }
        ContactRecord record = ReadColumns(walk);
        while (true) {
            if (!walk.IsNull(kJoinedPropertyId))
                AddProperty(record, walk.Int(kJoinedPropertyId), walk.Blob(kJoinedPropertyValue));
            walkOnRow = walk.Step();
            if (!walkOnRow) break;
            if (walk.Int(0) != record.oid) {
                walkPosition = walk.Int(kWalkPosition);
                return record;
            }
        }
        if (walk.failed()) {
            EndWalk();
            return std::nullopt;
        }
        return record;
    }

    // Before any read: the group's snapshot, when grouping.
    bool ReadScope() { return FlushHeld() && FlushTail() && (!group || group->Read()); }

    // Does the removals held back. False when they failed; none is held then.
    bool FlushTail() {
        if (tailHeld == 0) return true;
        tailHeld = 0;
        ForgetNext();
        EndWalk();
        // The whole store: unqualified deletes, which SQLite does by freeing
        // the tables' pages instead of visiting every row. Without a
        // savepoint, which would keep a copy of every page of the store in
        // memory; the contacts go first, so that what a failure of the
        // second leaves is properties of no contact, which nothing reads.
        if (tailKept == 0) {
            handheld::sql::ScopedWrite transaction(db, group.get(), handheld::sql::kOneStatement);
            if (!transaction.ok()) return false;
            {
                Use remove(clearContacts);
                if (!remove->Run()) return false;
            }
            Use removeProps(clearProps);
            return removeProps->Run() && transaction.Commit();
        }
        handheld::sql::ScopedWrite transaction(db, group.get());
        if (!transaction.ok()) return false;
        {
            Use removeProps(removePropsFrom);
            if (!removeProps->Bind(1, tailKept).Run()) return false;
        }
        Use remove(removeFrom);
        return remove->Bind(1, tailKept).Run() && transaction.Commit();
    }

    // The last position, within the group's write transaction.
    std::optional<std::int64_t> LastPosition() {
        Use next(nextPos);
        if (!next->Step()) return std::nullopt;
        return next->Int(0) - 1;
    }
};

std::filesystem::path ContactStore::FileIn(const std::filesystem::path& handheldDir) {
    return handheldDir / "contacts.db";
}

std::unique_ptr<ContactStore> ContactStore::Open(const std::filesystem::path& dbFile, bool create,
                                                 std::string* error) {
    const auto fail = [&](const char* why) -> std::unique_ptr<ContactStore> {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (!create && !std::filesystem::exists(dbFile)) return fail("there is no contact store");
    // A store is used by one thread at a time (its checkpoints' thread has
    // a connection of its own).
    auto db = Database::Open(dbFile, create, Database::Threads::OneAtATime);
    if (!db) return fail("the contact store cannot be opened");
    // This connection removes a contact's properties itself: the cascade
    // costs a trigger program per removed contact, twice what the removal
    // costs. A savepoint's copies of the pages it changes stay in memory,
    // where a grouped write's would spill to a temporary file.
    // Its log is kept when it closes (and started over before).
    if (!db->Exec("PRAGMA foreign_keys=OFF") || !db->Exec("PRAGMA temp_store=MEMORY") ||
        !db->KeepLogOnClose())
        return fail("the contact store cannot be opened");
    if (!handheld::sql::Migrate(*db, {CreateVersion1})) {
        return fail("the contact store is damaged or newer than this program");
    }
    auto impl = std::make_unique<Impl>(std::move(*db));
    impl->wrote = create;
    if (!impl->Prepared()) return fail("the contact store is not one this program knows");
    return std::unique_ptr<ContactStore>(new ContactStore(std::move(impl)));
}

ContactStore::ContactStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ContactStore::~ContactStore() {
    Release();
    // The log is kept when the store closes. A connection that wrote starts
    // it over when it is long, so the next process has none of it to read;
    // one that only read leaves it as it is, syncing nothing.
    impl_->checkpoint.reset();
    if (impl_->wrote) {
        impl_->db.StartLogOver();
    } else {
        impl_->db.SkipCheckpointOnClose();
    }
}

void ContactStore::GroupTransactions(std::uint32_t writesPerCommit) {
    if (impl_->group) return;
    impl_->group = std::make_unique<handheld::sql::TransactionGroup>(impl_->db, writesPerCommit);
}

bool ContactStore::CommitIfDue(std::uint32_t removing) {
    if (!impl_->group || !impl_->group->Due()) return true;
    if (removing != 0 && impl_->tailHeld > 0 && removing == impl_->tailKept) return true;
    const bool written = impl_->FlushHeld();
    impl_->ForgetNext();
    const bool flushed = impl_->FlushTail();
    impl_->EndWalk();
    return impl_->group->Release() && written && flushed;
}

bool ContactStore::Release() {
    const bool written = impl_->FlushHeld();
    impl_->ForgetNext();
    const bool flushed = impl_->FlushTail();
    impl_->EndWalk();
    return (!impl_->group || impl_->group->Release()) && written && flushed;
}

std::optional<std::uint32_t> ContactStore::Count() {
    if (!impl_->ReadScope()) return std::nullopt;
    Use count(impl_->count);
    if (!count->Step()) return std::nullopt;
    return static_cast<std::uint32_t>(count->Int(0));
}

std::optional<ContactRecord> ContactStore::LoadAt(std::uint32_t position) {
    if (impl_->group) {
        if (!impl_->ReadScope()) return std::nullopt;
        return impl_->WalkTo(position);
    }
    Use rows(impl_->byPos);
    rows->Bind(1, static_cast<std::int64_t>(position));
    return Impl::ReadJoined(*rows);
}

std::optional<ContactRecord> ContactStore::Load(std::int64_t oid) {
    if (!impl_->ReadScope()) return std::nullopt;
    Use rows(impl_->byOid);
    rows->Bind(1, oid);
    return Impl::ReadJoined(*rows);
}

bool ContactStore::SaveLocked(ContactRecord& record, SaveParts parts, std::int64_t* newPosition) {
    NormaliseForSave(record);
    if (record.oid == 0) {
        std::int64_t position = 0;
        if (const auto known = impl_->KnownNextPosition()) {
            position = *known;
        } else {
            Use next(impl_->nextPos);
            if (!next->Step()) return false;
            position = next->Int(0);
        }
        if (newPosition != nullptr) *newPosition = position;
        Use insert(impl_->insert);
        insert->Bind(1, position);
        BindRecordColumns(*insert, 2, record);
        if (!insert->Run()) return false;
        record.oid = impl_->db.LastInsertRowId();
    } else {
        if (parts.columns) {
            Use update(impl_->update);
            BindRecordColumns(*update, 1, record);
            update->Bind(static_cast<int>(1 + kDateCount + kTextCount), record.oid);
            if (!update->Run() || impl_->db.Changes() == 0) return false;
        } else {
            Use exists(impl_->exists);
            if (!exists->Bind(1, record.oid).Step()) return false;
        }
        if (!parts.properties) return true;
        Use clear(impl_->deleteProps);
        clear->Bind(1, record.oid);
        if (!clear->Run()) return false;
    }
    for (const auto& [id, data] : record.properties) {
        Use insert(impl_->insertProp);
        insert->Bind(1, record.oid).Bind(2, static_cast<std::int64_t>(id));
        BindPropertyValue(*insert, 3, data);
        if (!insert->Run()) return false;
    }
    return true;
}

bool ContactStore::Save(ContactRecord& record, SaveParts parts) {
    impl_->BeforeWrite();
    if (!impl_->FlushHeld() || !impl_->FlushTail()) return false;
    impl_->EndWalk();
    // The columns of a stored contact alone are one UPDATE, and a new
    // contact without extended properties one INSERT: neither needs a
    // savepoint, SQLite takes back a failed statement by itself.
    const bool oneStatement =
        record.oid != 0 ? parts.columns && !parts.properties : record.properties.empty();
    std::optional<handheld::sql::ScopedWrite> write;
    if (oneStatement) {
        write.emplace(impl_->db, impl_->group.get(), handheld::sql::kOneStatement);
    } else {
        write.emplace(impl_->db, impl_->group.get());
    }
    auto& transaction = *write;
    if (!transaction.ok()) return false;
    const std::int64_t oldOid = record.oid;
    std::int64_t position = 0;
    if (!SaveLocked(record, parts, &position) || !transaction.Commit()) {
        record.oid = oldOid;
        impl_->ForgetNext();
        return false;
    }
    if (oldOid == 0 && impl_->group) {
        impl_->nextPosition = position + 1;
        impl_->nextOid.reset();
    }
    return true;
}

bool ContactStore::Add(ContactRecord&& record, std::int64_t& oid) {
    if (!impl_->group) {
        record.oid = 0;
        if (!Save(record)) return false;
        oid = record.oid;
        return true;
    }
    impl_->BeforeWrite();
    if (!impl_->FlushTail()) return false;
    impl_->EndWalk();
    // Counted now, written later inside the same write transaction.
    handheld::sql::ScopedWrite write(impl_->db, impl_->group.get(), handheld::sql::kOneStatement);
    if (!write.ok()) return false;
    if (!impl_->KnownNextPosition()) {
        Use next(impl_->nextPos);
        if (!next->Step()) return false;
        impl_->nextPosition = next->Int(0);
    }
    if (!impl_->nextOid) {
        Use next(impl_->nextOidQuery);
        if (!next->Step()) return false;
        impl_->nextOid = next->Int(0);
    }
    NormaliseForSave(record);
    record.oid = (*impl_->nextOid)++;
    if (impl_->held.empty()) {
        impl_->held.reserve(kHeldNewContacts);
        impl_->heldFirstPosition = *impl_->nextPosition;
    }
    ++*impl_->nextPosition;
    oid = record.oid;
    impl_->heldBytes += RecordBytes(record);
    impl_->held.push_back(std::move(record));
    if (!write.Commit()) return false;
    if (impl_->held.size() < kHeldNewContacts && impl_->heldBytes < kHeldNewBytes) return true;
    return impl_->FlushHeld();
}

std::u16string ContactStore::SpareText() {
    auto& spare = impl_->spareTexts;
    if (spare.empty()) return {};
    std::u16string text = std::move(spare.back());
    spare.pop_back();
    return text;
}

bool ContactStore::Append(std::span<ContactRecord> records) {
    impl_->BeforeWrite();
    if (!impl_->FlushHeld()) return false;
    impl_->ForgetNext();
    if (!impl_->FlushTail()) return false;
    impl_->EndWalk();
    handheld::sql::ScopedWrite transaction(impl_->db, impl_->group.get());
    if (!transaction.ok()) return false;
    bool saved = true;
    for (auto& record : records) {
        record.oid = 0;
        if (!SaveLocked(record, {}, nullptr)) {
            saved = false;
            break;
        }
    }
    if (saved && transaction.Commit()) return true;
    for (auto& record : records) record.oid = 0;  // rolled back: none of them exists
    return false;
}

bool ContactStore::RemoveAt(std::uint32_t position) {
    impl_->BeforeWrite();
    if (!impl_->FlushHeld()) return false;
    impl_->ForgetNext();
    auto& group = impl_->group;
    if (impl_->tailHeld > 0 && position >= 1 && position == impl_->tailKept &&
        group->HoldsWrite()) {
        --impl_->tailKept;
        ++impl_->tailHeld;
        group->CountHeldBackWrite();
        return true;
    }
    if (!impl_->FlushTail()) return false;
    impl_->EndWalk();
    handheld::sql::ScopedWrite transaction(impl_->db, group.get());
    if (!transaction.ok()) return false;
    if (group && position >= 1) {
        // The last contact's removal is held back; the next removals of the
        // last join it.
        const auto last = impl_->LastPosition();
        if (!last) return false;
        if (position == *last) {
            if (!transaction.Commit()) return false;
            impl_->tailKept = *last - 1;
            impl_->tailHeld = 1;
            return true;
        }
    }
    {
        Use props(impl_->removePropsAt);
        props->Bind(1, static_cast<std::int64_t>(position));
        if (!props->Run()) return false;
    }
    {
        Use remove(impl_->removeAt);
        remove->Bind(1, static_cast<std::int64_t>(position));
        if (!remove->Run() || impl_->db.Changes() == 0) return false;
    }
    {
        Use close(impl_->closeGap);
        close->Bind(1, static_cast<std::int64_t>(position));
        if (!close->Run()) return false;
    }
    return transaction.Commit();
}

bool ContactStore::Clear() {
    impl_->BeforeWrite();
    if (!impl_->FlushHeld()) return false;
    impl_->ForgetNext();
    if (!impl_->FlushTail()) return false;
    impl_->EndWalk();
    handheld::sql::ScopedWrite transaction(impl_->db, impl_->group.get());
    if (!transaction.ok()) return false;
    Use props(impl_->clearProps);
    if (!props->Run()) return false;
    Use contacts(impl_->clearContacts);
    return contacts->Run() && transaction.Commit();
}

bool ContactStore::ForEach(const std::function<void(const ContactRecord&)>& visit) {
    if (!impl_->ReadScope()) return false;
    Use all(impl_->all);
    while (all->Step()) {
        auto record = impl_->ReadRow(*all);
        if (!record) return false;
        visit(*record);
    }
    return !all->failed();
}

}  // namespace handheld::pim

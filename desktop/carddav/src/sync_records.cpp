/*
 * Stores what the last sync knew in an SQLite file: card records, the server listing and the sync
 * token, for each pair of book URL and user. The constructor opens the file, creates the tables
 * and finds the book's row id, to which the later queries are bound, so many books can share one
 * file. Failed database calls throw a runtime_error through Impl::Fail. Changes that belong
 * together go between Begin and Commit; outside them each statement commits on its own.
 */
#include <kelvo/carddav/sync_records.h>
#include <kelvo/carddav/url.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kelvo::carddav {
namespace {

// sqlite3_close refuses while statements are still open. That holds here because each Statement is
// a local of a method and is finalized before the connection goes.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// Run at each open, hence IF NOT EXISTS. Cards are keyed by their href as written, listing rows by
// the PathKey of theirs.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS book(
  id INTEGER PRIMARY KEY, url TEXT NOT NULL, user TEXT NOT NULL,
  sync_token TEXT NOT NULL DEFAULT '', UNIQUE(url, user));
CREATE TABLE IF NOT EXISTS card(
  book INTEGER NOT NULL REFERENCES book(id), href TEXT NOT NULL, uid TEXT NOT NULL,
  local_uid TEXT NOT NULL, etag TEXT NOT NULL, fingerprint TEXT NOT NULL,
  origin INTEGER NOT NULL, PRIMARY KEY(book, href));
CREATE TABLE IF NOT EXISTS listing(
  book INTEGER NOT NULL REFERENCES book(id), path TEXT NOT NULL, href TEXT NOT NULL,
  etag TEXT NOT NULL, PRIMARY KEY(book, path));
)";

}  // namespace

std::filesystem::path DefaultRecordsFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    // A relative XDG_STATE_HOME is ignored, as the XDG rules ask. With HOME=/home/me and no
    // XDG_STATE_HOME the result is /home/me/.local/state/kelvo/carddav.db.
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            throw std::runtime_error("neither XDG_STATE_HOME nor HOME is set");
        base = std::filesystem::path(home) / ".local" / "state";
    }
    return base / "kelvo" / "carddav.db";
}

struct SyncRecords::Impl {
    std::filesystem::path file;
    std::unique_ptr<sqlite3, DbClose> db;
    // Row id of the book, set at the end of the constructor; the other methods depend on it.
    sqlite3_int64 book = 0;

    // sqlite3_errmsg describes the latest call on the connection, so this has to be called right
    // after the one that failed. db is null if SQLite could not even allocate a handle.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(file.string() + ": " + what + ": " +
                                 (db ? sqlite3_errmsg(db.get()) : "cannot open"));
    }
    void Exec(const char* sql) const {
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail("cannot write");
    }
    Statement Prepare(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK)
            Fail("cannot read");
        return Statement(statement);
    }
    // Parameters count from 1, while the columns in Column count from 0. SQLITE_TRANSIENT makes
    // SQLite copy the text, which lets callers pass temporaries such as PathKey(href).
    static void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    // The text belongs to SQLite and lasts only until the next step, so it is copied; NULL becomes
    // an empty string.
    static std::string Column(sqlite3_stmt* statement, int index) {
        const auto* text = sqlite3_column_text(statement, index);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    // For statements that return no rows: anything but SQLITE_DONE throws, including a lock that
    // outlasted the busy timeout.
    void Done(sqlite3_stmt* statement) const {
        if (sqlite3_step(statement) != SQLITE_DONE) Fail("cannot write");
    }
};

SyncRecords::SyncRecords(const std::filesystem::path& file, const std::string& bookUrl,
                         const std::string& user)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) throw std::runtime_error(file.parent_path().string() + ": " + error.message());
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes ownership before the result is checked, since SQLite usually hands out a handle even
    // when opening fails. It must still be closed, and Fail reads its message.
    impl_->db.reset(db);
    if (opened != SQLITE_OK) impl_->Fail("cannot open");
    // Waits up to 5000 ms for another connection's lock before giving up; set before the first
    // statement that may meet one.
    sqlite3_busy_timeout(db, 5000);
    // With WAL, readers and a writer do not block each other. NORMAL syncs less often, so a power
    // cut may lose the latest commits but does not corrupt the file.
    impl_->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    impl_->Exec(kSchema);
    {
        // IGNORE leaves an existing row alone, so its id and sync token survive. REPLACE would
        // assign a new id and cut the book off from its cards. As an ignored insert yields no id,
        // the SELECT below fetches it in both cases.
        Statement insert = impl_->Prepare("INSERT OR IGNORE INTO book(url, user) VALUES(?, ?)");
        Impl::Bind(insert.get(), 1, bookUrl);
        Impl::Bind(insert.get(), 2, user);
        impl_->Done(insert.get());
    }
    Statement select = impl_->Prepare("SELECT id FROM book WHERE url = ? AND user = ?");
    Impl::Bind(select.get(), 1, bookUrl);
    Impl::Bind(select.get(), 2, user);
    if (sqlite3_step(select.get()) != SQLITE_ROW) impl_->Fail("cannot read");
    impl_->book = sqlite3_column_int64(select.get(), 0);
}

SyncRecords::~SyncRecords() = default;

std::vector<SyncRecord> SyncRecords::Cards() const {
    Statement select = impl_->Prepare(
        "SELECT href, uid, local_uid, etag, fingerprint, origin FROM card WHERE book = ? "
        "ORDER BY href");
    sqlite3_bind_int64(select.get(), 1, impl_->book);
    std::vector<SyncRecord> records;
    int step = 0;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        SyncRecord record;
        record.href = Impl::Column(select.get(), 0);
        record.uid = Impl::Column(select.get(), 1);
        record.localUid = Impl::Column(select.get(), 2);
        record.etag = Impl::Column(select.get(), 3);
        record.fingerprint = Impl::Column(select.get(), 4);
        record.origin =
            sqlite3_column_int(select.get(), 5) == 1 ? CardOrigin::Pulled : CardOrigin::Pushed;
        records.push_back(std::move(record));
    }
    // The loop also ends on an error. Without this check a partly read list would pass for the
    // full one, and PlanPush would take cards with missing records for new.
    if (step != SQLITE_DONE) impl_->Fail("cannot read");
    return records;
}

// Inserts the record, or replaces the one with the same href in this book.
void SyncRecords::Put(const SyncRecord& record) {
    Statement insert = impl_->Prepare(
        "INSERT OR REPLACE INTO card(book, href, uid, local_uid, etag, fingerprint, origin) "
        "VALUES(?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int64(insert.get(), 1, impl_->book);
    Impl::Bind(insert.get(), 2, record.href);
    Impl::Bind(insert.get(), 3, record.uid);
    Impl::Bind(insert.get(), 4, record.localUid);
    Impl::Bind(insert.get(), 5, record.etag);
    Impl::Bind(insert.get(), 6, record.fingerprint);
    // Cards reads 1 as Pulled and any other number as Pushed, so the enum's values are part of the
    // file format.
    sqlite3_bind_int(insert.get(), 7, static_cast<int>(record.origin));
    impl_->Done(insert.get());
}

// Forgetting an href that has no record is not an error.
void SyncRecords::Forget(const std::string& href) {
    Statement remove = impl_->Prepare("DELETE FROM card WHERE book = ? AND href = ?");
    sqlite3_bind_int64(remove.get(), 1, impl_->book);
    Impl::Bind(remove.get(), 2, href);
    impl_->Done(remove.get());
}

Listing SyncRecords::StoredListing() const {
    Statement select = impl_->Prepare("SELECT path, href, etag FROM listing WHERE book = ?");
    sqlite3_bind_int64(select.get(), 1, impl_->book);
    Listing listing;
    int step = 0;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW)
        listing.emplace(Impl::Column(select.get(), 0),
                        Listed{Impl::Column(select.get(), 1), Impl::Column(select.get(), 2)});
    if (step != SQLITE_DONE) impl_->Fail("cannot read");
    return listing;
}

// Deletes all rows of the book and then inserts them one at a time, so call it between Begin and
// Commit: otherwise an interruption leaves a partial listing and each insert pays for its own
// commit.
void SyncRecords::ReplaceListing(const Listing& listing) {
    Statement clear = impl_->Prepare("DELETE FROM listing WHERE book = ?");
    sqlite3_bind_int64(clear.get(), 1, impl_->book);
    impl_->Done(clear.get());
    for (const auto& [path, listed] : listing) SetListed(listed.href, listed.etag);
}

// The key is the decoded path, so hrefs spelled with "%40" and with "@" share one row, and Unlist
// finds it by either spelling.
void SyncRecords::SetListed(const std::string& href, const std::string& etag) {
    Statement insert =
        impl_->Prepare("INSERT OR REPLACE INTO listing(book, path, href, etag) VALUES(?, ?, ?, ?)");
    sqlite3_bind_int64(insert.get(), 1, impl_->book);
    Impl::Bind(insert.get(), 2, PathKey(href));
    Impl::Bind(insert.get(), 3, href);
    Impl::Bind(insert.get(), 4, etag);
    impl_->Done(insert.get());
}

void SyncRecords::Unlist(const std::string& href) {
    Statement remove = impl_->Prepare("DELETE FROM listing WHERE book = ? AND path = ?");
    sqlite3_bind_int64(remove.get(), 1, impl_->book);
    Impl::Bind(remove.get(), 2, PathKey(href));
    impl_->Done(remove.get());
}

// Empty until SetSyncToken has stored one, as that is the column's default.
std::string SyncRecords::SyncToken() const {
    Statement select = impl_->Prepare("SELECT sync_token FROM book WHERE id = ?");
    sqlite3_bind_int64(select.get(), 1, impl_->book);
    if (sqlite3_step(select.get()) != SQLITE_ROW) impl_->Fail("cannot read");
    return Impl::Column(select.get(), 0);
}

void SyncRecords::SetSyncToken(const std::string& token) {
    Statement update = impl_->Prepare("UPDATE book SET sync_token = ? WHERE id = ?");
    Impl::Bind(update.get(), 1, token);
    sqlite3_bind_int64(update.get(), 2, impl_->book);
    impl_->Done(update.get());
}

// IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and not
// halfway through. Transactions do not nest: a second Begin before Commit throws. Destroying the
// object without Commit closes the connection, and SQLite rolls the changes back.
void SyncRecords::Begin() { impl_->Exec("BEGIN IMMEDIATE"); }
void SyncRecords::Commit() { impl_->Exec("COMMIT"); }

}  // namespace kelvo::carddav

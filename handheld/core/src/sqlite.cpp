#include "handheld/core/sqlite.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace handheld::sql {

namespace {
constexpr int kBusyTimeoutMs = 10000;

// WAL recovery and checkpoints can answer SQLITE_BUSY even with a busy
// handler installed; a few short pauses get past them.
bool Transient(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
}  // namespace

// The statements one connection keeps prepared, matched by their SQL text.
// A statement is lent to one Statement at a time; the mutex covers the map
// and the lending, since a connection may be used from several threads.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() {
        for (auto& [sql, entry] : kept_) sqlite3_finalize(entry.stmt);
    }

    // The kept statement for `sql`, now lent out; null when it is lent
    // already, cannot be prepared, or the cache is full.
    sqlite3_stmt* Borrow(const char* sql) {
        std::lock_guard lock(mutex_);
        const auto found = kept_.find(std::string_view(sql));
        if (found != kept_.end()) {
            if (found->second.lent) return nullptr;
            found->second.lent = true;
            return found->second.stmt;
        }
        if (kept_.size() >= kMaxKept) return nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK ||
            stmt == nullptr) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        kept_.emplace(std::string(sql), Entry{stmt, true});
        return stmt;
    }

    // Takes a lent statement back, reset so it holds no snapshot or lock.
    void GiveBack(sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        std::lock_guard lock(mutex_);
        for (auto& [sql, entry] : kept_) {
            if (entry.stmt == stmt) {
                entry.lent = false;
                return;
            }
        }
    }

    std::size_t Size() {
        std::lock_guard lock(mutex_);
        return kept_.size();
    }

private:
    // Every kept statement is fixed SQL of this program; the bound is only
    // a guard against SQL built at run time filling memory.
    static constexpr std::size_t kMaxKept = 64;

    struct Entry {
        sqlite3_stmt* stmt;
        bool lent;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    sqlite3* db_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> kept_;
};

Database::Database() = default;

Database::Database(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>(db)) {}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

Database::~Database() { Close(); }

void Database::Close() {
    cache_.reset();  // kept statements first, so the connection can close now
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::size_t Database::KeptStatements() const { return cache_ ? cache_->Size() : 0; }

std::optional<Database> Database::Open(const std::filesystem::path& file, bool create,
                                       Threads threads) {
    // Nothing here reads SQLite's memory statistics; keeping them costs a
    // global mutex on every allocation. Only possible before SQLite starts,
    // which the first open does.
    [[maybe_unused]] static const bool kNoMemoryStatistics =
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      (threads == Threads::Any ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX) |
                      SQLITE_OPEN_NOFOLLOW;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return std::nullopt;
    // The stores hold contacts: their user's alone. The journal files take
    // the database's mode.
    chmod(file.c_str(), S_IRUSR | S_IWUSR);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    // journal_mode=WAL needs a write lock the first time; retry while another
    // process is setting the file up.
    for (int attempt = 0; attempt < 200; ++attempt) {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        if (mode.ok() && mode.Step() && mode.Text(0) == "wal") break;
        if (attempt == 199) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!db.Exec("PRAGMA synchronous=NORMAL") || !db.Exec("PRAGMA foreign_keys=ON")) {
        return std::nullopt;
    }
    return db;
}

bool Database::Exec(const char* sql) {
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if (!Transient(rc) || attempt >= 100) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Database::KeepLogOnClose() {
    int keep = 1;
    return db_ != nullptr &&
           sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep) == SQLITE_OK;
}

bool Database::SyncLog() {
    sqlite3_file* log = nullptr;
    if (db_ == nullptr ||
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        return false;
    if (log == nullptr || log->pMethods == nullptr) return true;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

bool Database::SkipCheckpointOnClose() {
    return db_ != nullptr &&
           sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) == SQLITE_OK;
}

bool Database::StartLogOver() {
    int logFrames = 0;
    int copied = 0;
    if (db_ == nullptr || sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE,
                                                    &logFrames, &copied) != SQLITE_OK)
        return false;
    // A short log costs its next reader next to nothing, and starting it
    // over costs a sync of its new header: only a long one is worth it.
    constexpr int kFramesWorthStartingOver = 64;
    if (logFrames < kFramesWorthStartingOver || copied != logFrames) return true;
    std::int64_t version = 0;
    {
        Statement read(*this, "PRAGMA user_version");
        if (!read.Step()) return false;
        version = read.Int(0);
    }
    // PRAGMA takes no parameters; the number is the file's own.
    const std::string rewrite = "PRAGMA user_version=" + std::to_string(version);
    if (!Exec(rewrite.c_str())) return false;
    // The one page now in the log says what the database file says: the
    // closing checkpoint, with its syncs, would copy nothing new.
    return SkipCheckpointOnClose();
}

std::int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }
std::string Database::LastError() const {
    return db_ != nullptr ? sqlite3_errmsg(db_) : "no database";
}

Statement::Statement(Database& db, const char* sql) {
    if (db.get() == nullptr ||
        sqlite3_prepare_v2(db.get(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

Statement::Statement(Database& db, const char* sql, Reuse) {
    if (db.get() != nullptr && db.cache_) {
        stmt_ = db.cache_->Borrow(sql);
        if (stmt_ != nullptr) {
            lender_ = db.cache_.get();
            return;
        }
    }
    if (db.get() == nullptr ||
        sqlite3_prepare_v2(db.get(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        failed_ = true;
    }
}

Statement::~Statement() {
    if (lender_ != nullptr) {
        lender_->GiveBack(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement& Statement::Bind(int index, std::int64_t value) {
    bound_ = true;
    if (stmt_ == nullptr || sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    bound_ = true;
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    if (stmt_ == nullptr || sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT,
                                                SQLITE_UTF8) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
    bound_ = true;
    // A zero-length blob must still be a blob, not NULL.
    static const std::uint8_t kEmpty = 0;
    const void* data = bytes.empty() ? &kEmpty : bytes.data();
    if (stmt_ == nullptr ||
        sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::BindBlobKept(int index, std::span<const std::uint8_t> bytes) {
    bound_ = true;
    static const std::uint8_t kEmpty = 0;
    const void* data = bytes.empty() ? &kEmpty : bytes.data();
    if (stmt_ == nullptr ||
        sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_STATIC) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::BindNull(int index) {
    bound_ = true;
    if (stmt_ == nullptr || sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool Statement::Step() {
    if (stmt_ == nullptr || failed_) return false;
    stepped_ = true;
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (Transient(rc) && attempt < 100) {
            sqlite3_reset(stmt_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        failed_ = true;
        return false;
    }
}

bool Statement::Run() {
    while (Step()) {
    }
    return !failed_;
}

void Statement::Reset() {
    // Resetting and clearing visit every register and parameter, and a
    // wide INSERT is reset before and after each use: only what is needed.
    if (stmt_ != nullptr) {
        if (stepped_) sqlite3_reset(stmt_);
        if (bound_) sqlite3_clear_bindings(stmt_);
    }
    stepped_ = false;
    bound_ = false;
    failed_ = stmt_ == nullptr;
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Statement::Blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr || size <= 0) return {};
    return std::vector<std::uint8_t>(data, data + size);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db) { active_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (active_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
    if (!active_) return false;
    if (!db_.Exec("COMMIT")) return false;  // still active: the destructor rolls back
    active_ = false;
    return true;
}

bool Migrate(Database& db, const std::vector<SchemaStep>& steps) {
    Transaction tx(db);
    if (!tx.ok()) return false;
    std::int64_t version = 0;
    {
        Statement read(db, "PRAGMA user_version");
        if (!read.Step()) return false;
        version = read.Int(0);
    }
    const auto known = static_cast<std::int64_t>(steps.size());
    if (version > known) return false;
    if (version == known) return tx.Commit();
    for (auto i = static_cast<std::size_t>(version); i < steps.size(); ++i) {
        if (!steps[i](db)) return false;
    }
    // PRAGMA takes no parameters; the number is ours, not outside input.
    const std::string set = "PRAGMA user_version=" + std::to_string(known);
    if (!db.Exec(set.c_str())) return false;
    return tx.Commit();
}

}  // namespace handheld::sql

// Small RAII layer over SQLite, shared by every store of the emulated
// handheld (registry, process table, faults, contact store, SIM card).
//
// Databases are opened in WAL mode with a busy timeout, because the agent,
// the remote API server and tests use the same files from several processes
// at once. Every statement is prepared and takes its inputs as bound
// parameters. Schemas carry a version (PRAGMA user_version) and are upgraded
// step by step inside one transaction.
//
// Statements run on every registry call are kept prepared by their
// connection (Statement with kReuse): preparing one costs more than running
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace handheld::sql {

class StatementCache;  // the statements a connection keeps prepared

// Asks a Statement to borrow the connection's kept statement for its SQL.
struct Reuse {};
inline constexpr Reuse kReuse{};

class Database {
public:
    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Which threads use a connection: any (SQLite then takes a lock around
    // every call), or one at a time, which spares those locks.
    enum class Threads { Any, OneAtATime };

    // Opens (creating when `create`) a database file in WAL mode with a busy
    // timeout of a few seconds. Empty optional when it cannot be opened.
    static std::optional<Database> Open(const std::filesystem::path& file, bool create,
                                        Threads threads = Threads::Any);

    // Runs SQL without parameters (schema statements, pragmas). False on error.
    bool Exec(const char* sql);

    // The write-ahead log file stays when this connection, the last, closes:
    // removing it (or cutting it short) costs the closing process the
    // freeing of its pages, some milliseconds for a log of a few megabytes.
    // What the log holds is checkpointed all the same. Use with
    // StartLogOver before closing, or the next process to open the file
    // reads the whole kept log again.
    bool KeepLogOnClose();

    // Makes every transaction committed so far durable by syncing the log
    // alone, where a checkpoint would also copy it into the database and
    // sync that. True when there is no log open (nothing was written).
    bool SyncLog();

    // This connection does not checkpoint the log when it closes, so it
    // syncs nothing then: for a connection that only read, whose closing
    // checkpoint would copy (and sync) only what writers left, a kept log's
    // frames again after its recovery. The log stays for the next writer.
    bool SkipCheckpointOnClose();

    // Copies the log into the database and, when it is long, all of it is
    // copied and no other connection still reads it, begins it anew with one
    // small write (the schema version the file has, written again): the
    // frames behind it belong to the old log and are never read again, not
    // even by the next process's recovery. For the moment before the
    // connection closes: a log started over holds only that page, which the
    // database file says already, so the closing checkpoint (and its syncs)
    // is skipped. False when the checkpoint failed.
    bool StartLogOver();

    sqlite3* get() const { return db_; }
    std::int64_t LastInsertRowId() const;
    int Changes() const;
    std::string LastError() const;

    // How many statements the connection keeps prepared (for tests).
    std::size_t KeptStatements() const;

private:
    friend class Statement;
    explicit Database(sqlite3* db);
    void Close();
    sqlite3* db_ = nullptr;
    // Finalised before the connection closes.
    std::unique_ptr<StatementCache> cache_;
};

// One prepared statement. Bind indexes start at 1, column indexes at 0.
//
// With kReuse it borrows the statement the connection keeps for this SQL
// (preparing and keeping it the first time) and hands it back reset, its
// bindings cleared, when it goes out of scope, so no borrowed statement keeps
// a read snapshot open between calls. SQL is matched by its text. When that
// statement is already borrowed (the same SQL nested), or the connection
// keeps too many, a statement of its own is prepared instead. A Statement
// never outlives its Database.
class Statement {
public:
    Statement(Database& db, const char* sql);
    Statement(Database& db, const char* sql, Reuse);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool ok() const { return stmt_ != nullptr; }

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
    // The same without SQLite's copy of the bytes, which must then stay as
    // they are until the statement is next reset.
    Statement& BindBlobKept(int index, std::span<const std::uint8_t> bytes);
    Statement& BindNull(int index);

    // Step(): true while a row is available. Run(): steps to the end, true when
    // the statement completed (SQLITE_DONE). Busy answers are retried.
    bool Step();
    bool Run();
    bool failed() const { return failed_; }
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
    bool bound_ = false;    // a parameter bound since the bindings were last cleared
    bool stepped_ = false;  // stepped since the last reset
    // Set when stmt_ is borrowed from this cache rather than owned.
    StatementCache* lender_ = nullptr;
};

// A statement of a connection's own, prepared when first used: a store
// keeps many ready for its users, of which one job uses a few. The SQL is
// copied. When it cannot be prepared, the Statement says so (ok() false)
// and every use of it fails. Never outlives its Database.
class LazyStatement {
public:
    LazyStatement(Database& db, std::string sql) : db_(db), sql_(std::move(sql)) {}
    LazyStatement(const LazyStatement&) = delete;
    LazyStatement& operator=(const LazyStatement&) = delete;

    Statement& operator*() {
        if (!statement_) statement_.emplace(db_, sql_.c_str());
        return *statement_;
    }
    Statement* operator->() { return &**this; }
    bool prepared() const { return statement_.has_value(); }

private:
    Database& db_;
    std::string sql_;
    std::optional<Statement> statement_;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless
// Commit() succeeded. Check ok() before doing work inside it.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    bool ok() const { return active_; }
    bool Commit();

private:
    Database& db_;
    bool active_ = false;
};

// Upgrades a schema: steps[i] takes it from version i to i + 1. All missing
// steps run in one transaction; the version is stored in PRAGMA user_version.
// False when a step fails (nothing changes) or the file is newer than this
// program knows.
using SchemaStep = std::function<bool(Database&)>;
bool Migrate(Database& db, const std::vector<SchemaStep>& steps);

}  // namespace handheld::sql

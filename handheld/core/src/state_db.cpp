/*
 * Opens the SQLite file behind a handheld's shared tables and returns an object that owns the
 * connection. Opening comes first, then the schema migration, and only a connection that got
 * through both is moved into the shared StateDb, so a caller receives either a migrated database
 * or null.
 */
#include "state_db.h"

#include <chrono>

namespace handheld {

std::int64_t NowMs() {
    // Wall-clock time, so it can step backwards when the system clock is set.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<StateDb> StateDb::Open(const std::filesystem::path& file, bool create) {
    auto db = sql::Database::Open(file, create);
    if (!db) return nullptr;
    const std::vector<sql::SchemaStep> steps = {
        [](sql::Database& d) {
            // The && chain stops at the first CREATE TABLE that fails, and the step then reports
            // false.
            return d.Exec(
                       "CREATE TABLE faults(name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
                       " set_at INTEGER NOT NULL)") &&
                   d.Exec(
                       "CREATE TABLE broadcasts(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " window INTEGER NOT NULL, message INTEGER NOT NULL, wparam INTEGER NOT "
                       "NULL,"
                       " text TEXT NOT NULL)") &&
                   d.Exec(
                       "CREATE TABLE processes(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " pid INTEGER NOT NULL, start_time INTEGER NOT NULL, image_name TEXT NOT "
                       "NULL,"
                       " image_path TEXT NOT NULL, command_line TEXT NOT NULL,"
                       " exit_code INTEGER, terminate_code INTEGER, UNIQUE(pid, start_time))");
        },
    };
    if (!sql::Migrate(*db, steps)) return nullptr;
    auto state = std::make_shared<StateDb>();
    state->db = std::move(*db);
    return state;
}

}  // namespace handheld

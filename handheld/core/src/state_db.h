// DIR/state.db: the handheld's small shared tables (faults, broadcasts,
// process table), one connection per Handheld, guarded for threads.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "handheld/core/faults.h"
#include "handheld/core/sqlite.h"

namespace handheld {

struct StateDb {
    static std::shared_ptr<StateDb> Open(const std::filesystem::path& file, bool create);
    std::mutex mutex;
    sql::Database db;

    // The faults table as this connection last read it, ordered by name, and
    // the PRAGMA data_version it was read under. That number moves when any
    // other connection (in this process or another) commits to state.db, but
    // not for this connection's own commits, so every write to the faults
    // table through this connection drops the copy. Guarded by `mutex`.
    std::vector<Fault> faultCache;
    std::int64_t faultCacheVersion = 0;
    bool faultCacheValid = false;
    // The WAL index header (both copies) seen just before the copy was last
    // checked: while it reads the same, nobody has committed since.
    std::array<unsigned char, 96> faultCacheWalHeader{};
    bool faultCacheWalHeaderKnown = false;
    // The first region of the connection's WAL index, once mapped.
    const volatile std::uint64_t* walIndex = nullptr;
};

std::int64_t NowMs();

}  // namespace handheld

// DIR/state.db: the handheld's small shared tables (faults, broadcasts,
// process table), one connection per Handheld, guarded for threads.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "handheld/core/sqlite.h"

namespace handheld {

struct StateDb {
    static std::shared_ptr<StateDb> Open(const std::filesystem::path& file, bool create);
    std::mutex mutex;
    sql::Database db;
};

std::int64_t NowMs();

}  // namespace handheld

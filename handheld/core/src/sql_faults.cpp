#include "sql_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <charconv>
#include <cstring>

#include "handheld/core/text.h"

namespace handheld {

namespace {

// The faults table as it stands, from the connection's copy when no other
// connection has committed to state.db since it was read. Checking costs one
// PRAGMA data_version, where reading the table costs a query; the store and
// the registry ask on every call. Call with state.mutex held.
//
// Before even that, the header of the WAL index (the -shm file every
// connection maps) is compared with the one seen at the last check. Every
// commit rewrites it (its change counter moves), and readers of SQLite
// itself trust it the same way, without a lock: the writer updates the second
// copy, then the first, so two equal copies are a whole header. Unequal
// copies, or no index mapped yet, just mean asking the pragma.
//
// The index's first region stays mapped at one address for as long as the
// connection lives, so it is found once; the header is read a word at a time.
const volatile std::uint64_t* WalIndex(StateDb& state) {
    if (state.walIndex != nullptr) return state.walIndex;
    constexpr int kIndexPageSize = 32768;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(state.db.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
            SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr || file->pMethods->iVersion < 2 ||
        file->pMethods->xShmMap == nullptr)
        return nullptr;
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kIndexPageSize, 0, &region) != SQLITE_OK ||
        region == nullptr)
        return nullptr;
    state.walIndex = static_cast<const volatile std::uint64_t*>(region);
    return state.walIndex;
}

std::optional<std::array<unsigned char, 96>> WalHeader(StateDb& state) {
    constexpr std::uint32_t kIndexVersion = 3007000;
    constexpr std::size_t kWords = 96 / sizeof(std::uint64_t);
    const volatile std::uint64_t* index = WalIndex(state);
    if (index == nullptr) return std::nullopt;
    std::array<std::uint64_t, kWords> words{};
    for (std::size_t i = 0; i < kWords / 2; ++i) words[i] = index[i];
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (std::size_t i = kWords / 2; i < kWords; ++i) words[i] = index[i];
    std::array<unsigned char, 96> header{};
    std::memcpy(header.data(), words.data(), header.size());
    std::uint32_t version = 0;
    std::memcpy(&version, header.data(), sizeof version);
    const bool whole = std::memcmp(header.data(), header.data() + 48, 48) == 0;
    if (!whole || version != kIndexVersion || header[12] == 0) return std::nullopt;
    return header;
}

const std::vector<Fault>* CurrentFaults(StateDb& state) {
    const auto header = WalHeader(state);
    if (state.faultCacheValid && state.faultCacheWalHeaderKnown && header &&
        *header == state.faultCacheWalHeader)
        return &state.faultCache;
    // Recorded before the pragma and the table are read, for the same reason
    // as the version below.
    state.faultCacheWalHeaderKnown = header.has_value();
    if (header) state.faultCacheWalHeader = *header;
    std::int64_t version = 0;
    {
        sql::Statement pragma(state.db, "PRAGMA data_version", sql::kReuse);
        if (!pragma.Step()) {
            state.faultCacheValid = false;
            return nullptr;
        }
        version = pragma.Int(0);
    }
    if (state.faultCacheValid && state.faultCacheVersion == version) return &state.faultCache;
    // The version is read before the table: a commit landing in between
    // leaves a newer table under an older version, which the next call reads
    // again, never an older table under a newer version.
    state.faultCacheValid = false;
    state.faultCache.clear();
    sql::Statement list(state.db, "SELECT name, value, set_at FROM faults ORDER BY name",
                        sql::kReuse);
    while (list.Step()) state.faultCache.push_back(Fault{list.Text(0), list.Text(1), list.Int(2)});
    if (list.failed()) return nullptr;
    state.faultCacheVersion = version;
    state.faultCacheValid = true;
    return &state.faultCache;
}

const Fault* Find(const std::vector<Fault>& faults, std::string_view name) {
    for (const auto& fault : faults)
        if (fault.name == name) return &fault;
    return nullptr;
}

// A write through this connection does not move its own data_version.
void Forget(StateDb& state) { state.faultCacheValid = false; }

bool IsCount(std::string_view value, long long& count) {
    const char* end = value.data() + value.size();
    const auto parsed = std::from_chars(value.data(), end, count);
    return !value.empty() && parsed.ec == std::errc() && parsed.ptr == end;
}

}  // namespace

bool SqlFaults::Set(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    std::lock_guard lock(state_->mutex);
    Forget(*state_);
    sql::Statement set(
        state_->db,
        "INSERT INTO faults(name, value, set_at) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(name) DO UPDATE SET value = excluded.value, set_at = excluded.set_at",
        sql::kReuse);
    return set.Bind(1, name).Bind(2, value).Bind(3, NowMs()).Run();
}

bool SqlFaults::Clear(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    Forget(*state_);
    sql::Statement clear(state_->db, "DELETE FROM faults WHERE name = ?1", sql::kReuse);
    return clear.Bind(1, name).Run();
}

bool SqlFaults::ClearAll() {
    std::lock_guard lock(state_->mutex);
    Forget(*state_);
    sql::Statement clear(state_->db, "DELETE FROM faults", sql::kReuse);
    return clear.Run();
}

std::vector<Fault> SqlFaults::List() {
    std::lock_guard lock(state_->mutex);
    if (const auto* faults = CurrentFaults(*state_)) return *faults;
    std::vector<Fault> faults;
    sql::Statement list(state_->db, "SELECT name, value, set_at FROM faults ORDER BY name",
                        sql::kReuse);
    while (list.Step()) faults.push_back(Fault{list.Text(0), list.Text(1), list.Int(2)});
    return faults;
}

std::optional<Fault> SqlFaults::Get(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    if (const auto* faults = CurrentFaults(*state_)) {
        if (const auto* fault = Find(*faults, name)) return *fault;
        return std::nullopt;
    }
    sql::Statement get(state_->db, "SELECT name, value, set_at FROM faults WHERE name = ?1",
                       sql::kReuse);
    if (!get.Bind(1, name).Step()) return std::nullopt;
    return Fault{get.Text(0), get.Text(1), get.Int(2)};
}

bool SqlFaults::Consume(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    // Unset, or set without a count: nothing to write, and the copy is exact.
    if (const auto* faults = CurrentFaults(*state_)) {
        const auto* fault = Find(*faults, name);
        long long cached = 0;
        if (fault == nullptr) return false;
        if (!IsCount(fault->value, cached)) return true;
    }
    Forget(*state_);
    sql::Transaction tx(state_->db);
    if (!tx.ok()) return false;
    std::string value;
    {
        sql::Statement get(state_->db, "SELECT value FROM faults WHERE name = ?1", sql::kReuse);
        if (!get.Bind(1, name).Step()) return false;
        value = get.Text(0);
    }
    long long count = 0;
    if (!IsCount(value, count)) return true;
    if (count <= 1) {
        sql::Statement clear(state_->db, "DELETE FROM faults WHERE name = ?1", sql::kReuse);
        if (!clear.Bind(1, name).Run()) return false;
    } else {
        sql::Statement update(state_->db, "UPDATE faults SET value = ?2 WHERE name = ?1",
                              sql::kReuse);
        if (!update.Bind(1, name).Bind(2, std::to_string(count - 1)).Run()) return false;
    }
    tx.Commit();
    return count >= 1;
}

bool SqlBroadcasts::Post(std::uint32_t window, std::uint32_t message, std::uint64_t wParam,
                         std::u16string_view text) {
    std::lock_guard lock(state_->mutex);
    sql::Statement post(
        state_->db, "INSERT INTO broadcasts(window, message, wparam, text) VALUES(?1, ?2, ?3, ?4)",
        sql::kReuse);
    return post.Bind(1, std::int64_t{window})
        .Bind(2, std::int64_t{message})
        .Bind(3, static_cast<std::int64_t>(wParam))
        .Bind(4, ToUtf8(text))
        .Run();
}

std::vector<Broadcast> SqlBroadcasts::List() {
    std::lock_guard lock(state_->mutex);
    std::vector<Broadcast> list;
    sql::Statement all(state_->db,
                       "SELECT seq, window, message, wparam, text FROM broadcasts ORDER BY seq",
                       sql::kReuse);
    while (all.Step()) {
        list.push_back(Broadcast{all.Int(0), static_cast<std::uint32_t>(all.Int(1)),
                                 static_cast<std::uint32_t>(all.Int(2)),
                                 static_cast<std::uint64_t>(all.Int(3)), ToUtf16(all.Text(4))});
    }
    return list;
}

bool SqlBroadcasts::Clear() {
    std::lock_guard lock(state_->mutex);
    sql::Statement clear(state_->db, "DELETE FROM broadcasts", sql::kReuse);
    return clear.Run();
}

}  // namespace handheld

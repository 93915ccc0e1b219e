#include "sql_faults.h"

#include <charconv>

#include "handheld/core/text.h"

namespace handheld {

bool SqlFaults::Set(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    std::lock_guard lock(state_->mutex);
    sql::Statement set(
        state_->db,
        "INSERT INTO faults(name, value, set_at) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(name) DO UPDATE SET value = excluded.value, set_at = excluded.set_at",
        sql::kReuse);
    return set.Bind(1, name).Bind(2, value).Bind(3, NowMs()).Run();
}

bool SqlFaults::Clear(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    sql::Statement clear(state_->db, "DELETE FROM faults WHERE name = ?1", sql::kReuse);
    return clear.Bind(1, name).Run();
}

bool SqlFaults::ClearAll() {
    std::lock_guard lock(state_->mutex);
    sql::Statement clear(state_->db, "DELETE FROM faults", sql::kReuse);
    return clear.Run();
}

std::vector<Fault> SqlFaults::List() {
    std::lock_guard lock(state_->mutex);
    std::vector<Fault> faults;
    sql::Statement list(state_->db, "SELECT name, value, set_at FROM faults ORDER BY name",
                        sql::kReuse);
    while (list.Step()) faults.push_back(Fault{list.Text(0), list.Text(1), list.Int(2)});
    return faults;
}

std::optional<Fault> SqlFaults::Get(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    sql::Statement get(state_->db, "SELECT name, value, set_at FROM faults WHERE name = ?1",
                       sql::kReuse);
    if (!get.Bind(1, name).Step()) return std::nullopt;
    return Fault{get.Text(0), get.Text(1), get.Int(2)};
}

bool SqlFaults::Consume(std::string_view name) {
    std::lock_guard lock(state_->mutex);
    sql::Transaction tx(state_->db);
    if (!tx.ok()) return false;
    std::string value;
    {
        sql::Statement get(state_->db, "SELECT value FROM faults WHERE name = ?1", sql::kReuse);
        if (!get.Bind(1, name).Step()) return false;
        value = get.Text(0);
    }
    long long count = 0;
    const char* end = value.data() + value.size();
    const auto parsed = std::from_chars(value.data(), end, count);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != end) return true;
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

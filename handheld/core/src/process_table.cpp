/*
 * Keeps the handheld's process records in the state database and reads the host's own view of a
 * process from /proc. A process is identified by its pid together with its start time, because the
 * host uses pids again. A row counts as running until an exit code is stored; whether the host
 * process still lives is a separate question, which IsAlive answers. The table's methods hold the
 * state's mutex while they use the database.
 */
#include "process_table.h"

#include <fstream>
#include <sstream>

#include "handheld/core/text.h"

namespace handheld {

std::optional<HostProcessStat> ReadHostProcessStat(std::uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    // The command name in parentheses may hold spaces and ')': fields start
    // after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // For "12 (a) b) S 1 ..." this leaves " S 1 ...", in which S is field 3 of the line.
    std::istringstream fields(line.substr(close + 1));
    HostProcessStat stat;
    std::string field;
    // Counting starts at 3 because pid and command name are cut off. The state is field 3, the
    // parent field 4 and the start time field 22; a line that ends sooner gives nullopt.
    for (int index = 3; fields >> field; ++index) {
        if (index == 3) stat.state = field.empty() ? '?' : field[0];
        if (index == 4) stat.parent = static_cast<std::uint32_t>(std::stoul(field));
        if (index == 22) {
            stat.startTime = std::stoull(field);
            return stat;
        }
    }
    return std::nullopt;
}

bool IsAlive(std::uint32_t pid, std::uint64_t startTime) {
    const auto stat = ReadHostProcessStat(pid);
    // A different start time means that the pid now belongs to another process. Zombies (Z) and
    // dead processes (X, x) can still have a stat line, but they no longer run.
    return stat && stat->startTime == startTime && stat->state != 'Z' && stat->state != 'X' &&
           stat->state != 'x';
}

bool ProcessTable::Insert(const ProcessRow& row) {
    std::lock_guard lock(state_->mutex);
    sql::Statement insert(
        state_->db,
        "INSERT OR REPLACE INTO processes(pid, start_time, image_name, image_path, command_line)"
        " VALUES(?1, ?2, ?3, ?4, ?5)");
    // Exit and terminate codes are not in the column list, so a replaced row does not hand its old
    // codes on.
    return insert.Bind(1, std::int64_t{row.pid})
        .Bind(2, static_cast<std::int64_t>(row.startTime))
        .Bind(3, ToUtf8(row.imageName))
        .Bind(4, ToUtf8(row.imagePath))
        .Bind(5, ToUtf8(row.commandLine))
        .Run();
}

namespace {
// Reads columns by position: each SELECT that uses it must list seq, pid, start_time, image_name,
// image_path and command_line in this order.
ProcessRow RowFrom(const sql::Statement& s) {
    return ProcessRow{s.Int(0),
                      static_cast<std::uint32_t>(s.Int(1)),
                      static_cast<std::uint64_t>(s.Int(2)),
                      ToUtf16(s.Text(3)),
                      ToUtf16(s.Text(4)),
                      ToUtf16(s.Text(5))};
}
}  // namespace

std::optional<ProcessRow> ProcessTable::FindRunning(std::uint32_t pid) {
    std::lock_guard lock(state_->mutex);
    // If several rows with this pid lack an exit code, the highest seq, the latest one, wins.
    sql::Statement find(
        state_->db,
        "SELECT seq, pid, start_time, image_name, image_path, command_line FROM processes"
        " WHERE pid = ?1 AND exit_code IS NULL ORDER BY seq DESC LIMIT 1");
    if (!find.Bind(1, std::int64_t{pid}).Step()) return std::nullopt;
    return RowFrom(find);
}

std::vector<ProcessRow> ProcessTable::Running() {
    std::lock_guard lock(state_->mutex);
    std::vector<ProcessRow> rows;
    sql::Statement all(
        state_->db,
        "SELECT seq, pid, start_time, image_name, image_path, command_line FROM processes"
        " WHERE exit_code IS NULL ORDER BY seq");
    while (all.Step()) rows.push_back(RowFrom(all));
    return rows;
}

void ProcessTable::SetExitCode(std::uint32_t pid, std::uint64_t startTime, std::uint32_t code) {
    std::lock_guard lock(state_->mutex);
    sql::Statement set(state_->db,
                       "UPDATE processes SET exit_code = ?3 WHERE pid = ?1 AND start_time = ?2");
    // Going through 64 bits keeps large codes positive: 4294967295 is stored as that number and
    // comes back unchanged.
    set.Bind(1, std::int64_t{pid})
        .Bind(2, static_cast<std::int64_t>(startTime))
        .Bind(3, std::int64_t{code})
        .Run();
}

std::optional<std::uint32_t> ProcessTable::ExitCode(std::uint32_t pid, std::uint64_t startTime) {
    std::lock_guard lock(state_->mutex);
    sql::Statement get(state_->db,
                       "SELECT exit_code FROM processes WHERE pid = ?1 AND start_time = ?2");
    // No such row and a row without an exit code both give nullopt.
    if (!get.Bind(1, std::int64_t{pid}).Bind(2, static_cast<std::int64_t>(startTime)).Step() ||
        get.IsNull(0)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(get.Int(0));
}

// Passing nullopt clears a code stored earlier, so that TerminateCode again finds none.
void ProcessTable::SetTerminateCode(std::uint32_t pid, std::uint64_t startTime,
                                    std::optional<std::uint32_t> code) {
    std::lock_guard lock(state_->mutex);
    sql::Statement set(
        state_->db, "UPDATE processes SET terminate_code = ?3 WHERE pid = ?1 AND start_time = ?2");
    set.Bind(1, std::int64_t{pid}).Bind(2, static_cast<std::int64_t>(startTime));
    if (code) {
        set.Bind(3, std::int64_t{*code});
    } else {
        set.BindNull(3);
    }
    set.Run();
}

std::optional<std::uint32_t> ProcessTable::TerminateCode(std::uint32_t pid,
                                                         std::uint64_t startTime) {
    std::lock_guard lock(state_->mutex);
    sql::Statement get(state_->db,
                       "SELECT terminate_code FROM processes WHERE pid = ?1 AND start_time = ?2");
    if (!get.Bind(1, std::int64_t{pid}).Bind(2, static_cast<std::int64_t>(startTime)).Step() ||
        get.IsNull(0)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(get.Int(0));
}

// Counts by seq, not by rows: with a highest seq of 120 and keep at 100, finished rows below 20
// go. Rows without an exit code stay however old they are.
void ProcessTable::Prune(int keep) {
    std::lock_guard lock(state_->mutex);
    sql::Statement prune(state_->db,
                         "DELETE FROM processes WHERE exit_code IS NOT NULL AND seq <"
                         " (SELECT COALESCE(MAX(seq), 0) FROM processes) - ?1");
    prune.Bind(1, std::int64_t{keep}).Run();
}

}  // namespace handheld

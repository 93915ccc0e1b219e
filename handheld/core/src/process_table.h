// The handheld's record of the processes it started (state.db), and what
// the host says about a process id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state_db.h"

namespace handheld {

struct ProcessRow {
    std::int64_t seq{};
    std::uint32_t pid{};
    std::uint64_t startTime{};
    std::u16string imageName;
    std::u16string imagePath;
    std::u16string commandLine;
};

struct HostProcessStat {
    char state{};
    std::uint32_t parent{};
    std::uint64_t startTime{};  // clock ticks since boot: with the pid, names one process
};

// /proc/<pid>/stat; empty when there is no such process.
std::optional<HostProcessStat> ReadHostProcessStat(std::uint32_t pid);
// Alive: exists with that start time and has not ended (no zombie).
bool IsAlive(std::uint32_t pid, std::uint64_t startTime);

class ProcessTable {
public:
    explicit ProcessTable(std::shared_ptr<StateDb> state) : state_(std::move(state)) {}

    bool Insert(const ProcessRow& row);
    // The newest record of `pid` that has not ended.
    std::optional<ProcessRow> FindRunning(std::uint32_t pid);
    std::vector<ProcessRow> Running();
    void SetExitCode(std::uint32_t pid, std::uint64_t startTime, std::uint32_t code);
    std::optional<std::uint32_t> ExitCode(std::uint32_t pid, std::uint64_t startTime);
    void SetTerminateCode(std::uint32_t pid, std::uint64_t startTime,
                          std::optional<std::uint32_t> code);
    std::optional<std::uint32_t> TerminateCode(std::uint32_t pid, std::uint64_t startTime);
    // Forgets records of processes that ended, keeping the newest `keep`.
    void Prune(int keep);

private:
    std::shared_ptr<StateDb> state_;
};

}  // namespace handheld

/*
 * Process group ids sit in eight atomic slots, where 0 marks a free one. Registering swaps a 0 for
 * the id and unregistering swaps it back, so the SIGALRM handler can read the slots without a
 * lock. The handler kills each stored group, then ends the process with status 3.
 */
#include "Watchdog.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace kelvo::sessions {

namespace {

std::array<std::atomic<pid_t>, 8> g_groups{};

void OnAlarm(int /*signal*/) {
    static const char kMessage[] =
        "session watchdog: the session hung; ending its handhelds and itself\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    for (std::atomic<pid_t>& group : g_groups) {
        const pid_t id = group.load();
        // A negative id signals the whole group; 0 would mean this process's own.
        if (id > 0) kill(-id, SIGKILL);
    }
    _exit(3);
}

}  // namespace

void StartWatchdog(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

void RegisterProcessGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group)) return;
    }
}

void UnregisterProcessGroup(pid_t group) {
    for (std::atomic<pid_t>& slot : g_groups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0)) return;
    }
}

}  // namespace kelvo::sessions

/*
 * Reads what systemctl answered into the tick box's state and into a one-line reason.
 * ReadAutoBackupState first needs the manager's run to have succeeded, then goes by the word that
 * is-enabled printed; SwitchOutcome only tells success from failure. Both take their reasons from
 * FailureReason.
 */
#include "AutoBackupSwitch.h"

#include <cstring>

namespace kelvo::app {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Trimming first drops the trailing newline, so "a\nb\n" gives "b" and not an empty line.
std::string_view LastLine(std::string_view text) {
    text = Trimmed(text);
    const auto newline = text.find_last_of('\n');
    return newline == std::string_view::npos ? text : Trimmed(text.substr(newline + 1));
}

std::string_view FirstLine(std::string_view text) {
    text = Trimmed(text);
    return Trimmed(text.substr(0, text.find('\n')));
}

}  // namespace

std::string FailureReason(const CommandRun& run) {
    // A start error wins over anything on standard error, since there is then no exit status to go
    // by.
    if (run.startError != 0) return "systemctl: " + std::string(std::strerror(run.startError));
    const std::string_view line = LastLine(run.err);
    if (!line.empty()) return std::string(line);
    return "systemctl: exit status " + std::to_string(run.exitCode);
}

AutoBackupState ReadAutoBackupState(const CommandRun& manager, const CommandRun& isEnabled) {
    if (!manager.Succeeded()) return {false, false, FailureReason(manager)};
    // is-enabled says the state on standard output, and exits 1 for any
    // state but an enabled one.
    const std::string_view state = isEnabled.startError == 0 ? FirstLine(isEnabled.out) : "";
    // These are the only two words that tick the box; the exit code is not consulted.
    if (state == "enabled" || state == "enabled-runtime") return {true, true, {}};
    if (state == "disabled") return {true, false, {}};
    // Not installed, masked, or linked from elsewhere: not the tick box's
    // to switch.
    if (state.empty() || state == "not-found") return {false, false, FailureReason(isEnabled)};
    // Any other word becomes the reason: "masked" gives "kelvo-backup.path: masked".
    return {false, false, std::string(kAutoBackupUnit) + ": " + std::string(state)};
}

std::optional<std::string> SwitchOutcome(const CommandRun& run) {
    if (run.Succeeded()) return std::nullopt;
    return FailureReason(run);
}

}  // namespace kelvo::app

#pragma once
// The automatic backup as the backup page switches it: systemd's user
// units that run `kelvo backup --auto` whenever the handheld is cradled
// (dist/systemd). No Qt and no processes here: what systemctl answered is
// read into the tick box's state by plain functions, tested directly.

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::app {

// The unit the tick box enables; its service does the backups.
inline constexpr char kAutoBackupUnit[] = "kelvo-backup.path";

// What the page shows: whether the tick box can be used, whether it is
// ticked, and otherwise why not (systemctl's own words, or the system's).
struct AutoBackupState {
    bool available = false;
    bool on = false;
    std::string reason;  // set when not available
    friend bool operator==(const AutoBackupState&, const AutoBackupState&) = default;
};

class IAutoBackupSwitch {
public:
    virtual ~IAutoBackupSwitch() = default;
    // Whether systemd's user manager is there and the unit enabled.
    virtual AutoBackupState Read() = 0;
    // Enables (and starts) or disables (and stops) the unit; why not, when
    // that failed.
    virtual std::optional<std::string> Switch(bool on) = 0;
};

// One run of systemctl: `startError` (an errno value) when it did not run
// or did not end in time, else its exit code and what it wrote.
struct CommandRun {
    int startError = 0;
    int exitCode = 0;
    std::string out;
    std::string err;
    bool Succeeded() const { return startError == 0 && exitCode == 0; }
};

// Why a run failed: its last line on standard error, else the system's
// reason it did not run, else its exit status.
std::string FailureReason(const CommandRun& run);

// The state from `systemctl --user show --property=Version` (which needs
// the user manager) and `systemctl --user is-enabled UNIT`.
AutoBackupState ReadAutoBackupState(const CommandRun& manager, const CommandRun& isEnabled);

// The outcome of `systemctl --user enable|disable --now UNIT`.
std::optional<std::string> SwitchOutcome(const CommandRun& run);

}  // namespace kelvo::app

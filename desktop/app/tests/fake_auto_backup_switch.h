#pragma once
// An automatic backup switch that answers as a page test tells it, with no
// systemctl behind it, and records what the page asked of it.
//
//   FakeAutoBackupSwitch autoBackup;
//   autoBackup.state = {false, false, "Failed to connect to bus"};
//   autoBackup.switchFailure = "Unit file kelvo-backup.path does not exist.";

#include <optional>
#include <string>
#include <vector>

#include "AutoBackupSwitch.h"

namespace kelvo::app::testing {

class FakeAutoBackupSwitch final : public IAutoBackupSwitch {
public:
    // What Read gives; a Switch that succeeds turns `state.on` as asked.
    AutoBackupState state{true, false, {}};
    // Set: Switch fails with this reason and changes nothing.
    std::optional<std::string> switchFailure;

    int reads = 0;
    std::vector<bool> switches;  // every Switch asked, in order

    AutoBackupState Read() override {
        ++reads;
        return state;
    }
    std::optional<std::string> Switch(bool on) override {
        switches.push_back(on);
        if (switchFailure) return switchFailure;
        state.on = on;
        return std::nullopt;
    }
};

// The switch of a window whose test does not look at the automatic backup:
// it may be ticked, and never reaches systemd.
inline FakeAutoBackupSwitch& UntouchedAutoBackup() {
    static FakeAutoBackupSwitch autoBackup;
    return autoBackup;
}

}  // namespace kelvo::app::testing

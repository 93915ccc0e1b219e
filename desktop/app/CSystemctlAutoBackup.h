#pragma once
// The automatic backup switched through systemctl --user, as the README
// tells a user to: `enable --now` / `disable --now` kelvo-backup.path.
// Each call waits for systemctl, a few seconds at most.

#include "AutoBackupSwitch.h"

namespace kelvo::app {

class CSystemctlAutoBackup : public IAutoBackupSwitch {
public:
    AutoBackupState Read() override;
    std::optional<std::string> Switch(bool on) override;
};

}  // namespace kelvo::app

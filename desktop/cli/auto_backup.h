// kelvo backup --auto: a backup of the cradled handheld into the data
// folder, made whenever its contacts changed since the last one, the newest
// N kept (kelvo::profile's AutomaticBackups).
#pragma once

#include "session.h"

namespace kelvo::cli {

// Waits for the handheld, backs it up (or says that its contacts are those
// of the last automatic backup) and, with `untilRemoved`, waits until it
// is taken out again. The exit code.
int RunAutomaticBackup(Session& session, bool untilRemoved);

}  // namespace kelvo::cli

#pragma once
// The last guard of a session that hangs: after a time no session needs,
// it ends every handheld still running and then the test process, so that
// a stuck window never outlives its test or leaves a server behind.

#include <sys/types.h>

namespace kelvo::sessions {

void StartWatchdog(unsigned seconds);
void RegisterProcessGroup(pid_t group);
void UnregisterProcessGroup(pid_t group);

}  // namespace kelvo::sessions

#include "agent/NetworkSettings.h"
#include "kelvo/agent/agent_entry.h"

namespace kelvo::agent {

void ApplyHandheldNetworkSettings() { ApplyNetworkSettings(); }

}  // namespace kelvo::agent

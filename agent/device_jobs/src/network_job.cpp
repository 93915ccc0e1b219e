#include <kelvo/agent/network/network_settings.h>

#include "kelvo/agent/agent_entry.h"

namespace kelvo::agent {

base::JobResult ApplyHandheldNetworkSettings() { return ApplyNetworkSettings(); }

}  // namespace kelvo::agent

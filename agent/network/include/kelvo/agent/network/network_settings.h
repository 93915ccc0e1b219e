// The agent's network-settings job ("NetWork"): removes the operator
// connections that earlier settings left on the handheld, has the platform
// process "\Windows\TarvikCPF.cpf" and tells running programs that the
// connection-manager settings changed. The command table writes
// "NetworkFlag" around it, and its result as "JobResult".
#pragma once

#include "kelvo/base/agent_exchange.h"

namespace kelvo::agent {

class NetworkPlatform;

// Uses the handheld named by KELVO_HANDHELD_DIR. Done only when the
// provisioning process said it applied the package.
base::JobResult ApplyNetworkSettings();
void RemoveOperatorConnections();

// The same steps over any platform (tests pass a fake).
base::JobResult ApplyNetworkSettings(NetworkPlatform& platform);
void RemoveOperatorConnections(NetworkPlatform& platform);

}  // namespace kelvo::agent

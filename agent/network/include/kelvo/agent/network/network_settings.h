// The agent's network-settings job ("NetWork"): removes the operator
// connections that earlier settings left on the handheld, has the platform
// process "\Windows\TarvikCPF.cpf" and tells running programs that the
// connection-manager settings changed. Reports nothing itself; the command
// table writes "NetworkFlag" around it.
#pragma once

namespace kelvo::agent {

class NetworkPlatform;

// Uses the handheld named by KELVO_HANDHELD_DIR.
void ApplyNetworkSettings();
void RemoveOperatorConnections();

// The same steps over any platform (tests pass a fake).
void ApplyNetworkSettings(NetworkPlatform& platform);
void RemoveOperatorConnections(NetworkPlatform& platform);

}  // namespace kelvo::agent

// kelvo status [--json]: is a handheld connected, and is its SIM card ready.
#include <kelvo/link/probes.h>

#include <memory>

#include "console.h"
#include "exit_codes.h"
#include "json_output.h"
#include "session.h"

namespace kelvo::cli {
namespace {

int RunStatus(bool json, Session& session) {
    const bool connected = session.device().ConnectDevice();
    const bool simReady = connected && link::IsSimReady();
    // A script reads the answer either way; the failure line and the exit
    // code still say that no handheld is there.
    if (json) SayJson(QJsonObject{{"connected", connected}, {"simReady", simReady}});
    if (!connected) return Fail("status", Text(resources::kTextNoDeviceLine), kExitNoDevice);
    if (!json) {
        Say(Text(resources::kTextHandheldConnected));
        Say(Text(simReady ? resources::kTextSimReady : resources::kTextSimNotReady));
    }
    return kExitSuccess;
}

const VerbRegistration kStatus{
    {{"status", "[--json]", "is a handheld connected, is its SIM card ready",
      "--json prints {\"connected\": true|false, \"simReady\": true|false}, also when no "
      "handheld is connected (exit code 3)."},
     [](verbs::VerbOptions& declared) {
         auto json = std::make_shared<bool>(false);
         declared.Flag("--json", *json, "say it as JSON");
         return [json](Session& session) { return RunStatus(*json, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli

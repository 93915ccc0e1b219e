// kelvo status: is a handheld connected, and is its SIM card ready.
#include <kelvo/link/probes.h>

#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

int RunStatus(Session& session) {
    if (!session.device().ConnectDevice()) return Fail("status", Text(535), kExitNoDevice);
    Say(Text(kTextHandheldConnected));
    Say(Text(link::IsSimReady() ? kTextSimReady : kTextSimNotReady));
    return kExitSuccess;
}

const VerbRegistration kStatus{{{"status", "", "is a handheld connected, is its SIM card ready"},
                                [](verbs::VerbOptions&) { return RunStatus; }}};

}  // namespace
}  // namespace kelvo::cli

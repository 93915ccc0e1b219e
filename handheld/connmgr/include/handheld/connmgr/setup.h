// What a new handheld's connection manager holds from the start.
#pragma once

namespace handheld {
class Handheld;
}

namespace handheld::connmgr {

// The platform's standard destinations under HKLM "Comm\ConnMgr\Destinations",
// each with its "DestId", and the trusted package certificate.
bool SetUpConnectionManager(Handheld& handheld);

}  // namespace handheld::connmgr

/*
 * Drops any earlier RAPI session, starts a new one and reads its result only after the init event
 * arrives within kConnectLimitMs.
 */
#include <kelvo/link/connect_device.h>
#include <kelvo/link/rapi.h>

namespace kelvo::link {

bool ConnectDevice() {
    CeRapiUninit();
    if (CeGetDeviceId() == 0) return false;
    RapiInit init;
    init.cbSize = kRapiInitSize;
    if (CeRapiInitEx(&init) < 0) return false;
    if (WaitForRapiEvent(init.heRapiInit, kConnectLimitMs) != WAIT_OBJECT_0) return false;
    return init.hrRapiInit == S_OK;
}

}  // namespace kelvo::link

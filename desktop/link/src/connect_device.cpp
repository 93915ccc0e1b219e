#include <kelvo/link/connect_device.h>
#include <kelvo/link/rapi.h>

#include <atomic>

#include "remote_connection.h"

namespace kelvo::link {
namespace {

std::atomic<bool> lastFoundBusy{false};

bool Connect() {
    CeRapiUninit();
    if (CeGetDeviceId() == 0) return false;
    RapiInit init;
    init.cbSize = kRapiInitSize;
    if (CeRapiInitEx(&init) < 0) return false;
    if (WaitForRapiEvent(init.heRapiInit, kConnectLimitMs) != WAIT_OBJECT_0) return false;
    lastFoundBusy = init.hrRapiInit == CERAPI_E_BUSY;
    return init.hrRapiInit == S_OK;
}

}  // namespace

bool ConnectDevice() {
    lastFoundBusy = false;
    return Connect();
}

bool LastConnectFoundHandheldBusy() { return lastFoundBusy; }

bool StillConnected() { return RemoteConnection::Instance().StillUp(); }

}  // namespace kelvo::link

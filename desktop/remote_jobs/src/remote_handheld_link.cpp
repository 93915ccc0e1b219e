/*
 * Offers the application one object for the handheld, passing its requests to the job functions
 * and the link library. The jobs share a single RapiDeviceLink, so a claim held through
 * HoldHandheld covers a safety copy and the restore that follows.
 */
#include <kelvo/jobs/backup_job.h>
#include <kelvo/jobs/rapi_device_link.h>
#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/jobs/restore_job.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/probes.h>

namespace kelvo::jobs {

RemoteHandheldLink::RemoteHandheldLink(const link::IResourceSource& resources)
    : resources_(resources), device_(std::make_shared<RapiDeviceLink>(resources)) {}

RemoteHandheldLink::~RemoteHandheldLink() = default;

bool RemoteHandheldLink::Connect() { return link::ConnectDevice(); }

bool RemoteHandheldLink::HandheldBusy() { return link::LastConnectFoundHandheldBusy(); }

bool RemoteHandheldLink::SimCardUsable() { return link::IsSimReady(); }

void RemoteHandheldLink::DeleteAgent() { link::RemoveAgent(); }

link::JobFunction RemoteHandheldLink::ProgressJob(link::JobMode mode) {
    // The function returned holds its own shared pointer to the device, so it can still run after
    // this object is gone.
    if (mode == link::JobMode::Backup)
        return [device = device_](link::JobProgress& progress) { RunBackupJob(progress, *device); };
    return [device = device_](link::JobProgress& progress) { RunRestoreJob(progress, *device); };
}

link::JobFunction RemoteHandheldLink::SafetyCopyJob() {
    return [device = device_](link::JobProgress& progress) { RunSafetyCopyJob(progress, *device); };
}

void RemoteHandheldLink::HoldHandheld(bool hold) {
    device_->HoldClaim(hold);
    // Must follow HoldClaim(false), because ReleaseHandheld does nothing while the hold is set.
    if (!hold) device_->ReleaseHandheld();
}

std::int32_t RemoteHandheldLink::ReadOddCount() { return jobs::ReadOddCount(*device_); }

std::uint32_t RemoteHandheldLink::ReadCutTexts() { return jobs::ReadCutTexts(*device_); }

NetworkJobResult RemoteHandheldLink::RunNetworkJob(INetworkJobUi& ui, OperatorChoice choice) {
    return jobs::RunNetworkJob(*device_, resources_, ui, choice);
}

}  // namespace kelvo::jobs

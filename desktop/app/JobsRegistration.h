#pragma once
// The desktop program's remote jobs: the device link and resources they
// use, and their installation as the progress dialog's jobs.
//
//   kelvo::app::InstallRemoteJobs();          // at start-up
//   ...
//   const int odd = kelvo::jobs::ReadOddCount(kelvo::app::DeviceLink());

#include <kelvo/jobs/device_link.h>
#include <kelvo/link/resource_source.h>

namespace kelvo::app {

// The program's own resources ("EXE" 230, "CPF" packages) for the link.
const link::IResourceSource& ProgramResources();

// The handheld over the remote API, for the jobs and the pages' probes.
jobs::IDeviceLink& DeviceLink();

// Makes RunBackupJob and RunRestoreJob the progress dialog's jobs for its
// two modes. Window thread, at start-up.
void InstallRemoteJobs();

}  // namespace kelvo::app

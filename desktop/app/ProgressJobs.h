#pragma once
// Which job the progress dialog runs on its worker thread for a mode. The
// program installs the backup and restore jobs at start-up; tests install
// jobs of their own. Window thread only.
//
//   SetProgressJobFactory([&agentImage](link::JobMode mode) -> link::JobFunction {
//       if (mode == link::JobMode::Backup)
//           return [&agentImage](link::JobProgress& p) { RapiDeviceLink d(agentImage);
//           RunBackupJob(p, d); };
//       return [&agentImage](link::JobProgress& p) { RapiDeviceLink d(agentImage); RunRestoreJob(p,
//       d); };
//   });
//
// Whatever a job captures must outlive a worker that is still running after
// its dialog has gone (one that ignored Cancel).

#include <kelvo/link/job_progress.h>

#include <functional>

namespace kelvo::app {

using ProgressJobFactory = std::function<link::JobFunction(link::JobMode mode)>;

// The job for the mode; empty when none is installed.
link::JobFunction ProgressJobFor(link::JobMode mode);

void SetProgressJobFactory(ProgressJobFactory factory);

// Installs a factory for the lifetime of the object and puts the previous
// one back afterwards.
class ScopedProgressJobFactory {
public:
    explicit ScopedProgressJobFactory(ProgressJobFactory factory);
    ~ScopedProgressJobFactory();
    ScopedProgressJobFactory(const ScopedProgressJobFactory&) = delete;
    ScopedProgressJobFactory& operator=(const ScopedProgressJobFactory&) = delete;

private:
    ProgressJobFactory m_previous;
};

}  // namespace kelvo::app

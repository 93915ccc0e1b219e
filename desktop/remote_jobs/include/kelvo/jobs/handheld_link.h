// IHandheldLink: everything the desktop window asks of the handheld, in one
// narrow interface. The application object hands the window the real one
// (RemoteHandheldLink); page tests hand it a fake that answers as they need
// (no handheld, a SIM card that cannot be used, a job that fails).
//
//   if (!handheld.Connect()) { handheld.HandheldBusy() ? ShowBusy() : ShowNoDeviceBox(); return; }
//   if (sim && !handheld.SimCardUsable() && !AskSimWarning(device)) return;
//   progress.SetJob(handheld.ProgressJob(link::JobMode::Backup));
#pragma once

#include <kelvo/jobs/network_job.h>
#include <kelvo/link/job_progress.h>

#include <cstdint>

namespace kelvo::jobs {

class IHandheldLink {
public:
    virtual ~IHandheldLink() = default;

    // Tears the last connection down and connects again: false when no
    // handheld answers.
    virtual bool Connect() = 0;
    // After a Connect that failed: true when a handheld answered but every
    // session it serves at once is taken (another program has it), so it is
    // busy rather than missing.
    virtual bool HandheldBusy() = 0;
    // Whether the SIM card can be used now, over the last connection.
    virtual bool SimCardUsable() = 0;
    // Deletes the agent from the handheld as the window closes, without
    // connecting first; the result is of no interest.
    virtual void DeleteAgent() = 0;

    // The backup or restore job the progress window runs on its worker.
    // What it holds outlives a worker left running after its window went.
    virtual link::JobFunction ProgressJob(link::JobMode mode) = 0;
    // A restore's safety copy alone (RunSafetyCopyJob), for the window to
    // ask its question with what the handheld holds before the restore.
    virtual link::JobFunction SafetyCopyJob() = 0;
    // While held, the claim the next job takes stays after it for the job
    // after (ClaimHold): the restore replaces what its safety copy saved,
    // with no other program's job on the handheld between. Held from the
    // window thread while no job of the window runs; see HandheldHold.
    virtual void HoldHandheld(bool hold) = 0;
    // "OddCount" after a restore: SIM entries that did not fit on the card;
    // 0 when it cannot be read. Over the connection the restore left.
    virtual std::int32_t ReadOddCount() = 0;
    // "CutTexts" after a backup: texts the agent cut to what the file holds;
    // 0 when it cannot be read. Over the connection the backup left.
    virtual std::uint32_t ReadCutTexts() = 0;
    // The network settings job, on the window thread.
    virtual NetworkJobResult RunNetworkJob(INetworkJobUi& ui, OperatorChoice choice) = 0;
};

// The handheld held (IHandheldLink::HoldHandheld) for the jobs run during
// the life of this object, and given up when it goes.
class HandheldHold {
public:
    explicit HandheldHold(IHandheldLink& handheld) : handheld_(handheld) {
        handheld_.HoldHandheld(true);
    }
    HandheldHold(const HandheldHold&) = delete;
    HandheldHold& operator=(const HandheldHold&) = delete;
    ~HandheldHold() { handheld_.HoldHandheld(false); }

private:
    IHandheldLink& handheld_;
};

}  // namespace kelvo::jobs

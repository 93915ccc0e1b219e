/*
 * Starts the jobs that move files and copies between PC and handheld block by block.
 * BeginTransferJob supplies the buffer that both copy loops reuse for each block. Each loop reads
 * one block and writes it, until a read gives 0 bytes, one side fails or a cancel is seen.
 */
#include "transfer.h"

#include <kelvo/jobs/handheld_busy.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/job_progress.h>

#include <new>
#include <span>

namespace kelvo::jobs {

std::unique_ptr<std::uint8_t[]> BeginTransferJob(link::JobProgress& progress, IDeviceLink& device,
                                                 const JobTiming& timing) {
    // The refusal is put into the progress before returning, since the null pointer alone does not
    // say why.
    if (const std::optional<link::JobOutcome> refused = BeginJob(device, timing)) {
        progress.SetOutcome(*refused);
        return nullptr;
    }
    progress.SetItems(0, 0);
    std::unique_ptr<std::uint8_t[]> buffer = device.AllocateTransferBuffer();
    if (!buffer) progress.SetOutcome(link::JobOutcome::Of(link::JobFailure::Other));
    return buffer;
}

CopyEnd CopyHandheldToLocal(IDeviceLink& device, CeHandle from, LocalFile& to, std::uint8_t* buffer,
                            const std::atomic<bool>* cancel) {
    for (;;) {
        std::uint32_t read = 0;
        // A count larger than the buffer would make the span below reach past its end.
        if (!device.ReadFile(from, buffer, link::kTransferBlockBytes, &read) ||
            read > link::kTransferBlockBytes)
            return CopyEnd::Failed;
        if (read == 0) return CopyEnd::Done;
        if (!to.WriteAll(std::span<const std::uint8_t>(buffer, read))) return CopyEnd::LocalFailed;
        // Looked at after the write, so a cancel during the last block still gives Cancelled,
        // although every byte was copied.
        if (link::IsCancelled(cancel)) return CopyEnd::Cancelled;
    }
}

CopyEnd CopyLocalToHandheld(IDeviceLink& device, LocalFile& from, CeHandle to, std::uint8_t* buffer,
                            const std::atomic<bool>* cancel) {
    for (;;) {
        const std::optional<std::size_t> read =
            from.Read(std::span<std::uint8_t>(buffer, link::kTransferBlockBytes));
        if (!read) return CopyEnd::LocalFailed;
        if (*read == 0) return CopyEnd::Done;
        const auto count = static_cast<std::uint32_t>(*read);
        std::uint32_t written = 0;
        // A short write is not continued; it ends the copy as Failed.
        if (!device.WriteFile(to, buffer, count, &written) || written != count)
            return CopyEnd::Failed;
        if (link::IsCancelled(cancel)) return CopyEnd::Cancelled;
    }
}

}  // namespace kelvo::jobs

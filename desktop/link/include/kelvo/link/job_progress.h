#pragma once
// JobProgress: what a backup or restore job sees of the window that shows
// its progress (the desktop's progress dialog, or the command line).
//
// The job runs on a worker thread and is handed a JobProgress& that stays
// valid until the job returns, even if the window has gone away meanwhile.
// Every member may be called from the worker; none of them waits for the
// window thread, so a window thread that is itself waiting for the worker
// (Cancel, destruction) never stalls it.
//
//   void RunBackupJob(JobProgress& progress) {
//       const JobInputs& in = progress.Inputs();
//       ...
//       progress.SetItems(cur, total);
//       progress.SetBarPos(cur * 100 / total);
//       if (progress.IsCancelled()) { progress.EndDialog(IDCANCEL); return; }
//       ...
//       progress.EndDialog(IDOK);  // last act on every path
//   }

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_outcome.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace kelvo::link {

enum class JobMode : int {
    Restore = 0,
    Backup = 1,
};

// The stages of a restore, in order: the safety copy of what the handheld
// holds, then the restore itself.
enum class JobStage : int {
    SafetyCopy,
    Restore,
};

// How the safety copy of a restore went. Anything but Made (or NotAsked,
// when none was wanted) means the handheld was left as it was.
enum class SafetyCopyOutcome : int {
    NotAsked,
    Made,
    FolderNotWritable,  // no file could be made in the data folder
    NoRoom,             // the disk is full
    HandheldFailed,     // the handheld did not hand over its contacts
    NotWhole,           // what came over is not a whole backup file
    Cancelled,
};

struct JobInputs {
    JobMode mode = JobMode::Backup;
    std::u16string displayName;        // file name shown in the backup headline
    std::filesystem::path targetPath;  // PC file: written by a backup, read by a restore
    bool device = false;               // back up the handheld's own contacts
    bool sim = false;                  // back up the SIM card's contacts
};

class JobProgress {
public:
    explicit JobProgress(JobInputs inputs) : inputs_(std::move(inputs)) {}
    virtual ~JobProgress() = default;

    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    const JobInputs& Inputs() const noexcept { return inputs_; }

    // Cancel flag: set once (never cleared) by the window side, read by the
    // job at each of its check points.
    bool IsCancelled() const noexcept { return cancel_.load(std::memory_order_acquire); }
    const std::atomic<bool>& CancelFlag() const noexcept { return cancel_; }
    void RequestCancel() noexcept { cancel_.store(true, std::memory_order_release); }

    // Last "CurItem" / "TotalItem" the job read; written only by the job.
    std::int32_t CurrentItem() const noexcept {
        return currentItem_.load(std::memory_order_relaxed);
    }
    std::int32_t TotalItem() const noexcept { return totalItem_.load(std::memory_order_relaxed); }
    void SetCurrentItem(std::int32_t value) noexcept {
        currentItem_.store(value, std::memory_order_relaxed);
    }
    void SetTotalItem(std::int32_t value) noexcept {
        totalItem_.store(value, std::memory_order_relaxed);
    }
    void SetItems(std::int32_t current, std::int32_t total) noexcept {
        SetTotalItem(total);
        SetCurrentItem(current);
    }

    // Why the job did not succeed. The job records it before EndDialog; the
    // window side reads it once the dialog has ended. The first failure
    // recorded is the one reported.
    void SetOutcome(const JobOutcome& outcome) {
        const std::lock_guard lock(outcomeMutex_);
        if (!outcome_.failed()) outcome_ = outcome;
    }
    JobOutcome Outcome() const {
        const std::lock_guard lock(outcomeMutex_);
        return outcome_;
    }

    // Hands a bar position (0 to 100) to the window; returns at once.
    virtual void SetBarPos(int percent) = 0;
    // Asks the window to end with IDOK or IDCANCEL; returns at once. The
    // job's last act on every path.
    virtual void EndDialog(int result) = 0;
    // Tells the window which stage begins; returns at once.
    virtual void BeginStage(JobStage /*stage*/) {}

    // Restore: where what the handheld holds now is saved before anything
    // is replaced (the inputs' sim flag says whether its SIM entries are
    // saved too); empty for none. Set before the job starts.
    void SetSafetyCopyPath(std::filesystem::path path) { safetyCopyPath_ = std::move(path); }
    const std::filesystem::path& SafetyCopyPath() const noexcept { return safetyCopyPath_; }

    // How the safety copy went: written by the job before it ends, read
    // once it has.
    SafetyCopyOutcome SafetyCopy() const noexcept {
        return safetyCopy_.load(std::memory_order_acquire);
    }
    void SetSafetyCopy(SafetyCopyOutcome outcome) noexcept {
        safetyCopy_.store(outcome, std::memory_order_release);
    }

    // What the safety copy made holds, from the whole-file check the job
    // made of it as it arrived: written by the job before it ends, read once
    // it has. Zero counts when no copy was made.
    struct CopyCounts {
        std::uint32_t device = 0;  // the handheld's own contacts
        std::uint32_t sim = 0;     // SIM entries
    };
    CopyCounts SafetyCopyCounts() const {
        const std::lock_guard lock(outcomeMutex_);
        return safetyCopyCounts_;
    }
    void SetSafetyCopyCounts(CopyCounts counts) {
        const std::lock_guard lock(outcomeMutex_);
        safetyCopyCounts_ = counts;
    }

    // What the agent said last about its job, read by the job through its own
    // status key: "CutTexts" after a backup, "OddCount" after a restore
    // (0 when the agent wrote none). Written by the job before it ends, read
    // once it has.
    std::uint32_t CutTexts() const noexcept { return cutTexts_.load(std::memory_order_acquire); }
    void SetCutTexts(std::uint32_t count) noexcept {
        cutTexts_.store(count, std::memory_order_release);
    }
    std::int32_t OddCount() const noexcept { return oddCount_.load(std::memory_order_acquire); }
    void SetOddCount(std::int32_t count) noexcept {
        oddCount_.store(count, std::memory_order_release);
    }

private:
    const JobInputs inputs_;
    std::filesystem::path safetyCopyPath_;
    std::atomic<bool> cancel_{false};
    std::atomic<std::int32_t> currentItem_{0};
    std::atomic<std::int32_t> totalItem_{0};
    std::atomic<std::uint32_t> cutTexts_{0};
    std::atomic<std::int32_t> oddCount_{0};
    std::atomic<SafetyCopyOutcome> safetyCopy_{SafetyCopyOutcome::NotAsked};
    mutable std::mutex outcomeMutex_;  // also covers the copy's counts
    JobOutcome outcome_;
    CopyCounts safetyCopyCounts_;
};

// A job as the progress window runs it on its worker thread.
using JobFunction = std::function<void(JobProgress&)>;

// A cancel flag as the copy loops take it (CancelFlag(), or null where
// nothing can cancel): true once set.
inline bool IsCancelled(const std::atomic<bool>* cancel) noexcept {
    return cancel != nullptr && cancel->load(std::memory_order_acquire);
}

}  // namespace kelvo::link

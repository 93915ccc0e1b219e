// The progress window of the command line: runs a job on a worker thread
// as the progress dialog does, shows its bar on standard error (a bar on a
// terminal, plain lines otherwise) and turns Ctrl+C into the cancel flag
// when the job can be cancelled.
#pragma once

#include <kelvo/link/job_progress.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace kelvo::cli {

class ConsoleProgress final : public link::JobProgress {
public:
    explicit ConsoleProgress(link::JobInputs inputs) : JobProgress(std::move(inputs)) {}

    void SetBarPos(int percent) override;
    void EndDialog(int result) override;

    // Runs `job` and returns the result it ended with (IDOK or IDCANCEL).
    // `headline` is shown above the bar; `cancellable` lets Ctrl+C cancel.
    // Once cancelled the bar stays where it was and says so.
    int Run(const link::JobFunction& job, const std::string& headline, bool cancellable);

    // The signal that cancelled the job (SIGINT, SIGTERM); 0 when none did.
    int CancelSignal() const { return cancelSignal_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int bar_ = 0;
    std::optional<int> result_;
    int cancelSignal_ = 0;
};

}  // namespace kelvo::cli

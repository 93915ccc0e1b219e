/*
 * Runs a job on a worker thread while the calling thread draws its progress and watches for
 * signals. The worker reports through SetBarPos and EndDialog, which change the shared state under
 * the mutex and wake Run. Run leaves its loop only once EndDialog has set a result, so the job
 * must call it, also after a cancel, which is no more than a request to the job.
 */
#include "console_progress.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "console.h"
#include "interrupt.h"

namespace kelvo::cli {
namespace {

constexpr int kBarWidth = 40;

// `percent` has to be within 0 to 100, which SetBarPos sees to: 37 gives 14 places filled and 26
// dots. The leading "\r" draws over the bar before it.
void DrawBar(int percent, std::int32_t current, std::int32_t total, const std::string& tail) {
    const int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    if (total > 0) {
        std::fprintf(stderr, "\r[%s] %3d%%  %d/%d %s", bar.c_str(), percent, current, total,
                     tail.c_str());
    } else {
        std::fprintf(stderr, "\r[%s] %3d%% %s", bar.c_str(), percent, tail.c_str());
    }
    std::fflush(stderr);
}

}  // namespace

void ConsoleProgress::SetBarPos(int percent) {
    {
        const std::lock_guard lock(mutex_);
        // A cancelled job's bar stays where the user stopped it.
        if (IsCancelled()) return;
        bar_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    }
    changed_.notify_all();
}

void ConsoleProgress::EndDialog(int result) {
    {
        const std::lock_guard lock(mutex_);
        // The first result stands; a later call changes nothing.
        if (!result_) result_ = result;
    }
    changed_.notify_all();
}

int ConsoleProgress::Run(const link::JobFunction& job, const std::string& headline,
                         bool cancellable) {
    const bool terminal = ErrorIsTerminal();
    const bool quiet = Quiet();
    if (!quiet) std::fprintf(stderr, "%s\n", headline.c_str());
    // Set up before the worker starts, so that the job is watched from its first moment.
    InterruptWatch interrupt;
    std::thread worker([this, &job] { job(*this); });

    int shown = -1;
    bool cancelNoted = false;
    std::int32_t stoppedItem = 0;
    std::int32_t stoppedTotal = 0;
    std::unique_lock lock(mutex_);
    while (!result_) {
        // Gives up the mutex while waiting, so the worker can report. A signal does not notify
        // `changed_`; the timeout is what gets it noticed, within about a tenth of a second.
        changed_.wait_for(lock, std::chrono::milliseconds(100));
        if (interrupt.Interrupted() && !cancelNoted) {
            cancelNoted = true;
            if (cancellable) {
                // Done with the mutex held: SetBarPos checks for the cancel under the same mutex,
                // so `bar_` cannot move after this.
                RequestCancel();
                cancelSignal_ = interrupt.Signal();
                stoppedItem = CurrentItem();
                stoppedTotal = TotalItem();
                if (!quiet && terminal) {
                    DrawBar(bar_, stoppedItem, stoppedTotal, Text(resources::kTextCancelling));
                } else if (!quiet) {
                    std::fprintf(stderr, "%s\n", Text(resources::kTextCancelling).c_str());
                }
            } else if (!quiet) {
                std::fprintf(stderr, "%s%s\n", terminal ? "\n" : "",
                             Text(resources::kTextRestoreCannotCancel).c_str());
                // Makes the test below draw the bar again, under the message that broke its line.
                shown = -1;
            }
        }
        if (!quiet && bar_ != shown && !IsCancelled()) {
            shown = bar_;
            if (terminal) {
                DrawBar(shown, CurrentItem(), TotalItem(), {});
            } else {
                std::fprintf(stderr, "progress %d%%\n", shown);
            }
        }
    }
    const int result = *result_;
    const int stoppedAt = bar_;
    // The worker may still need the mutex to finish, so joining it with the lock held could hang
    // both threads.
    lock.unlock();
    worker.join();
    // A cancel outweighs the job's own result: a job that still ended with IDOK after the request
    // is returned as IDCANCEL.
    if (IsCancelled()) {
        if (!quiet && terminal) {
            // Erase to the end of the line: what is left of the longer
            // "cancelling..." text, in whatever language it came.
            DrawBar(stoppedAt, stoppedItem, stoppedTotal,
                    Text(resources::kTextCancelled) + "\033[K\n");
        } else if (!quiet) {
            // The last progress line stands where the bar stopped.
            std::fprintf(stderr, "%s\n", Text(resources::kTextCancelled).c_str());
        }
        return base::IDCANCEL;
    }
    if (terminal && !quiet) std::fputc('\n', stderr);
    return result;
}

}  // namespace kelvo::cli

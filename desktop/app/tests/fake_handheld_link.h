#pragma once
// A handheld link that answers as a page test tells it, with no handheld
// process behind it: whether a handheld answers (or is busy with another
// program), whether its SIM card can be used, how far a job gets before it
// fails, how a restore's safety copy goes and what it finds, and what the
// network job ends with. It records what the window asked of it.
//
//   FakeHandheldLink handheld;
//   handheld.answers.simUsable = false;
//   handheld.answers.failAtStep = 2;
//   ShownMainWindow w(handheld);

#include <kelvo/base/dialog_result.h>
#include <kelvo/jobs/handheld_link.h>
#include <kelvo/link/job_progress.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kelvo::app::testing {

class FakeHandheldLink final : public jobs::IHandheldLink {
public:
    // The steps of every job: the bar moves a quarter at each.
    static constexpr int kJobSteps = 4;

    struct Answers {
        bool present = true;    // a handheld answers Connect
        bool busy = false;      // every session is taken: Connect fails, HandheldBusy
        bool simUsable = true;  // its SIM card can be used
        // The job ends with failure at this step (1 to kJobSteps); none: it
        // completes.
        std::optional<int> failAtStep;
        // The handheld is gone once the job failed, as if pulled out.
        bool goneWhenJobFails = false;
        // What a failed job (or the network job) says went wrong.
        link::JobOutcome failure;
        // A restore's safety copy (SafetyCopyJob): anything but Made ends
        // it with the handheld left as it was.
        link::SafetyCopyOutcome safetyCopy = link::SafetyCopyOutcome::Made;
        // What the safety copy finds on the handheld.
        link::JobProgress::CopyCounts handheldCounts{7, 3};
        // The safety copy job alone ends with this before it begins (the
        // handheld busy, no memory for the transfers).
        link::JobOutcome copyRefused;
        // The safety copy job alone runs until the window cancels it.
        bool copyWaitsForCancel = false;
        // What a completed backup writes to its target (and a safety copy).
        std::string backupBytes = std::string(4, '\0');
        std::int32_t oddCount = 0;
        std::uint32_t cutTexts = 0;  // "CutTexts" after a backup
        jobs::NetworkJobResult networkResult = jobs::NetworkJobResult::Applied;
    };

    // One job the window ran, as the job saw it.
    struct JobRun {
        link::JobMode askedFor = link::JobMode::Backup;  // the job the window asked the link for
        link::JobInputs inputs;
        std::string safetyCopyPath;
        int stepsDone = 0;  // of the job proper, after any safety copy
        bool restoreBegan = false;
        int result = 0;         // IDOK or IDCANCEL
        bool copyOnly = false;  // the restore's safety copy alone (SafetyCopyJob)
        bool held = false;      // run while the window held the handheld
    };

    // What the window asked, besides the jobs.
    struct Asked {
        int connects = 0;
        int simQuestions = 0;
        int agentDeletions = 0;
        int holds = 0;  // times the window began to hold the handheld
        std::vector<jobs::OperatorChoice> networkChoices;
    };

    Answers answers;
    Asked asked;

    bool Connect() override {
        ++asked.connects;
        return Present();
    }
    bool HandheldBusy() override { return answers.busy; }
    bool SimCardUsable() override {
        ++asked.simQuestions;
        return Present() && answers.simUsable;
    }
    void DeleteAgent() override { ++asked.agentDeletions; }

    link::JobFunction ProgressJob(link::JobMode mode) override {
        // The job reads the answers as they were when it was handed out, and
        // its record outlives the fake with the worker.
        return [answers = answers, state = m_state, mode](link::JobProgress& progress) {
            RunJob(answers, *state, mode, progress);
        };
    }
    link::JobFunction SafetyCopyJob() override {
        return [answers = answers, state = m_state](link::JobProgress& progress) {
            RunCopyJob(answers, *state, progress);
        };
    }

    void HoldHandheld(bool hold) override {
        if (hold) ++asked.holds;
        m_state->held = hold;
    }
    // Whether the window holds the handheld now.
    bool Held() const { return m_state->held.load(); }

    std::int32_t ReadOddCount() override { return Present() ? answers.oddCount : 0; }
    std::uint32_t ReadCutTexts() override { return Present() ? answers.cutTexts : 0; }

    // Ends as answers.networkResult says, showing what that result shows;
    // with no handheld, NoDevice whatever the answer.
    jobs::NetworkJobResult RunNetworkJob(jobs::INetworkJobUi& ui,
                                         jobs::OperatorChoice choice) override {
        asked.networkChoices.push_back(choice);
        const jobs::NetworkJobResult result =
            Present() ? answers.networkResult : jobs::NetworkJobResult::NoDevice;
        switch (result) {
            case jobs::NetworkJobResult::NoDevice:
                ui.ShowNoDevice();
                break;
            case jobs::NetworkJobResult::NoPackage:
                ui.ShowNoSettings(choice);
                break;
            case jobs::NetworkJobResult::Applied:
            case jobs::NetworkJobResult::Failed:
                ui.BeginWaitCursor();
                ui.PumpEvents();
                ui.EndWaitCursor();
                if (result == jobs::NetworkJobResult::Applied) ui.ShowCompletion();
                if (result == jobs::NetworkJobResult::Failed) ui.ShowFailure(answers.failure);
                break;
        }
        return result;
    }

    // The jobs run so far, in order.
    std::vector<JobRun> JobsRun() const {
        const std::lock_guard lock(m_state->mutex);
        return m_state->runs;
    }

private:
    struct State {
        std::atomic<bool> gone{false};
        std::atomic<bool> held{false};
        mutable std::mutex mutex;
        std::vector<JobRun> runs;
    };

    bool Present() const { return answers.present && !answers.busy && !m_state->gone.load(); }

    static void Record(State& state, const JobRun& run) {
        const std::lock_guard lock(state.mutex);
        state.runs.push_back(run);
    }

    // What the handheld holds saved, as RunSafetyCopyJob saves it: the
    // bytes a backup writes.
    static void RunCopyJob(const Answers& answers, State& state, link::JobProgress& progress) {
        JobRun run{link::JobMode::Restore, progress.Inputs(), progress.SafetyCopyPath().string()};
        run.copyOnly = true;
        run.held = state.held.load();
        const auto end = [&](int result) {
            run.result = result;
            Record(state, run);
            progress.EndDialog(result);
        };
        if (answers.copyRefused.failed()) {
            progress.SetOutcome(answers.copyRefused);
            end(kelvo::base::IDCANCEL);
            return;
        }
        progress.BeginStage(link::JobStage::SafetyCopy);
        while (answers.copyWaitsForCancel && !progress.IsCancelled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (progress.IsCancelled()) {
            progress.SetSafetyCopy(link::SafetyCopyOutcome::Cancelled);
            end(kelvo::base::IDCANCEL);
            return;
        }
        if (answers.safetyCopy == link::SafetyCopyOutcome::Made &&
            !WriteFile(progress.SafetyCopyPath().string(), answers.backupBytes)) {
            progress.SetSafetyCopy(link::SafetyCopyOutcome::FolderNotWritable);
            end(kelvo::base::IDCANCEL);
            return;
        }
        progress.SetSafetyCopy(answers.safetyCopy);
        if (answers.safetyCopy != link::SafetyCopyOutcome::Made) {
            end(kelvo::base::IDCANCEL);
            return;
        }
        progress.SetSafetyCopyCounts(answers.handheldCounts);
        progress.SetBarPos(100);
        end(kelvo::base::IDOK);
    }

    static void RunJob(const Answers& answers, State& state, link::JobMode mode,
                       link::JobProgress& progress) {
        JobRun run{mode, progress.Inputs(), progress.SafetyCopyPath().string()};
        run.held = state.held.load();
        const auto end = [&](int result) {
            run.result = result;
            if (result != kelvo::base::IDOK) progress.SetOutcome(answers.failure);
            if (result != kelvo::base::IDOK && answers.goneWhenJobFails) state.gone = true;
            Record(state, run);
            progress.EndDialog(result);
        };
        const bool restore = progress.Inputs().mode == link::JobMode::Restore;
        if (restore) {
            progress.BeginStage(link::JobStage::Restore);
            run.restoreBegan = true;
        }
        for (int step = 1; step <= kJobSteps; ++step) {
            if (progress.IsCancelled() || answers.failAtStep == step) {
                end(kelvo::base::IDCANCEL);
                return;
            }
            progress.SetItems(step, kJobSteps);
            progress.SetBarPos(step * 100 / kJobSteps);
            run.stepsDone = step;
        }
        if (!restore && !WriteFile(progress.Inputs().targetPath.string(), answers.backupBytes)) {
            end(kelvo::base::IDCANCEL);
            return;
        }
        end(kelvo::base::IDOK);
    }

    static bool WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out.flush());
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace kelvo::app::testing

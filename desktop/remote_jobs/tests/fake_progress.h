// The progress window as a job sees it, recording what the job hands it.
#pragma once

#include <kelvo/link/job_progress.h>

#include <vector>

namespace kelvo::jobs::testing {

class FakeProgress final : public link::JobProgress {
public:
    explicit FakeProgress(link::JobInputs inputs = {}) : JobProgress(std::move(inputs)) {}
    void SetBarPos(int percent) override { bars.push_back(percent); }
    void EndDialog(int result) override { results.push_back(result); }
    void BeginStage(link::JobStage stage) override { stages.push_back(stage); }

    std::vector<int> bars;
    std::vector<link::JobStage> stages;
    std::vector<int> results;
};

}  // namespace kelvo::jobs::testing

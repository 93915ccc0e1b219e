// The network settings job: sends the chosen operator's provisioning
// package to the handheld and has the agent apply it. Runs on the window
// thread; what the user sees of it goes through INetworkJobUi.
#pragma once

#include <kelvo/jobs/device_link.h>
#include <kelvo/jobs/job_timing.h>
#include <kelvo/link/job_outcome.h>
#include <kelvo/link/resource_source.h>

#include <optional>
#include <string_view>

namespace kelvo::jobs {

struct OperatorChoice {
    int country = 0;
    int op = 0;
};

class INetworkJobUi {
public:
    virtual ~INetworkJobUi() = default;
    // The message box of a missing handheld (kTextNoDeviceCaption, kTextNoDeviceLine, kTextOk).
    virtual void ShowNoDevice() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Lets the window repaint while the job waits for the agent.
    virtual void PumpEvents() = 0;
    // "TIM"'s note on user name and password (kTextSetCompleteCaption, kTextTimNoteLine1,
    // kTextTimNoteLine2).
    virtual void ShowOperatorNote() = 0;
    // "Update network settings complete." (kTextSetCompleteCaption, kTextSetCompleteLine).
    virtual void ShowCompletion() = 0;
    // No settings are known for the operator, so nothing was sent and
    // nothing changed: said instead of the completion (kTextNetworkPageButton,
    // kTextNoSettingsLine).
    virtual void ShowNoSettings(OperatorChoice choice) = 0;
    // Why the job did not succeed: the handheld busy, the link lost, the
    // package not applied, and so on.
    virtual void ShowFailure(const link::JobOutcome& outcome) = 0;
};

// The operator of a tree key "Item_%d_%d" (kelvo::base::ParseOperatorKey):
// none when the key has no two numbers after its first and second
// underscore, or they are outside the catalogue's numbering.
std::optional<OperatorChoice> ParseSelectionKey(std::string_view key);

// The operator with the extra notice.
inline constexpr OperatorChoice kNoteOperator{2, 2};

int PackageIdFor(OperatorChoice choice);

enum class NetworkJobResult {
    NoDevice,   // the no-device box was shown
    Failed,     // ended with ShowFailure
    Applied,    // the agent applied the package; completion shown
    NoPackage,  // nothing sent, as the operator has no package; ShowNoSettings
};

NetworkJobResult RunNetworkJob(IDeviceLink& device, const link::IResourceSource& resources,
                               INetworkJobUi& ui, OperatorChoice choice,
                               const JobTiming& timing = {});

}  // namespace kelvo::jobs

// kelvo network COUNTRY OPERATOR: the network page's "Set" for the
// operator with those catalogue indexes.
#include <jobs/network_job.h>
#include <resources/OperatorCatalogue.h>
#include <resources/Texts.h>

#include <charconv>

#include "console.h"
#include "exit_codes.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "network";

class ConsoleNetworkUi final : public jobs::INetworkJobUi {
public:
    void ShowNoDevice() override {}  // told by the exit path
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void PumpEvents() override {}
    void ShowOperatorNote() override {
        Say(Text(613));
        Say(Text(614));
    }
    void ShowCompletion() override { Say(Text(612)); }
};

std::optional<int> Index(const std::string& text, int limit) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value >= limit)
        return std::nullopt;
    return value;
}

}  // namespace

int RunNetwork(const CommandLine& line, jobs::IDeviceLink& device,
               const link::IResourceSource& resources) {
    if (line.operands.size() != 2 || line.device || line.sim || line.yes)
        return Fail(kVerb, "usage: kelvo network COUNTRY OPERATOR", kExitUsage);
    const std::optional<int> country = Index(line.operands[0], kMaxCountries);
    const std::optional<int> op = Index(line.operands[1], kMaxOperatorsPerCountry);
    // Countries past the first have no name of their own in the program; the
    // operator's name is what makes an entry of the catalogue.
    if (!country || !op || LoadText(OperatorTextId(*country, *op)).isEmpty())
        return Fail(kVerb,
                    "no operator " + line.operands[0] + " " + line.operands[1] +
                        " in the operator catalogue",
                    kExitUsage);

    ConsoleNetworkUi ui;
    switch (jobs::RunNetworkJob(device, resources, ui, {*country, *op})) {
        case jobs::NetworkJobResult::NoDevice:
            return Fail(kVerb, Text(535), kExitNoDevice);
        case jobs::NetworkJobResult::Failed:
            return JobFailed(kVerb, device, "the network settings were not applied");
        case jobs::NetworkJobResult::Applied:
        case jobs::NetworkJobResult::NoPackage:
            break;
    }
    return kExitSuccess;
}

}  // namespace kelvo::cli

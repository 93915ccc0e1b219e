// kelvo network COUNTRY OPERATOR: the network page's "Set" for the
// operator with those catalogue indexes.
#include <kelvo/jobs/network_job.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>

#include <charconv>

#include "console.h"
#include "exit_codes.h"
#include "session.h"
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
        Say(Text(resources::kTextTimNoteLine1));
        Say(Text(resources::kTextTimNoteLine2));
    }
    void ShowCompletion() override { Report(Text(resources::kTextSetCompleteLine)); }
    void ShowNoSettings(jobs::OperatorChoice) override {}  // told by the exit path
    void ShowFailure(const link::JobOutcome& outcome) override { failure = outcome; }

    link::JobOutcome failure;
};

// kTextNoSettings holds the operator's name as "%s"; a translated text is never a format.
std::string NoSettingsLine(jobs::OperatorChoice choice) {
    return QString::fromLocal8Bit(Text(resources::kTextNoSettings))
        .replace("%s", resources::LoadText(resources::OperatorTextId(choice.country, choice.op)))
        .toLocal8Bit()
        .toStdString();
}

std::optional<int> Index(const std::string& text, int limit) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value >= limit)
        return std::nullopt;
    return value;
}

struct NetworkOptions {
    std::string country;
    std::string op;
};

int RunNetwork(const NetworkOptions& options, Session& session) {
    const std::optional<int> country = Index(options.country, resources::kMaxCountries);
    const std::optional<int> op = Index(options.op, resources::kMaxOperatorsPerCountry);
    // Countries past the first have no name of their own in the program; the
    // operator's name is what makes an entry of the catalogue.
    if (!country || !op || resources::LoadText(resources::OperatorTextId(*country, *op)).isEmpty())
        return Fail(kVerb, Text(resources::kTextNoSuchOperator, options.country, options.op),
                    kExitUsage);

    ConsoleNetworkUi ui;
    jobs::IDeviceLink& device = session.device();
    switch (jobs::RunNetworkJob(device, session.resources(), ui, {*country, *op})) {
        case jobs::NetworkJobResult::NoDevice:
            return NotConnected(kVerb, device);
        case jobs::NetworkJobResult::Failed:
            return JobFailed(kVerb, device, ui.failure, base::JobKind::Network,
                             Text(resources::kTextJobFailed));
        case jobs::NetworkJobResult::NoPackage:
            return Fail(kVerb, NoSettingsLine({*country, *op}), kExitJobFailed);
        case jobs::NetworkJobResult::Applied:
            break;
    }
    return kExitSuccess;
}

const VerbRegistration kNetwork{
    {{"network", "COUNTRY OPERATOR", "put an operator's network settings on the handheld"},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<NetworkOptions>();
         declared.Operand("COUNTRY", options->country,
                          "the country's index in the operator catalogue (kelvo operators)");
         declared.Operand("OPERATOR", options->op, "the operator's index in that country's list");
         return [options](Session& session) { return RunNetwork(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli

// kelvo counts [--json] FILE.cvs: the device and SIM contacts a backup file
// holds; FILE.cvs "-" is standard input.
#include <kelvo/jobs/restore_file_check.h>

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "console.h"
#include "exit_codes.h"
#include "json_output.h"
#include "session.h"
#include "standard_streams.h"
#include "verbs.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "counts";

struct CountsOptions {
    bool json = false;
    std::string file;
};

int RunCounts(const CountsOptions& options) {
    std::optional<SpooledInput> input;
    std::filesystem::path path = options.file;
    if (options.file == "-") {
        std::string why;
        input = SpooledInput::Read(&why);
        if (!input) return Fail(kVerb, why, kExitJobFailed);
        path = input->path();
    }
    // What a restore refuses is refused here in its words, before any count
    // is printed: counts of a damaged head can be anything, negative ones
    // among them.
    const jobs::RestoreFileCheck check = jobs::CheckRestoreFile(path);
    if (const auto refusal = FileRefusal(check, FileName(options.file, false)))
        return Fail(kVerb, *refusal, kExitJobFailed);
    if (options.json) {
        SayJson(QJsonObject{{"file", QString::fromLocal8Bit(options.file)},
                            {"device", static_cast<qint64>(check.deviceCount)},
                            {"sim", static_cast<qint64>(check.simCount)}});
        return kExitSuccess;
    }
    Say("device: " + std::to_string(check.deviceCount));
    Say("sim: " + std::to_string(check.simCount));
    return kExitSuccess;
}

const VerbRegistration kCounts{
    {{"counts", "[--json] FILE.cvs", "device and SIM contacts in a backup file",
      "FILE.cvs - is standard input. --json prints {\"file\": FILE.cvs, \"device\": N, "
      "\"sim\": N}."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<CountsOptions>();
         declared.Flag("--json", options->json, "say it as JSON");
         declared.Operand("FILE.cvs", options->file,
                          "a contacts backup file, or - for standard input");
         return [options](Session&) { return RunCounts(*options); };
     }}};

}  // namespace
}  // namespace kelvo::cli

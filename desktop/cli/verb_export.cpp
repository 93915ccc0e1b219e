// kelvo export FILE.cvs OUT [--vcard3|--csv] [--device] [--sim]: a backup
// file's contacts as vCards or CSV for other programs; OUT "-" is standard
// output.
#include <kelvo/files/contacts_files.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console.h"
#include "exit_codes.h"
#include "session.h"

namespace kelvo::cli {
namespace {

constexpr std::string_view kVerb = "export";

struct ExportOptions {
    std::string backup;
    std::string out;
    bool vcard3 = false;
    bool csv = false;
    bool device = false;
    bool sim = false;
};

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

bool EndsInCsv(const std::string& name) {
    return name.size() >= 4 && QString::fromLocal8Bit(name.substr(name.size() - 4))
                                       .compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0;
}

int RunExport(const ExportOptions& options, Session& session) {
    if (options.vcard3 && options.csv)
        return session.UsageFault("--vcard3 and --csv exclude each other");
    if (options.backup.empty() || options.out.empty())
        return session.UsageFault("FILE or OUT is empty");
    // A name ending in .csv says what it is; the flags say it otherwise.
    const files::ContactsFormat format = options.csv || (!options.vcard3 && EndsInCsv(options.out))
                                             ? files::ContactsFormat::Csv
                                         : options.vcard3 ? files::ContactsFormat::VCard3
                                                          : files::ContactsFormat::VCard4;
    const contacts_export::Sections sections{options.device || !options.sim,
                                             options.sim || !options.device};

    // Writing the cards over the backup they come from would lose it.
    std::error_code sameError;
    if (options.out != "-" && std::filesystem::equivalent(options.backup, options.out, sameError))
        return Fail(kVerb, options.out + " is " + options.backup + " itself; nothing was written",
                    kExitJobFailed);

    const files::ContactsExport exported = files::ExportContacts(options.backup, format, sections);
    using files::ContactsFileProblem;
    if (exported.problem == ContactsFileProblem::CannotRead)
        return Fail(kVerb,
                    Local(resources::FillText(resources::LoadText(resources::kCannotReadText),
                                              {QString::fromLocal8Bit(options.backup),
                                               QString::fromLocal8Bit(exported.why)})),
                    kExitJobFailed);
    if (exported.problem != ContactsFileProblem::None)
        return Fail(kVerb, options.backup + ": " + Text(592), kExitJobFailed);

    const bool toStandardOutput = options.out == "-";
    if (toStandardOutput) {
        const std::size_t written =
            std::fwrite(exported.text.data(), 1, exported.text.size(), stdout);
        if (written != exported.text.size() || std::fflush(stdout) != 0)
            return Fail(kVerb, "cannot write to standard output", kExitJobFailed);
    } else {
        std::string why;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(exported.text.data());
        if (!files::ReplaceFile(std::filesystem::absolute(options.out),
                                std::span(bytes, exported.text.size()), &why))
            return Fail(kVerb, Text(kTextCannotCreate, options.out, why), kExitJobFailed);
    }
    const std::string done = Local(resources::FillText(
        resources::LoadText(resources::kExportedText),
        {QString::number(exported.deviceCount), QString::number(exported.simCount),
         QString::fromLocal8Bit(toStandardOutput ? std::string("-") : options.out)}));
    // Standard output may hold the cards; the report then goes to standard error.
    if (toStandardOutput)
        std::fprintf(stderr, "%s\n", done.c_str());
    else
        Say(done);
    return kExitSuccess;
}

const VerbRegistration kExport{
    {{"export", "FILE.cvs OUT [--vcard3|--csv] [--device] [--sim]",
      "a backup file's contacts as vCards or CSV for other programs",
      "Writes vCard 4.0 by default, vCard 3.0 with --vcard3 (for older programs), CSV with "
      "--csv or when OUT ends in .csv. --device or --sim takes only that part of the backup. "
      "OUT - is standard output. An existing OUT is replaced only by a complete export."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<ExportOptions>();
         declared.Flag("--vcard3", options->vcard3, "write vCard 3.0 (RFC 2426)");
         declared.Flag("--csv", options->csv, "write CSV with a header row");
         declared.Flag("--device", options->device, "only the contacts stored on the device");
         declared.Flag("--sim", options->sim, "only the contacts stored on the SIM card");
         declared.Operand("FILE.cvs", options->backup, "a contacts backup file");
         declared.Operand("OUT", options->out, "the file to write, or - for standard output");
         return [options](Session& session) { return RunExport(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli

// kelvo export FILE.cvs OUT [--vcard3|--csv] [--device] [--sim]: a backup
// file's contacts as vCards or CSV for other programs; OUT "-" is standard
// output.
#include <kelvo/files/contacts_files.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "console.h"
#include "exit_codes.h"
#include "session.h"
#include "standard_streams.h"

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
    if (options.out != "-" && options.backup != "-" &&
        std::filesystem::equivalent(options.backup, options.out, sameError))
        return Fail(kVerb, options.out + " is " + options.backup + " itself; nothing was written",
                    kExitJobFailed);

    const bool toStandardOutput = options.out == "-";
    std::optional<SpooledInput> input;
    std::filesystem::path backup = options.backup;
    if (options.backup == "-") {
        std::string why;
        input = SpooledInput::Read(&why);
        if (!input) return Fail(kVerb, why, kExitJobFailed);
        backup = input->path();
    }
    const std::string backupName = FileName(options.backup, false);
    const std::string outName = FileName(options.out, true);
    const files::ContactsExport exported = files::ExportContacts(backup, format, sections);
    using files::ContactsFileProblem;
    if (exported.problem == ContactsFileProblem::CannotRead)
        return Fail(kVerb,
                    Local(resources::FillText(resources::LoadText(resources::kTextCannotRead),
                                              {QString::fromLocal8Bit(backupName),
                                               QString::fromLocal8Bit(exported.why)})),
                    kExitJobFailed);
    if (exported.problem != ContactsFileProblem::None)
        return Fail(kVerb, backupName + ": " + Text(resources::kTextInvalidFileLine),
                    kExitJobFailed);

    if (toStandardOutput) {
        if (!WriteOut(exported.text))
            return Fail(kVerb,
                        Text(resources::kTextCannotWriteStandardOutput, StandardOutputError()),
                        kExitJobFailed);
    } else {
        std::string why;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(exported.text.data());
        if (!files::ReplaceFile(std::filesystem::absolute(options.out),
                                std::span(bytes, exported.text.size()), &why))
            return Fail(kVerb, Text(resources::kTextCannotCreate, options.out, why),
                        kExitJobFailed);
    }
    const std::string done = Local(
        resources::FillText(resources::LoadText(resources::kTextExported),
                            {QString::number(exported.deviceCount),
                             QString::number(exported.simCount), QString::fromLocal8Bit(outName)}));
    // Standard output may hold the cards; the report then goes to standard error.
    if (toStandardOutput && !Quiet())
        Note(done);
    else if (!toStandardOutput)
        Report(done);
    for (const QString& note :
         resources::CsvExportNotes(exported.streamsLeftOut, exported.cellsCut))
        std::fprintf(stderr, "kelvo export: %s\n", Local(note).c_str());
    return kExitSuccess;
}

const VerbRegistration kExport{
    {{"export", "FILE.cvs OUT [--vcard3|--csv] [--device] [--sim]",
      "a backup file's contacts as vCards or CSV for other programs",
      "Writes vCard 4.0 by default, vCard 3.0 with --vcard3 (for older programs), CSV with "
      "--csv or when OUT ends in .csv (pictures and ring tone sounds stay out of CSV, and texts "
      "longer than a spreadsheet cell holds are cut; both are told). --device or --sim takes "
      "only that part of the backup. "
      "FILE.cvs - is standard input, OUT - standard output. An existing OUT is replaced only by a "
      "complete export."},
     [](verbs::VerbOptions& declared) {
         auto options = std::make_shared<ExportOptions>();
         declared.Flag("--vcard3", options->vcard3, "write vCard 3.0 (RFC 2426)");
         declared.Flag("--csv", options->csv, "write CSV with a header row");
         declared.Flag("--device", options->device, "only the contacts stored on the device");
         declared.Flag("--sim", options->sim, "only the contacts stored on the SIM card");
         declared.Operand("FILE.cvs", options->backup,
                          "a contacts backup file, or - for standard input");
         declared.Operand("OUT", options->out, "the file to write, or - for standard output");
         return [options](Session& session) { return RunExport(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli

// kelvo export FILE.cvs OUT [--vcard3|--csv] [--device] [--sim]: a backup
// file's contacts as vCards or CSV for other programs; OUT "-" is standard
// output.
#include <kelvo/files/contacts_files.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Turns a backup file's contacts into vCards or CSV, in a named file or on standard output. The
// registration at the end fills one ExportOptions from the command line and hands it to RunExport,
// which settles the format and the sections, spools a backup that comes on standard input, and
// stops if standard output is the backup itself. The exporter's problem code then picks the error
// line; only a run without a problem reaches the report of counts and the notes on what CSV could
// not hold.
constexpr std::string_view kVerb = "export";

struct ExportOptions {
    std::string backup;
    std::string out;
    bool vcard3 = false;
    bool csv = false;
    // Leaving both device and sim unset means the whole backup, not an empty selection.
    bool device = false;
    bool sim = false;
};

// Compares the last four bytes without regard to case, so cards.CSV counts too. The length test
// must come first: on a three-byte name size() - 4 would wrap around and substr would throw.
bool EndsInCsv(const std::string& name) {
    return name.size() >= 4 && QString::fromLocal8Bit(name.substr(name.size() - 4))
                                       .compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0;
}

int RunExport(const ExportOptions& options, Session& session) {
    // Refused before anything is read, so the choice of format below never sees both flags.
    // --vcard3 outranks the ending of OUT: with cards.csv it still writes vCard 3.0.
    if (options.vcard3 && options.csv)
        return session.UsageFault("--vcard3 and --csv exclude each other");
    if (options.backup.empty() || options.out.empty())
        return session.UsageFault("FILE or OUT is empty");
    // A name ending in .csv says what it is; the flags say it otherwise.
    const files::ContactsFormat format = options.csv || (!options.vcard3 && EndsInCsv(options.out))
                                             ? files::ContactsFormat::Csv
                                         : options.vcard3 ? files::ContactsFormat::VCard3
                                                          : files::ContactsFormat::VCard4;
    // A part is taken when its own flag is set or the other flag is not: no flags give {true,
    // true}, --device alone {true, false}, --sim alone {false, true}, and both flags {true, true}
    // again.
    const contacts_export::Sections sections{options.device || !options.sim,
                                             options.sim || !options.device};

    const bool toStandardOutput = options.out == "-";
    // Declared outside the if so that the spooled input lives until the function returns: backup
    // takes only its path, which the export reads further down.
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
    // Writing the cards over the backup they come from would lose it; the
    // same file on standard output (appended to) too.
    struct stat read {};
    // Device and inode are compared together because an inode number is unique only within one
    // file system. If either call fails, the test is passed over and the export goes on. For a
    // named OUT the exporter itself answers SameFile.
    struct stat written {};
    if (toStandardOutput && stat(backup.c_str(), &read) == 0 &&
        fstat(STDOUT_FILENO, &written) == 0 && read.st_dev == written.st_dev &&
        read.st_ino == written.st_ino)
        return Fail(kVerb, outName + " is " + backupName + " itself; nothing was written",
                    kExitJobFailed);
    StandardOutputSink standardOutput;
    const files::ContactsExport exported =
        toStandardOutput ? files::ExportContactsTo(backup, format, sections, standardOutput)
                         : files::ExportContacts(backup, format, sections,
                                                 std::filesystem::absolute(options.out));
    using files::ContactsFileProblem;
    // The cases other than None return, so the code after the switch can take the counts as those
    // of a finished export.
    switch (exported.problem) {
        case ContactsFileProblem::None:
            break;
        case ContactsFileProblem::CannotRead:
            if (exported.special)
                return Fail(kVerb, backupName + ": " + Text(resources::kTextNotABackupFile),
                            kExitJobFailed);
            return Fail(kVerb,
                        Local(resources::FillText(resources::LoadText(resources::kTextCannotRead),
                                                  {QString::fromLocal8Bit(backupName),
                                                   QString::fromLocal8Bit(exported.why)})),
                        kExitJobFailed);
        case ContactsFileProblem::SameFile:
            return Fail(kVerb, outName + " is " + backupName + " itself; nothing was written",
                        kExitJobFailed);
        case ContactsFileProblem::CannotWrite:
            // The reason comes from StandardOutputError() here, while a named file's comes from
            // exported.why.
            if (toStandardOutput)
                return Fail(kVerb,
                            Text(resources::kTextCannotWriteStandardOutput, StandardOutputError()),
                            kExitJobFailed);
            return Fail(kVerb, Text(resources::kTextCannotCreate, options.out, exported.why),
                        kExitJobFailed);
        case ContactsFileProblem::NotABackup:
        case ContactsFileProblem::Refused:
            return Fail(kVerb, backupName + ": " + Text(resources::kTextInvalidFileLine),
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
    // Printed whatever Quiet() says, and on standard error so that they stay out of contacts sent
    // to standard output. They leave the exit code alone: an export with cut cells still succeeds.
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
         // Shared ownership keeps the options alive after this lambda returns: the declarations
         // below tie the flags and operands to its fields, and the returned runner reads those
         // same fields.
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

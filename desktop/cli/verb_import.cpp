// kelvo import IN OUT.cvs [--sim]: contacts of another program (vCard 2.1,
// 3.0, 4.0 or CSV) as a backup file that a restore takes; IN "-" is
// standard input.
#include <kelvo/files/contacts_files.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "console.h"
#include "exit_codes.h"
#include "session.h"
#include "standard_streams.h"

namespace kelvo::cli {
namespace {

// Builds a backup file from another program's vCard or CSV contacts. RunImport checks the names
// and the character set first, then picks a target: the named file, or a file in a private
// temporary folder when the backup is meant for standard output. The importer writes that target
// and returns a problem code, counts and a report. A problem ends the run with its own message;
// otherwise a spooled backup is copied to standard output, and the counts and the report's notes
// are told last.
constexpr std::string_view kVerb = "import";

struct ImportOptions {
    std::string in;
    std::string out;
    bool sim = false;
    // Kept optional so that an option left out can be told from one given an empty name, which is
    // refused.
    std::optional<std::string> charset;
};

// Ignores case, so Mine.CVS is left as it is. Names shorter than four bytes fail the length test
// before substr could be given a wrapped-around position.
bool EndsInCvs(const std::string& name) {
    return name.size() >= 4 && QString::fromLocal8Bit(name.substr(name.size() - 4))
                                       .compare(QLatin1String(".cvs"), Qt::CaseInsensitive) == 0;
}

int RunImport(const ImportOptions& options, Session& session) {
    if (options.in.empty() || options.out.empty()) return session.UsageFault("IN or OUT is empty");
    // OUT.cvs "-" is standard output, never a terminal.
    const bool toStandardOutput = options.out == "-";
    // Tested before the input is read or a temporary folder is made, so a refusal here leaves
    // nothing behind.
    if (toStandardOutput && isatty(STDOUT_FILENO) == 1)
        return session.UsageFault(Text(resources::kTextOutputIsTerminal));
    // From here on out serves the messages, and for a named file the path as well. The ending is
    // added, not exchanged: contacts becomes contacts.cvs and contacts.csv becomes
    // contacts.csv.cvs. For standard output it is only a display name and must not be used as a
    // path.
    std::string out = toStandardOutput ? FileName(options.out, true) : options.out;
    if (!toStandardOutput && !EndsInCvs(out)) out += ".cvs";
    if (options.charset && options.charset->empty())
        return session.UsageFault("--charset names no character set");
    // After the check above, an empty string can only mean that --charset was not given.
    const std::string charset = options.charset.value_or("");
    const std::string inName = FileName(options.in, false);
    // Standard output takes a backup written whole first: its counts are
    // set only when its contacts are all read.
    std::optional<link::PrivateTempDir> spool;
    std::filesystem::path target;
    // The folder object is declared outside this branch because target lies inside it and is still
    // needed when the finished backup is copied out near the end.
    if (toStandardOutput) {
        spool = link::PrivateTempDir::Create();
        if (!spool) return Fail(kVerb, CannotCreateTemporaryFolder(), kExitJobFailed);
        target = spool->path() / "standard-output.cvs";
    } else {
        target = std::filesystem::absolute(out);
    }
    // Standard input is handed over as a descriptor and read by the importer directly, with no
    // spooled copy made here. The target, the SIM choice and the character set are the same on
    // both ways.
    const files::ContactsImport imported =
        options.in == "-" ? files::ImportContactsFrom(STDIN_FILENO, target, options.sim, charset)
                          : files::ImportContacts(options.in, target, options.sim, charset);
    const QString name = QString::fromLocal8Bit(inName);
    switch (imported.problem) {
        case files::ContactsFileProblem::CannotRead:
            return Fail(kVerb,
                        Local(resources::FillText(resources::LoadText(resources::kTextCannotRead),
                                                  {name, QString::fromLocal8Bit(imported.why)})),
                        kExitJobFailed);
        // Both outcomes need report.error to be set, since it is dereferenced for the message. A
        // new outcome added to this group must fill it too.
        case files::ContactsFileProblem::Refused:
        case files::ContactsFileProblem::NotABackup:
            return Fail(kVerb,
                        options.in + ": " +
                            Local(resources::ImportErrorText(*imported.report.error, name)) + "; " +
                            out + " was not written",
                        kExitJobFailed);
        case files::ContactsFileProblem::SameFile:
            // The backup written over the file it is made from would lose
            // that file; a link or standard input redirected from it is the
            // same file.
            return Fail(kVerb, out + " is " + inName + " itself; nothing was written",
                        kExitJobFailed);
        case files::ContactsFileProblem::CannotWrite:
            return Fail(kVerb, Text(resources::kTextCannotCreate, out, imported.why),
                        kExitJobFailed);
        case files::ContactsFileProblem::None:
            break;
    }
    // Reached only after an import without a problem, so a refused input puts no part of a backup
    // on standard output. A failed copy ends the run before the success line is told.
    if (toStandardOutput) {
        std::string why;
        if (!CopyToStandardOutput(target, &why))
            return Fail(kVerb, Text(resources::kTextCannotWriteStandardOutput, why),
                        kExitJobFailed);
    }

    const std::string done = Local(
        resources::FillText(resources::LoadText(resources::kTextExported),
                            {QString::number(imported.deviceCount),
                             QString::number(imported.simCount), QString::fromLocal8Bit(out)}));
    // Standard output may hold the backup; the report then goes to standard error.
    if (toStandardOutput && !Quiet())
        Note(done);
    else if (!toStandardOutput)
        Report(done);
    // The notes go to standard error even when Quiet() holds, and they do not change the exit
    // code: an import with something to note still returns success.
    for (const QString& note : resources::ImportNotes(imported.report, name))
        std::fprintf(stderr, "kelvo import: %s\n", Local(note).c_str());
    return kExitSuccess;
}

const VerbRegistration kImport{
    {{"import", "IN OUT.cvs [--sim] [--charset NAME]",
      "contacts of other programs (vCard, CSV) as a backup file",
      "Reads vCard 2.1, 3.0 and 4.0 and CSV (IN - is standard input) and writes a backup file "
      "that a restore takes (OUT.cvs - is standard output, not a terminal). Cards exported from a "
      "SIM card go back to the SIM part, the rest "
      "to the device part; --sim puts every contact on the SIM card (its name and first "
      "number). Texts longer than a backup file holds are cut, and properties with no place "
      "are named. A file without a byte order mark is UTF-8, or in the character set --charset "
      "names; one that is not UTF-8 is read as Windows-1252, and kelvo says so. A file that "
      "cannot be read is refused with its line, and OUT.cvs is then left as it was."},
     [](verbs::VerbOptions& declared) {
         // The returned runner shares this object with the declarations, so the values read from
         // the command line are still there when RunImport is called.
         auto options = std::make_shared<ImportOptions>();
         declared.Flag("--sim", options->sim, "put every contact on the SIM card");
         declared.Value("--charset", options->charset, "NAME",
                        "the character set of IN when it is not UTF-8 (as iconv names it: "
                        "ISO-8859-2, CP1251, ...)");
         // Operands are declared in the order of the usage line, IN before OUT.cvs; keep the two
         // in step.
         declared.Operand("IN", options->in, "a vCard or CSV file, or - for standard input");
         declared.Operand("OUT.cvs", options->out,
                          "the backup file to write, or - for standard output");
         return [options](Session& session) { return RunImport(*options, session); };
     }}};

}  // namespace
}  // namespace kelvo::cli

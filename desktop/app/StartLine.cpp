/*
 * Describes the desktop program's command line to the shared parser and turns its one optional
 * operand into a StartRequest. AsksForHelpOrVersion is a quick look at the words that parses
 * nothing; ReadStartLine does the real reading and can be called again on the same words.
 */
#include "StartLine.h"

#include <kelvo/verbs/command_line.h>

#include <QDir>
#include <QFile>
#include <algorithm>

namespace kelvo::app {

bool AsksForHelpOrVersion(const std::vector<std::string>& words) {
    // Words from "--" on are operands: "-- --help" names a file and gives false. Without "--", end
    // is the end of the list.
    const auto end = std::find(words.begin(), words.end(), "--");
    return std::any_of(words.begin(), end, [](const std::string& word) {
        return word == "--help" || word == "-h" || word == "--version" || word == "--manual";
    });
}

std::optional<int> ReadStartLine(const std::vector<std::string>& words, StartRequest& request) {
    verbs::ProgramText program{
        "KelvoAssistant",
        KELVO_VERSION,
        "[FILE.cvs]",
        "Back up and restore the contacts of a handheld, and put an operator's network "
        "settings on it.",
        "One copy runs per user: a second start brings the running window to the front "
        "and hands it FILE.cvs. SIGTERM, SIGHUP and SIGINT close the window as its close "
        "button does.\n\n"
        "Qt's own options (such as -platform) are taken as well.",
        false};
    program.exitStatus = {
        {"0", "the window was closed"},
        {"1", "no display could be opened, or another copy runs but does not answer"},
        {"2", "bad usage"}};
    verbs::CommandLine line(std::move(program));
    std::optional<std::string> file;
    line.Global().OptionalOperand("FILE.cvs", file,
                                  "a contacts backup file: the restore page opens with it chosen");
    // With an exit code, or with no file given, request is left as the caller passed it.
    const std::optional<int> code = line.Read(words);
    // Absolute: the running copy that may take the file has a working
    // folder of its own.
    if (!code && file)
        request.file = QDir::current().absoluteFilePath(QFile::decodeName(file->c_str()));
    return code;
}

}  // namespace kelvo::app

/*
 * Turns a command line into the run of one verb and an exit code. RunProgram declares the global
 * flags and the linked-in verbs on one CommandLine, reads the arguments, applies the flags, and
 * calls the chosen verb's runner with a fresh Session. The order matters: the socket path is set
 * before a verb can open the device link, and the link is gone before the remote API is shut down.
 */
#include "program.h"

#include <kelvo/link/rapi.h>
#include <kelvo/verbs/command_line.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "exit_codes.h"
#include "language_module.h"
#include "session.h"

namespace kelvo::cli {
namespace {

kelvo::verbs::ProgramText Program() {
    kelvo::verbs::ProgramText program{
        "kelvo", KELVO_VERSION, "[--socket PATH] [-q] VERB ...",
        "Back up, restore and set up a handheld from the command line.",
        "A progress bar is drawn on standard error on a terminal, plain lines "
        "otherwise; Ctrl+C cancels a backup."};
    program.exitStatus = {{"0", "success"},
                          {"1", "the job failed (or standard output could not be written)"},
                          {"2", "bad usage"},
                          {"3", "no handheld connected (or the link was lost during the job)"},
                          {"4", "the handheld is busy with another job (nothing was changed)"},
                          {"130", "a backup cancelled by Ctrl+C (143 by SIGTERM)"}};
    return program;
}

}  // namespace

int RunProgram(int argc, char** argv, const QString& programFolder) {
    // Before any verb, and released only after the device link and its
    // threads are gone, so no text is read while the module changes.
    const ScopedLanguageModule language(programFolder);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    kelvo::verbs::CommandLine line(Program());
    std::optional<std::string> socket;
    line.Global().Value("--socket", socket, "PATH",
                        "the handheld's remote API socket (default: KELVO_HANDHELD_SOCKET, "
                        "else $XDG_RUNTIME_DIR/kelvo/handheld.sock)");
    bool quiet = false;
    line.Global().Flag("-q,--quiet", quiet,
                       "no progress and no reports of what was done; failures and results remain");
    // Flags and verbs must be declared before Read, which fills the variables bound to them;
    // `socket` and `quiet` mean nothing until then.
    const auto runners = kelvo::verbs::DeclareVerbs<Session>(line);
    if (const std::optional<int> code = line.Read(arguments)) return CloseStandardOutput("", *code);
    SetQuiet(quiet);
    if (socket) {
        if (socket->empty()) return line.UsageFault("", "--socket needs a path");
        kelvo::link::SetDeviceSocketPath(std::filesystem::path(*socket));
    }

    int code = kExitUsage;
    {
        // The block ends the Session, and with it the device link, before CeRapiUninit below.
        // LeaveHandheldAsFound stays inside because it still needs that link, and it runs whatever
        // code the verb returned.
        Session session(line, arguments);
        code = runners.at(line.Verb())(session);
        session.LeaveHandheldAsFound();
    }
    kelvo::link::CeRapiUninit();
    return CloseStandardOutput(line.Verb(), code);
}

}  // namespace kelvo::cli

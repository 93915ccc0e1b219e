// handheld run DIR DEVICEPATH [COMMANDLINE]: starts a device process, waits
// for it and exits with its exit code.
#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "run";

int RunRun(const Args& args) {
    // COMMANDLINE is a single word, so a command line with spaces must be quoted in the shell.
    if (args.size() < 2 || args.size() > 3) return UsageError(kVerb);
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    // Start reports its reason through rc, which is read only when no process comes back.
    std::uint32_t rc = 0;
    auto process = handheld->processes().Start(ToUtf16(args[1]),
                                               args.size() == 3 ? ToUtf16(args[2]) : u"", &rc);
    if (!process) {
        const std::string why = rc == ERROR_FILE_NOT_FOUND ? "no such image on the handheld"
                                : rc == ERROR_BAD_EXE_FORMAT
                                    ? "not an executable for this machine"
                                    : "cannot start it (error " + std::to_string(rc) + ")";
        return Fail(kVerb, args[1] + ": " + why);
    }
    // Waits without a time limit, so the verb lasts as long as the device process does.
    if (process->Wait(INFINITE) != WAIT_OBJECT_0) return Fail(kVerb, "cannot wait for the process");
    const auto code = process->ExitCode();
    if (!code) return Fail(kVerb, "the exit code of the process is unknown");
    // A POSIX exit status carries only eight bits, so the low byte is kept: 259 (0x103) exits as
    // 3, and 256 exits as 0 just like success.
    return static_cast<int>(*code & 0xFF);
}

const VerbRegistration kRun{
    WordsVerb({kVerb, "DIR DEVICEPATH [COMMANDLINE]",
               "start a device process, wait for it and exit with its exit code"},
              "DEVICEPATH [COMMANDLINE] (-- before a command line that begins with -)", RunRun)};

}  // namespace
}  // namespace handheld::cli

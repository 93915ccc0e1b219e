// kelvo: back up, restore and set up a handheld from the command line.
#include <jobs/rapi_device_link.h>
#include <link/rapi.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_args.h"
#include "console.h"
#include "exit_codes.h"
#include "language_module.h"
#include "program_resources.h"
#include "verbs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace kelvo::cli;
    // Before any verb, and released only after the device link and its
    // threads are gone, so no text is read while the module changes.
    const ScopedLanguageModule language;

    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<CommandLine> line = ParseCommandLine(args, &error);
    if (!line) {
        std::fprintf(stderr, "kelvo: %s (kelvo --help shows the usage)\n", error.c_str());
        return kExitUsage;
    }
    if (line->help) {
        std::fputs(kUsage, stdout);
        return kExitSuccess;
    }
    if (line->socket) kelvo::link::SetDeviceSocketPath(std::filesystem::path(*line->socket));

    ProgramResourceSource resources;
    kelvo::jobs::RapiDeviceLink device(resources);
    int code = kExitUsage;
    if (line->verb == "status") {
        code = RunStatus(*line, device);
    } else if (line->verb == "backup") {
        code = RunBackup(*line, device);
    } else if (line->verb == "restore") {
        code = RunRestore(*line, device);
    } else if (line->verb == "network") {
        code = RunNetwork(*line, device, resources);
    } else if (line->verb == "counts") {
        code = RunCounts(*line);
    } else if (line->verb == "operators") {
        code = RunOperators(*line);
    } else if (line->verb.empty()) {
        std::fprintf(stderr, "kelvo: a verb is needed (kelvo --help shows the usage)\n");
    } else {
        std::fprintf(stderr, "kelvo: unknown verb %s (kelvo --help shows the usage)\n",
                     line->verb.c_str());
    }
    kelvo::link::CeRapiUninit();
    return code;
}

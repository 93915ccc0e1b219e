// handheld ps DIR: the handheld's live device processes, one per line.
#include <iostream>

#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

int RunPs(const Args& args) {
    // The folder is args[0] because WordsVerb puts DIR in front of the other words. Any further
    // word is a usage error, answered before the folder is opened.
    if (args.size() != 1) return UsageError("ps");
    auto handheld = OpenHandheld("ps", args[0]);
    if (!handheld) return kExitFailure;
    for (const auto& process : handheld->processes().Snapshot()) {
        std::cout << process.processId << ' ' << ToUtf8(process.imagePath);
        // A process with an empty command line ends its line right after the image path, with no
        // trailing space.
        if (!process.commandLine.empty()) std::cout << ' ' << ToUtf8(process.commandLine);
        std::cout << '\n';
    }
    return 0;
}

const VerbRegistration kPs{
    WordsVerb({"ps", "DIR", "the handheld's live device processes"}, "none", RunPs)};

}  // namespace
}  // namespace handheld::cli

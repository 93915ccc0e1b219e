// handheld fault DIR set NAME [VALUE] | clear [NAME] | list: the handheld's
// fault switchboard.
#include <iostream>

#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "fault";

int RunFault(const Args& args) {
    if (args.size() < 2) return UsageError(kVerb);
    const std::string& action = args[1];
    // The sizes count DIR and the action too, so "set NAME" is 3 words and "set NAME VALUE" is 4.
    const bool shapeOk = (action == "set" && (args.size() == 3 || args.size() == 4)) ||
                         (action == "clear" && (args.size() == 2 || args.size() == 3)) ||
                         (action == "list" && args.size() == 2);
    // An empty NAME is refused, while an empty VALUE is allowed. The size test has to come first,
    // because "list" and a bare "clear" have no args[2].
    if (!shapeOk || (args.size() >= 3 && args[2].empty())) return UsageError(kVerb);
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    auto& faults = handheld->faults();
    if (action == "set") {
        // Leaving VALUE out passes an empty string, the same as giving an empty one, and the
        // listing prints a fault with an empty value as NAME alone.
        if (!faults.Set(args[2], args.size() == 4 ? args[3] : std::string()))
            return Fail(kVerb, "cannot set " + args[2]);
        return 0;
    }
    if (action == "clear") {
        // Without a NAME every fault is cleared.
        const bool cleared = args.size() == 3 ? faults.Clear(args[2]) : faults.ClearAll();
        return cleared ? 0 : Fail(kVerb, "cannot clear the faults");
    }
    // One per line: NAME, or NAME=VALUE.
    for (const auto& fault : faults.List()) {
        std::cout << fault.name << (fault.value.empty() ? "" : "=" + fault.value) << '\n';
    }
    return 0;
}

const VerbRegistration kFault{WordsVerb(
    {kVerb, "DIR set NAME [VALUE] | clear [NAME] | list", "the handheld's fault switchboard"},
    "set NAME [VALUE], clear [NAME] or list", RunFault)};

}  // namespace
}  // namespace handheld::cli

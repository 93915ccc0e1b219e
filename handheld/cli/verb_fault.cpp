// handheld fault DIR set NAME [VALUE] | clear [NAME] | list: the handheld's
// fault switchboard. Only a fault some library reads can be set, so that a
// mistyped name is refused rather than a fault that never fires.
#include <iostream>
#include <vector>

#include "handheld/connmgr/provisioner.h"
#include "handheld/core/faults.h"
#include "handheld/pim/pim_faults.h"
#include "handheld/sim/sim_faults.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "fault";

// Joins the lists of the core, pim, sim and connmgr libraries on the first call and hands out the
// same vector afterwards. Both the check of a name and the help text read it, so they cannot
// disagree.
const std::vector<KnownFault>& Known() {
    static const std::vector<KnownFault> known = [] {
        std::vector<KnownFault> all(kCoreFaults.begin(), kCoreFaults.end());
        all.insert(all.end(), pim::faults::kKnown.begin(), pim::faults::kKnown.end());
        all.insert(all.end(), sim::faults::kKnown.begin(), sim::faults::kKnown.end());
        all.insert(all.end(), connmgr::kProvisionFaults.begin(), connmgr::kProvisionFaults.end());
        return all;
    }();
    return known;
}

// "fs.busy:PATH [MS]", "pim.item[:I] [N]".
std::string Shown(const KnownFault& fault) {
    std::string shown(fault.name);
    if (fault.argument == FaultArgument::kRequired) shown += ":" + std::string(fault.argumentName);
    if (fault.argument == FaultArgument::kOptional)
        shown += "[:" + std::string(fault.argumentName) + "]";
    if (!fault.value.empty()) shown += " [" + std::string(fault.value) + "]";
    return shown;
}

// Builds the help text, one "NAME: meaning" line per fault. The last newline is dropped; the
// heading ends in one, so pop_back has a character to remove even with no faults.
std::string FaultList() {
    std::string text =
        "NAME is one of the faults the handheld's libraries read (VALUE as shown):\n";
    for (const KnownFault& fault : Known())
        text += Shown(fault) + ": " + std::string(fault.meaning) + "\n";
    text.pop_back();
    return text;
}

// args[0] is DIR and args[1] the action. All the words are checked before the folder is opened, so
// bad words give exit code 2 even when DIR is no handheld.
int RunFault(const Args& args) {
    if (args.size() < 2) return UsageError(kVerb, "set, clear or list is missing");
    const std::string& action = args[1];
    if (action != "set" && action != "clear" && action != "list")
        return UsageError(kVerb, "\"" + action + "\" is none of set, clear and list");
    // The counts include DIR and the action: "set NAME VALUE" makes 4, a bare "clear" 2.
    const bool shapeOk = (action == "set" && (args.size() == 3 || args.size() == 4)) ||
                         (action == "clear" && (args.size() == 2 || args.size() == 3)) ||
                         (action == "list" && args.size() == 2);
    if (!shapeOk) return UsageError(kVerb, "wrong number of words after " + action);
    if (args.size() >= 3 && args[2].empty()) return UsageError(kVerb, "the fault's name is empty");
    // Only set is held to the known names; clear passes on any name that is not empty.
    if (action == "set" && !IsKnownFault(Known(), args[2]))
        return UsageError(kVerb, "no library reads a fault \"" + args[2] +
                                     "\" (handheld fault --help lists them)");
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    auto& faults = handheld->faults();
    if (action == "set") {
        // A missing VALUE is stored as an empty string, which list then prints as the bare name.
        if (!faults.Set(args[2], args.size() == 4 ? args[3] : std::string()))
            return Fail(kVerb, "cannot set " + args[2]);
        return 0;
    }
    if (action == "clear") {
        const bool cleared = args.size() == 3 ? faults.Clear(args[2]) : faults.ClearAll();
        return cleared ? 0 : Fail(kVerb, "cannot clear the faults");
    }
    // One per line: NAME, or NAME=VALUE.
    for (const auto& fault : faults.List()) {
        std::cout << fault.name << (fault.value.empty() ? "" : "=" + fault.value) << '\n';
    }
    return 0;
}

// Constructed during static initialisation, so the verb is registered and its help text built
// before main declares the verbs.
const VerbRegistration kFault{WordsVerb({kVerb, "DIR set NAME [VALUE] | clear [NAME] | list",
                                         "the handheld's fault switchboard", FaultList()},
                                        "set NAME [VALUE], clear [NAME] or list", RunFault)};

}  // namespace
}  // namespace handheld::cli

// handheld sim DIR list [--json] | add NAME NUMBER | clear | state ready|absent|locked
//
// These reach the card itself, as a card reader would, whatever its state.
#include <cstdio>

#include "handheld/core/text.h"
#include "handheld/sim/phone_status.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_json.h"
#include "handheld/sim/sim_records.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr std::string_view kVerb = "sim";

int List(sim::SimCard& card, bool json) {
    const auto state = card.State();
    const auto config = card.Config();
    const auto entries = card.Entries();
    // All three reads must succeed before anything is printed, so a failure never leaves half a
    // listing on stdout.
    if (!state || !config || !entries) return Fail(kVerb, "the SIM card cannot be read");
    if (json) {
        std::fputs(sim::SimToJson(*state, *config, *entries).c_str(), stdout);
        return 0;
    }
    // The state name is a string_view, which need not end in a null, so it is copied into a string
    // for %s. That temporary lives until the printf call has finished.
    std::printf("SIM card %s: %zu of %u places used, names up to %u, numbers up to %u characters\n",
                std::string(sim::CardStateName(*state)).c_str(), entries->size(), config->places,
                config->maxText, config->maxAddress);
    for (const auto& entry : *entries) {
        // The width of 24 counts bytes, not characters, so a name with non-ASCII letters gets
        // fewer padding spaces.
        std::printf("%4u  %-24s  %s\n", entry.place, ToUtf8(entry.text).c_str(),
                    ToUtf8(entry.address).c_str());
    }
    return 0;
}

int Add(sim::SimCard& card, const std::string& name, const std::string& number) {
    sim::SimEntry entry;
    entry.text = ToUtf16(name);
    entry.address = ToUtf16(number);
    // The leading plus alone decides both the address type and the numbering plan. It also stays
    // in the stored address: "+4930" is written with its plus as international, "030" as national.
    const bool international = number.starts_with('+');
    entry.addressType = international ? sim::kAddressInternational : sim::kAddressNational;
    entry.numberingPlan = international ? sim::kPlanTelephone : sim::kPlanNational;
    // Read only for the limits quoted in the two "longer than" messages; when it cannot be read
    // they show 0, and the write is tried all the same.
    const auto config = card.Config();
    switch (card.Write(entry)) {
        case sim::WriteResult::kOk:
            // No place is set before the write, so the number shown is the one the entry holds
            // once Write has returned.
            std::printf("added at place %u\n", entry.place);
            return 0;
        case sim::WriteResult::kFull:
            return Fail(kVerb, "the SIM card is full");
        case sim::WriteResult::kTextTooLong:
            return Fail(kVerb, "the name is longer than the card's " +
                                   std::to_string(config ? config->maxText : 0) + " characters");
        case sim::WriteResult::kAddressTooLong:
            return Fail(kVerb, "the number is longer than the card's " +
                                   std::to_string(config ? config->maxAddress : 0) + " characters");
        // Both results leave the switch for the general message below it.
        case sim::WriteResult::kBadPlace:
        case sim::WriteResult::kError:
            break;
    }
    return Fail(kVerb, "the SIM card cannot be written");
}

// Adds the one option that is not a positional word, so --json is kept out of the list that All()
// returns.
struct SimWords : DirAndWords {
    bool json = false;
};

int RunSim(const Args& args, bool json) {
    if (args.size() < 2) return UsageError(kVerb);
    const std::string& action = args[1];
    const std::size_t rest = args.size() - 2;
    // The parser accepts --json with any action, so it has to be refused here for all but list.
    if (json && action != "list") return UsageError(kVerb);
    // rest counts the words after the action, so "add NAME NUMBER" has 2. An unknown action
    // matches no row and gets the usage line, as does a state name that CardStateFromName does not
    // know.
    const bool wellFormed = (action == "list" && rest == 0) || (action == "add" && rest == 2) ||
                            (action == "clear" && rest == 0) ||
                            (action == "state" && rest == 1 && sim::CardStateFromName(args[2]));
    if (!wellFormed) return UsageError(kVerb);

    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    std::string error;
    // The card's file is found from the handheld's root, so the folder has to be opened first.
    auto card = sim::SimCard::Open(sim::SimCard::FileIn(handheld->root()), &error);
    if (!card) return Fail(kVerb, error);

    if (action == "list") return List(*card, json);
    if (action == "add") return Add(*card, args[2], args[3]);
    if (action == "clear") return card->Clear() ? 0 : Fail(kVerb, "the SIM card cannot be written");
    // Only "state" gets this far, and the shape check has already seen its name convert, so the
    // optional can be dereferenced. The handheld is passed along with the card because the change
    // takes both.
    if (!sim::SetCardState(*handheld, *card, *sim::CardStateFromName(args[2]), &error))
        return Fail(kVerb, error);
    return 0;
}

const VerbRegistration kSim{
    {{"sim", "DIR list [--json] | add NAME NUMBER | clear | state ready|absent|locked",
      "the emulated SIM card: its entries and its state"},
     [](kelvo::verbs::VerbOptions& declared) {
         auto words = std::make_shared<SimWords>();
         DeclareDirAndWords(declared, *words,
                            "list, add NAME NUMBER, clear or state ready|absent|locked");
         declared.Flag("--json", words->json, "list the card as JSON");
         return [words](Session&) { return RunSim(words->All(), words->json); };
     }}};

}  // namespace
}  // namespace handheld::cli

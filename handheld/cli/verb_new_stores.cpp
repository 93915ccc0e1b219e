// The contact store and SIM card of `handheld new DIR`:
//   --demo            about 120 sample contacts and 40 SIM entries
//   --contacts N      N generated contacts instead
//   --sim-entries N   N generated SIM entries instead
//   --sim-places T    a card with T places (default 250)
//   --no-sim          no card inserted
// One step owns all of them because --demo fills both stores.

#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/sim/phone_status.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_demo.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr long long kMaxContacts = 1000000;
// Also the limit for --sim-entries, since an entry takes up a place.
constexpr long long kMaxPlaces = 100000;

// Configure only records and checks the choices; Apply does the writing, contacts first and then
// the card.
class StoresStep : public SetupStep {
public:
    bool Configure(NewOptions& options, std::string& error) override {
        demo_ = options.Flag("--demo");
        noSim_ = options.Flag("--no-sim");
        // Stops at the first failure, so the error describes that one. CheckPlaces comes last
        // because it compares two of the parsed numbers.
        return Count(options, "--contacts", kMaxContacts, contacts_, error) &&
               Count(options, "--sim-entries", kMaxPlaces, simEntries_, error) &&
               Count(options, "--sim-places", kMaxPlaces, places_, error) && CheckPlaces(error);
    }

    bool Apply(Handheld& handheld, std::string& error) override {
        return MakeContacts(handheld, error) && MakeCard(handheld, error);
    }

private:
    // Leaves `out` empty and succeeds when the option is absent, and fails when its number is
    // missing, malformed or outside 0 to `limit`.
    static bool Count(NewOptions& options, std::string_view name, long long limit,
                      std::optional<long long>& out, std::string& error) {
        bool missing = false;
        const auto value = options.Value(name, &missing);
        if (missing) {
            error = std::string(name) + " needs a number";
            return false;
        }
        if (!value) return true;
        out = ParseNumber(*value);
        if (!out || *out < 0 || *out > limit) {
            error = std::string(name) + " needs a number from 0 to " + std::to_string(limit) +
                    ", not \"" + *value + "\"";
            return false;
        }
        return true;
    }

    bool CheckPlaces(std::string& error) {
        // Count lets 0 through for all three options, but a card needs at least one place.
        if (places_ && *places_ < 1) {
            error = "--sim-places needs at least 1 place";
            return false;
        }
        // Without --sim-places MakeCard keeps the default of CardConfig, so this 250 has to agree
        // with it. For example, --sim-entries 300 alone is refused here, but passes together with
        // --sim-places 300.
        const long long places = places_.value_or(250);
        if (simEntries_ && *simEntries_ > places) {
            error = "--sim-entries " + std::to_string(*simEntries_) + " do not fit on a card of " +
                    std::to_string(places) + " places";
            return false;
        }
        return true;
    }

    bool MakeContacts(Handheld& handheld, std::string& error) {
        auto store =
            pim::ContactStore::Open(pim::ContactStore::FileIn(handheld.root()), true, &error);
        if (!store) return false;
        std::vector<pim::ContactRecord> contacts;
        // Tests whether the option was given, not its value, so --contacts 0 together with --demo
        // gives no contacts. A count always takes precedence over the samples.
        if (contacts_) {
            contacts = pim::GeneratedContacts(static_cast<std::size_t>(*contacts_));
        } else if (demo_) {
            contacts = pim::DemoContacts();
        }
        // With nothing to add, the store has still been opened above and the step succeeds.
        if (!contacts.empty() && !store->Append(contacts)) {
            error = "the contacts cannot be written";
            return false;
        }
        return true;
    }

    bool MakeCard(Handheld& handheld, std::string& error) {
        sim::CardConfig config;
        // The cast cannot lose anything, as Configure has limited the number to 1 through 100000.
        if (places_) config.places = static_cast<std::uint32_t>(*places_);
        // --no-sim changes only the state: the card is still created, and entries that were asked
        // for are still written to it.
        const auto state = noSim_ ? sim::CardState::kAbsent : sim::CardState::kReady;
        auto card =
            sim::SimCard::Create(sim::SimCard::FileIn(handheld.root()), config, state, &error);
        if (!card) return false;
        std::vector<sim::SimEntry> entries;
        if (simEntries_) {
            entries = sim::GeneratedSimEntries(static_cast<std::size_t>(*simEntries_), config);
        } else if (demo_) {
            entries = sim::DemoSimEntries();
        }
        for (auto& entry : entries) {
            // Stopping here instead of skipping relies on the entries being in ascending order of
            // place. With --demo --sim-places 10, writing ends at the first entry whose place is
            // above 10.
            if (entry.place > config.places) break;  // a small card holds the first ones
            if (card->Write(entry) != sim::WriteResult::kOk) {
                error = "the SIM entries cannot be written";
                return false;
            }
        }
        // Publishes the same state the card was created with, so that the registry and the card
        // agree.
        if (!sim::PublishPhoneStatus(handheld.registry(), state)) {
            error = "the phone status value cannot be written";
            return false;
        }
        return true;
    }

    bool demo_ = false;
    bool noSim_ = false;
    // In these three, empty means that the option was not given, which is different from a given
    // 0.
    std::optional<long long> contacts_;
    std::optional<long long> simEntries_;
    std::optional<long long> places_;
};

const SetupStepRegistration kStores{10, "contacts and SIM card",
                                    [] { return std::make_unique<StoresStep>(); }};

}  // namespace
}  // namespace handheld::cli

// Arbitrary bytes as "\Windows\RestoreContacts.cvs", restored onto a small
// emulated handheld with its real contact store and SIM card; and the same
// bytes through the whole-file check the desktop uses.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/sim/sim_card.h"
#include "handheld/testing/temp_handheld.h"
#include "kelvo/agent/handheld_stores.h"
#include "kelvo/agent/restore_job.h"
#include "kelvo/backupfile/check.h"

namespace {

// Drops the job's progress and state, so a run needs no registry key.
class DiscardingStatusKey final : public kelvo::agent::StatusKey {
public:
    void Write(std::u16string_view, std::uint32_t) override {}
    void Flush() override {}
};

struct SmallHandheld {
    SmallHandheld() {
        contacts = handheld::pim::ContactStore::Open(
            handheld::pim::ContactStore::FileIn(handheld.dir()), true);
        // The card has only 8 entries, so even a short input can hold more than fit, the case
        // RestoreFromFile counts in `odd`.
        card = handheld::sim::SimCard::Create(handheld::sim::SimCard::FileIn(handheld.dir()),
                                              {8, 12, 20}, handheld::sim::CardState::kReady);
        stores = std::make_unique<kelvo::agent::HandheldStores>(*handheld);
    }
    // Declared first and so destroyed last: the stores refer to this handheld and must go before
    // it.
    handheld::testing::TempHandheld handheld{"kelvo-restore-fuzz"};
    handheld::Handheld* const device = &handheld.device();
    std::unique_ptr<handheld::pim::ContactStore> contacts;
    std::unique_ptr<handheld::sim::SimCard> card;
    std::unique_ptr<kelvo::agent::HandheldStores> stores;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the whole run. Contacts and SIM entries left by one
    // input are what the next one replaces, so behaviour can depend on earlier inputs.
    static SmallHandheld hh;
    const std::span<const std::uint8_t> bytes(data, size);

    kelvo::backupfile::MemorySource source(bytes);
    // The verdict is ignored on purpose: bytes that fail the check still go to the restore, which
    // has to cope with them by itself.
    kelvo::backupfile::CheckBackupFile(source);

    if (hh.device->fileSystem().WriteAll(kelvo::base::kRestoreFilePath, bytes) !=
        handheld::ERROR_SUCCESS)
        return 0;
    // A new Device for each input starts with result Done and no cut texts. The empty pause keeps
    // retries at opening the file from sleeping.
    kelvo::agent::Device device{hh.device->fileSystem(), *hh.stores, [](std::uint32_t) {}};
    DiscardingStatusKey key;
    std::uint32_t odd = 0;
    kelvo::agent::RestoreFromFile(device, key, odd);
    return 0;
}

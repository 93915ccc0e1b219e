#include "demo_backup.h"

#include <gtest/gtest.h>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_demo.h"
#include "handheld/testing/temp_handheld.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/handheld_stores.h"
#include "kelvo/base/agent_exchange.h"

namespace kelvo::contacts_export::testing {

std::vector<std::uint8_t> DemoBackupFile() {
    handheld::testing::TempHandheld temp("kelvo-contacts");
    handheld::Handheld* const handheld = &temp.device();
    std::string error;
    {
        auto store = handheld::pim::ContactStore::Open(
            handheld::pim::ContactStore::FileIn(handheld->root()), true, &error);
        auto contacts = handheld::pim::DemoContacts();
        if (!store || !store->Append(contacts)) ADD_FAILURE() << "contacts: " << error;
        auto card = handheld::sim::SimCard::Create(handheld::sim::SimCard::FileIn(handheld->root()),
                                                   {}, handheld::sim::CardState::kReady, &error);
        if (!card) ADD_FAILURE() << "card: " << error;
        for (auto entry : handheld::sim::DemoSimEntries())
            if (card) card->Write(entry);
    }
    agent::HandheldStores stores(*handheld);
    agent::ThreadMessageLoop idle;
    agent::AgentServices services{*handheld, stores, idle};
    services.pause = [](std::uint32_t) {};
    agent::RunAgent(services, u"BackupAll");
    return handheld->fileSystem()
        .ReadAll(base::kBackupFilePath)
        .value_or(std::vector<std::uint8_t>{});
}

backupfile::DeviceContactRecord EmptyRecord() { return backupfile::DeviceContactRecord{}; }

}  // namespace kelvo::contacts_export::testing

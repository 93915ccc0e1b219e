/*
 * Produces backup bytes for tests by running the agent's own job in-process on a throwaway
 * handheld. The stores are filled and closed first, then the job runs, and its file is read back
 * from the handheld's file system. A failed step is recorded as a non-fatal test failure, so
 * callers may still receive an empty or partial result. ReadAll and WriteAll move whole files on
 * the host unchanged, in binary mode.
 */
#include "demo_backup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "handheld/core/handheld.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/sim/sim_card.h"
#include "handheld/sim/sim_demo.h"
#include "kelvo/agent/agent_entry.h"
#include "kelvo/agent/handheld_stores.h"
#include "kelvo/base/agent_exchange.h"

namespace kelvo::contacts_export::testing {

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvo-contacts-XXXXXX";
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable buffer and path_
    // can be taken only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports a failed removal here; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> DemoBackupFile() {
    // Declared before the handheld, so it is destroyed after it and the files outlast their user.
    const TempFolder folder;
    std::string error;
    auto handheld = handheld::Handheld::Create(folder.path() / "hh", &error);
    if (!handheld) {
        ADD_FAILURE() << "handheld: " << error;
        return {};
    }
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
    // Nothing posts a quit to this loop, so a command line that named no job would block here
    // forever.
    agent::ThreadMessageLoop idle;
    agent::AgentServices services{*handheld, stores, idle};
    services.pause = [](std::uint32_t) {};
    agent::RunAgent(services, u"BackupAll");
    return handheld->fileSystem()
        .ReadAll(base::kBackupFilePath)
        .value_or(std::vector<std::uint8_t>{});
}

backupfile::DeviceContactRecord EmptyRecord() { return backupfile::DeviceContactRecord{}; }

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, and `{}` is the end of the stream. A file that
    // cannot be opened yields an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kelvo::contacts_export::testing

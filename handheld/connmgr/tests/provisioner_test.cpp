// Provisioning on a real (temp) handheld: a good package is applied whole,
// every bad one changes nothing and says why in its exit code.
#include "handheld/connmgr/provisioner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "handheld/connmgr/apply.h"
#include "handheld/connmgr/phone_book.h"
#include "handheld/connmgr/shell_open.h"
#include "handheld/core/registry.h"
#include "test_handheld.h"
#include "test_packages.h"

namespace handheld::connmgr {
namespace {

using testing::CommittedPackage;
using testing::DumpRegistry;
using testing::TestHandheld;
using testing::ThrowawaySigner;

constexpr char16_t kPackage[] = u"\\Windows\\TarvikCPF.cpf";

// Runs the whole path with a committed package and no certificate added by the test, then checks
// the result from two sides: a value read straight from the registry and the connections as the
// phone book lists them.
TEST(Provisioning, AppliesTheCommittedPackage) {
    TestHandheld hh;
    hh.PutFile(kPackage, CommittedPackage(1732));
    std::string why;
    ASSERT_EQ(ProvisionPackage(hh.device(), kPackage, &why), kProvisioned) << why;
    RegKey profile;
    ASSERT_EQ(hh.device().registry().OpenKey(HKEY_LOCAL_MACHINE,
                                             u"SOFTWARE\\Microsoft\\MMS\\Settings", profile),
              ERROR_SUCCESS);
    std::u16string connection;
    EXPECT_EQ(profile.QueryString(u"Connection", connection), ERROR_SUCCESS);
    EXPECT_EQ(connection, u"MTS MMS");
    RASENTRYNAME records[4]{};
    // The size in the first record tells EnumEntries which record layout the caller uses; a wrong
    // one is refused, as the phone book test below shows.
    records[0].dwSize = sizeof(RASENTRYNAME);
    // Room for four records while two are expected, so a surplus entry would show up in count.
    std::uint32_t bytes = sizeof records, count = 0;
    ASSERT_EQ(RasPhoneBook(hh.device().registry()).EnumEntries(records, &bytes, &count),
              ERROR_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(std::u16string(records[0].szEntryName), u"MTS Internet");
    EXPECT_EQ(std::u16string(records[1].szEntryName), u"MTS MMS");
}

// The cases share one handheld. That works because none of them may change the registry, so the
// dump taken before the loop stays the right answer for each.
TEST(Provisioning, BadPackagesChangeNothing) {
    TestHandheld hh;
    const ThrowawaySigner stranger;
    const ThrowawaySigner friendly;
    // Makes friendly a trusted signer, so its bad documents get past the signature and reach the
    // parser. The stranger's certificate is not added.
    ASSERT_TRUE(TrustCertificates(hh.device(), friendly.CertificatePem()));
    auto flipped = CommittedPackage(1728);
    // A single changed bit is enough to spoil the package.
    flipped[300] ^= 0x04;
    // A valid document, used for the unsigned and the untrusted case too, so those can be refused
    // only for their signature and not for their content.
    const std::string goodDoc =
        R"(<wap-provisioningdoc><characteristic type="CM_Networks"><characteristic type="N"><parm name="DestId" value="{X}"/></characteristic></characteristic></wap-provisioningdoc>)";
    const struct {
        const char* what;
        std::vector<std::uint8_t> package;
        // Tells the stages apart: kPackageRefused comes from the layout, signature or unpacking
        // step, kDocumentRefused from a package that passed them and failed in the parser.
        ProvisionResult expected;
    } cases[] = {
        {"unsigned", friendly.UnsignedCabinet(goodDoc), kPackageRefused},
        {"untrusted signer", stranger.SignedPackage(goodDoc), kPackageRefused},
        {"damaged", flipped, kPackageRefused},
        {"not a cabinet", std::vector<std::uint8_t>(2000, 'x'), kPackageRefused},
        {"malformed document", friendly.SignedPackage("<wap-provisioningdoc><characteristic"),
         kDocumentRefused},
        {"unknown section",
         friendly.SignedPackage(
             R"(<wap-provisioningdoc><characteristic type="x"/></wap-provisioningdoc>)"),
         kDocumentRefused},
    };
    const auto before = DumpRegistry(hh.device().registry());
    for (const auto& c : cases) {
        hh.PutFile(kPackage, c.package);
        // Called without a reason string, so the path with a null why is covered as well.
        EXPECT_EQ(ProvisionPackage(hh.device(), kPackage), c.expected) << c.what;
        EXPECT_EQ(DumpRegistry(hh.device().registry()), before) << c.what;
    }
    EXPECT_EQ(ProvisionPackage(hh.device(), u"\\Windows\\Missing.cpf"), kPackageUnreadable);
    // The same good document from the trusted test signer is applied.
    hh.PutFile(kPackage, friendly.SignedPackage(goodDoc));
    EXPECT_EQ(ProvisionPackage(hh.device(), kPackage), kProvisioned);
    // Shows that the dump does react to an applied package; without this the equal dumps above
    // would prove little.
    EXPECT_NE(DumpRegistry(hh.device().registry()), before);
}

// A write failing part-way leaves the registry as it was, whichever write it
// is and whatever makes it fail.
TEST(Provisioning, AFailingWriteLeavesTheRegistryAsItWas) {
    TestHandheld hh;
    Registry& registry = hh.device().registry();
    // The handle stays open across the failing runs and is used again at the end to read the
    // value.
    RegKey existing;
    ASSERT_EQ(registry.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old", existing), ERROR_SUCCESS);
    ASSERT_EQ(existing.SetString(u"Kept", u"before"), ERROR_SUCCESS);
    // Four kinds of change that need different undoing: replacing a value, adding a value to an
    // existing key, creating several levels of keys at once, and writing to the other hive.
    const std::vector<RegistryWrite> writes = {
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old", u"Kept", REG_SZ, RegStringData(u"after")},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Old", u"New", REG_DWORD, RegDwordData(7)},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Deep\\Key", std::nullopt, REG_NONE, {}},
        {HKEY_CURRENT_USER, u"Comm\\RasBook\\X", u"DeviceType", REG_SZ, RegStringData(u"cellular")},
    };
    // A write the registry itself refuses: a key path with an empty part.
    const RegistryWrite refused{HKEY_LOCAL_MACHINE, u"SOFTWARE\\\\Empty", u"V", REG_DWORD,
                                RegDwordData(1)};
    const auto before = DumpRegistry(registry);
    // Moves the failure through the list. At failAt 2, for example, the refused write takes the
    // place of the third one and two good writes stand ahead of it.
    for (std::size_t failAt = 0; failAt < writes.size(); ++failAt) {
        const auto at = static_cast<long long>(failAt);
        auto withRefused = writes;
        withRefused[failAt] = refused;
        // The same position is tried with an injected failure and with a real refusal. The second
        // passes -1, so the fault cannot be what makes it fail.
        const struct {
            const char* how;
            std::vector<RegistryWrite> writes;
            long long failAfter;
        } cases[] = {
            {"the failafter fault", writes, at},
            {"a write the registry refuses", withRefused, -1},
        };
        for (const auto& c : cases) {
            EXPECT_NE(ApplyRegistryWrites(registry, c.writes, c.failAfter), ERROR_SUCCESS)
                << c.how << " at " << failAt;
            EXPECT_EQ(DumpRegistry(registry), before) << c.how << " at " << failAt;
        }
    }
    // A third cause of failure: here the fault sits in the registry's own writing, and the error
    // code must come through to the caller.
    hh.device().faults().Set("reg.writefail");
    EXPECT_EQ(ApplyRegistryWrites(registry, writes), ERROR_CANTWRITE);
    // Has to be cleared before the last run, which expects the same list to succeed.
    hh.device().faults().ClearAll();
    EXPECT_EQ(DumpRegistry(registry), before);
    // The unchanged list now goes through, so the failures above came from the injected causes and
    // not from the writes themselves.
    EXPECT_EQ(ApplyRegistryWrites(registry, writes), ERROR_SUCCESS);
    std::u16string kept;
    EXPECT_EQ(existing.QueryString(u"Kept", kept), ERROR_SUCCESS);
    EXPECT_EQ(kept, u"after");
    RegKey deep;
    EXPECT_EQ(registry.OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New\\Deep\\Key", deep),
              ERROR_SUCCESS);
}

// The provisioning process honours the failafter fault: the package is
// refused as not applied and nothing of it is written.
TEST(Provisioning, TheFailAfterFaultLeavesNothingOfThePackage) {
    TestHandheld hh;
    hh.PutFile(kPackage, CommittedPackage(1732));
    const auto before = DumpRegistry(hh.device().registry());
    // The fault is set by name on the handheld, the way ProvisionPackage reads it, rather than
    // passed as an argument as in the test above.
    ASSERT_TRUE(hh.device().faults().Set("connmgr.provision.failafter", "3"));
    EXPECT_EQ(ProvisionPackage(hh.device(), kPackage), kApplyFailed);
    EXPECT_EQ(DumpRegistry(hh.device().registry()), before);
    ASSERT_TRUE(hh.device().faults().Clear("connmgr.provision.failafter"));
    // The same file succeeds once the fault is gone, so the earlier attempt left nothing that
    // stands in the way of a retry.
    EXPECT_EQ(ProvisionPackage(hh.device(), kPackage), kProvisioned);
    EXPECT_NE(DumpRegistry(hh.device().registry()), before);
}

TEST(PhoneBook, EnumeratesInRecordsAndAsksForRoom) {
    TestHandheld hh;
    Registry& registry = hh.device().registry();
    // The names are 1, 5, 20 and 21 characters long, so the last two sit on either side of the
    // length limit for an entry.
    for (const char16_t* name :
         {u"A", u"`Mine", u"Twenty characters xx", u"Twenty-one characters"}) {
        RegKey key;
        ASSERT_EQ(
            registry.CreateKey(HKEY_CURRENT_USER, std::u16string(u"Comm\\RasBook\\") + name, key),
            ERROR_SUCCESS);
    }
    RasPhoneBook book(registry);
    RASENTRYNAME one{};
    // A record size that does not match is refused before the question of room comes up.
    one.dwSize = 40;
    std::uint32_t bytes = sizeof one, count = 0;
    EXPECT_EQ(book.EnumEntries(&one, &bytes, &count), ERROR_INVALID_SIZE);
    one.dwSize = sizeof one;
    // One record is too little for three entries. The call reports the bytes needed, and that
    // number is passed on unchanged in the next call.
    EXPECT_EQ(book.EnumEntries(&one, &bytes, &count), ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(bytes, 3 * sizeof(RASENTRYNAME));  // the 21-character name is not an entry
    std::vector<RASENTRYNAME> room(3);
    room[0].dwSize = sizeof(RASENTRYNAME);
    EXPECT_EQ(book.EnumEntries(room.data(), &bytes, &count), ERROR_SUCCESS);
    ASSERT_EQ(count, 3u);
    // Collected in a set, so the test does not depend on the order of the entries.
    std::set<std::u16string> names;
    for (const RASENTRYNAME& record : room) {
        EXPECT_EQ(record.dwSize, sizeof(RASENTRYNAME));
        names.insert(record.szEntryName);
    }
    EXPECT_EQ(names, (std::set<std::u16string>{u"A", u"`Mine", u"Twenty characters xx"}));
    EXPECT_EQ(book.DeleteEntry(u"A"), ERROR_SUCCESS);
    // The second deletion finds nothing, which also proves that the first one took the entry away.
    EXPECT_EQ(book.DeleteEntry(u"A"), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
    // A name that climbs out of the phone book by its path must be answered like an unknown entry
    // and not be followed to another key.
    EXPECT_EQ(book.DeleteEntry(u"..\\..\\SOFTWARE"), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

// Starts the real provisioning program as a separate process and follows it to its exit code.
TEST(ShellOpen, StartsProvisioningOnlyForPackages) {
    TestHandheld hh;
    hh.PutFile(kPackage, CommittedPackage(1728));
    hh.PutFile(u"\\Windows\\notes.txt", {'x'});
    Shell shell(hh.device());
    // Gives the process handle, or 0 when nothing was started. The flag is set because without it
    // a successful start would also leave the handle at 0.
    const auto open = [&](const char16_t* verb, const char16_t* file) {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = verb;
        info.lpFile = file;
        const bool started = shell.ShellExecuteEx(&info);
        return started ? info.hProcess : 0u;
    };
    // Each of the three refusals has one cause: a file that exists but is no package, a package
    // name without a file, and a good package with another verb.
    EXPECT_EQ(open(u"open", u"\\Windows\\notes.txt"), 0u);
    EXPECT_EQ(open(u"open", u"\\Windows\\Missing.cpf"), 0u);
    EXPECT_EQ(open(u"print", kPackage), 0u);
    const std::uint32_t process = open(u"open", kPackage);
    ASSERT_NE(process, 0u);
    // Starting from STILL_ACTIVE means that a failed first query leaves this value in place, and
    // the comparison after the loop then reports it.
    std::uint32_t code = STILL_ACTIVE;
    while (shell.GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The exit code of the process carries the ProvisionResult.
    EXPECT_EQ(code, static_cast<std::uint32_t>(kProvisioned));
    EXPECT_TRUE(shell.CloseHandle(process));
    // Once closed, the handle is unknown and no exit code can be read through it.
    EXPECT_FALSE(shell.GetExitCodeProcess(process, &code));
}

}  // namespace
}  // namespace handheld::connmgr

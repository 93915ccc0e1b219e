// The removal walk and the wait, on a handheld whose platform calls can be
// made to fail: destinations judged by their "DestId", the index kept or
// moved on, and the wait loop's polling.
#include <gtest/gtest.h>
#include <kelvo/agent/network/handheld_network_platform.h>
#include <kelvo/agent/network/network_settings.h>

#include <set>

#include "handheld/core/registry.h"
#include "test_handheld.h"
#include "test_packages.h"

namespace kelvo::agent {
namespace {

using handheld::HKEY_LOCAL_MACHINE;
using handheld::connmgr::testing::SubkeysOf;
using handheld::connmgr::testing::TestHandheld;
using Names = std::set<std::u16string>;

// Checks the removal walk and the wait loop through ScriptedPlatform, which wraps the real
// handheld platform and replaces single answers. The removal tests add destinations, name the keys
// that refuse to open or to be deleted, run the removal and compare the names that are left. For
// the wait the wrapper can play the package process itself, and it records sleeps without
// sleeping, so long waits cost no time. The script fields have to be set before the job is called,
// because they are read at each call.
constexpr char16_t kDestinations[] = u"Comm\\ConnMgr\\Destinations";

// Passes every call to the handheld, except the ones a test makes fail.
class ScriptedPlatform final : public NetworkPlatform {
public:
    explicit ScriptedPlatform(handheld::Handheld& device)
        : real_(MakeHandheldNetworkPlatform(device)) {}

    std::set<std::u16string> unopenable;  // subkey names that do not open
    // Names for which RegDeleteKey answers ERROR_ACCESS_DENIED and leaves the registry as it is.
    std::set<std::u16string> undeletable;
    int activeAnswers = -1;  // >= 0: a fake package process
    std::vector<std::uint32_t> sleeps;
    std::vector<std::u16string> posted;

    std::uint32_t RasEnumEntries(handheld::connmgr::RASENTRYNAME* e, std::uint32_t* b,
                                 std::uint32_t* c) override {
        return real_->RasEnumEntries(e, b, c);
    }
    std::uint32_t RasDeleteEntry(std::u16string_view name) override {
        return real_->RasDeleteEntry(name);
    }
    std::uint32_t RegOpenKeyEx(std::uint32_t root, std::u16string_view sub,
                               KeyHandle* key) override {
        // The string is matched exactly as the job passes it, so the set can hold a plain subkey
        // name or a whole path such as the phone book's.
        if (unopenable.count(std::u16string(sub))) return handheld::ERROR_ACCESS_DENIED;
        return real_->RegOpenKeyEx(root, sub, key);
    }
    std::uint32_t RegEnumKeyEx(KeyHandle key, std::uint32_t i, char16_t* name,
                               std::uint32_t* chars) override {
        return real_->RegEnumKeyEx(key, i, name, chars);
    }
    std::uint32_t RegQueryValueEx(KeyHandle key, std::u16string_view name, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* bytes) override {
        return real_->RegQueryValueEx(key, name, type, data, bytes);
    }
    std::uint32_t RegDeleteKey(KeyHandle key, std::u16string_view sub) override {
        if (undeletable.count(std::u16string(sub))) return handheld::ERROR_ACCESS_DENIED;
        return real_->RegDeleteKey(key, sub);
    }
    std::uint32_t RegCloseKey(KeyHandle key) override { return real_->RegCloseKey(key); }
    bool ShellExecuteEx(handheld::connmgr::SHELLEXECUTEINFO* info) override {
        if (activeAnswers < 0) return real_->ShellExecuteEx(info);
        // The job's request can be seen only here, so its fields are checked before the fake
        // process is handed out.
        EXPECT_EQ(info->fMask, handheld::connmgr::SEE_MASK_NOCLOSEPROCESS);
        EXPECT_EQ(std::u16string(info->lpVerb), u"open");
        EXPECT_EQ(std::u16string(info->lpFile), u"\\Windows\\TarvikCPF.cpf");
        // Any number but 0 would do; 0 means no process, and the job would then not wait at all.
        info->hProcess = 77;
        return true;
    }
    bool GetExitCodeProcess(ProcessHandle process, std::uint32_t* code) override {
        // A count of 2 answers STILL_ACTIVE twice and then exit code 0, which the job takes as an
        // applied package.
        if (activeAnswers < 0) return real_->GetExitCodeProcess(process, code);
        *code = activeAnswers-- > 0 ? handheld::STILL_ACTIVE : 0;
        return true;
    }
    bool CloseHandle(ProcessHandle handle) override {
        return activeAnswers < 0 ? real_->CloseHandle(handle) : true;
    }
    // Only noted down. With a real package process the job's loop therefore polls without a pause
    // until the process ends.
    void Sleep(std::uint32_t ms) override { sleeps.push_back(ms); }
    bool PostMessageW(std::uint32_t w, std::uint32_t m, std::uint64_t p,
                      const char16_t* text) override {
        // Copies the text at once, so the tests can compare it after the job has returned.
        posted.emplace_back(text);
        return real_->PostMessageW(w, m, p, text);
    }

private:
    std::unique_ptr<NetworkPlatform> real_;
};

class RemoveConnections : public ::testing::Test {
protected:
    // A destination; `destId` null makes one without the value.
    void AddDestination(const char16_t* name, const char16_t* destId) {
        handheld::RegKey key;
        ASSERT_EQ(hh_.device().registry().CreateKey(
                      HKEY_LOCAL_MACHINE, std::u16string(kDestinations) + u"\\" + name, key),
                  0u);
        // No value at all and an empty value are different cases for the job's query, so the
        // helper can make both.
        if (destId) {
            ASSERT_EQ(key.SetString(u"DestId", destId), 0u);
        }
    }
    Names Destinations() {
        const auto names = SubkeysOf(hh_.device().registry(), HKEY_LOCAL_MACHINE, kDestinations);
        return {names.begin(), names.end()};
    }
    TestHandheld hh_;
};

// Already present on a new test handheld; the removal must leave them alone, so each expected set
// starts from them.
const Names kStandard = {u"The Internet",      u"Work",
                         u"WAP Network",       u"Secure WAP Network",
                         u"Internet Explorer", u"Windows Live"};

TEST_F(RemoveConnections, KeepsDestinationsByIdWhateverTheirCase) {
    // The identifier is one of the kept ones in lower case. The name is on no list, so only a
    // comparison that ignores case can save this destination.
    AddDestination(u"A lower-case kept id", u"{436ef144-b4fb-4863-a041-8f905a62c572}");
    // B to E are deleted one after another, each from index 1 behind the kept A. A walk that moved
    // on after a deletion would leave some of them standing.
    AddDestination(u"B no id", nullptr);
    AddDestination(u"C other", u"{00000000-0000-0000-0000-000000000000}");
    AddDestination(u"D other", u"{11111111-0000-0000-0000-000000000000}");
    AddDestination(u"E other", u"");
    ScriptedPlatform platform(hh_.device());
    RemoveOperatorConnections(platform);
    Names expected = kStandard;
    expected.insert(u"A lower-case kept id");
    EXPECT_EQ(Destinations(), expected);
}

TEST_F(RemoveConnections, AnUnopenableDestinationIsJudgedByTheIdReadLast) {
    // Folded order: "A kept", "B locked", then the standard ones; "0 locked"
    // comes first of all, when nothing has been read yet.
    AddDestination(u"0 locked", u"{436EF144-B4FB-4863-A041-8F905A62C572}");
    // Its identifier is still the last one read when "B locked" fails to open, so "B locked" is
    // judged by it and stays, though it has none of its own.
    AddDestination(u"A kept", u"{F28D1F74-72BE-4394-A4A7-4E296219390C}");
    AddDestination(u"B locked", nullptr);
    ScriptedPlatform platform(hh_.device());
    // Only opening is refused. Deletion goes through the parent key, so a locked destination can
    // still be removed.
    platform.unopenable = {u"0 locked", u"B locked"};
    RemoveOperatorConnections(platform);
    Names expected = kStandard;
    // "0 locked" is missing here although its stored identifier is a kept one: it came first, when
    // the last identifier was still empty.
    expected.insert({u"A kept", u"B locked"});
    EXPECT_EQ(Destinations(), expected);
}

TEST_F(RemoveConnections, AFailedDeletionMovesOnToTheNext) {
    AddDestination(u"A stuck", u"{1}");
    AddDestination(u"B gone", u"{2}");
    ScriptedPlatform platform(hh_.device());
    // "A stuck" is at index 0 and stays there, so the index has to move to 1 to reach "B gone". If
    // it stood still, the walk would meet "A stuck" again without end.
    platform.undeletable = {u"A stuck"};
    RemoveOperatorConnections(platform);
    Names expected = kStandard;
    expected.insert(u"A stuck");
    EXPECT_EQ(Destinations(), expected);
}

TEST_F(RemoveConnections, UnopenablePlacesArePassedOver) {
    AddDestination(u"A other", u"{1}");
    ScriptedPlatform platform(hh_.device());
    // Whole paths, since the job opens these places from a hive. "A other" must still go, which
    // shows that the destinations pass does not depend on them.
    platform.unopenable = {u"Comm\\RasBook",
                           u"Comm\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}"};
    RemoveOperatorConnections(platform);
    EXPECT_EQ(Destinations(), kStandard);
}

TEST(NetworkWait, PollsEvery500msUntilTheProcessEnds) {
    TestHandheld hh;
    for (const int active : {0, 1, 40}) {  // 40 answers: the 20-second case
        // A new wrapper each time, so the recorded sleeps and posts start empty.
        ScriptedPlatform platform(hh.device());
        platform.activeAnswers = active;
        ApplyNetworkSettings(platform);
        // One sleep follows each STILL_ACTIVE answer and none follows the last: 0 gives an empty
        // list, 40 gives forty times 500, or 20000 ms in all.
        EXPECT_EQ(platform.sleeps,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(active), 500u));
        EXPECT_EQ(platform.posted, std::vector<std::u16string>{u"HKLM\\Comm\\ConnMgr"});
    }
}

TEST(NetworkWait, WaitsForASlowProvisioningProcess) {
    TestHandheld hh;
    hh.PutFile(u"\\Windows\\TarvikCPF.cpf", handheld::connmgr::testing::CommittedPackage(1731));
    // Set before the job runs, so that the real provisioning process is still active at the first
    // polls.
    ASSERT_TRUE(hh.device().faults().Set("connmgr.provision.delay", "1500"));
    ScriptedPlatform platform(hh.device());
    ApplyNetworkSettings(platform);
    // How many polls fit into the delay depends on the machine, so the test asks only for at least
    // one.
    EXPECT_FALSE(platform.sleeps.empty());
    const auto ras =
        SubkeysOf(hh.device().registry(), handheld::HKEY_CURRENT_USER, u"Comm\\RasBook");
    // The entries are there as soon as the job returns, so it did wait for the process to finish.
    // This handheld has no user entry, so the list holds just the package's two.
    EXPECT_EQ(ras, (std::vector<std::u16string>{u"MegaFon SPB Internet", u"MegaFon SPB MMS"}));
}

}  // namespace
}  // namespace kelvo::agent

// The network-settings job on a demo handheld, with the real provisioning
// process: what each package leaves, what the next one removes, and what
// survives every job.
#include <gtest/gtest.h>
#include <kelvo/agent/network/network_settings.h>
#include <stdlib.h>

#include <algorithm>
#include <set>

#include "handheld/core/registry.h"
#include "test_handheld.h"
#include "test_packages.h"

namespace kelvo::agent {
namespace {

using handheld::HKEY_CURRENT_USER;
using handheld::HKEY_LOCAL_MACHINE;
using handheld::connmgr::testing::CommittedPackage;
using handheld::connmgr::testing::SubkeysOf;
using handheld::connmgr::testing::TestHandheld;
using Names = std::set<std::u16string>;

// Runs the whole job against a test handheld and checks which registry subkeys and values each run
// leaves behind. The fixture points KELVO_HANDHELD_DIR at its own handheld, so the job's entry
// point without arguments works on the registry the test reads. Within a test the state carries
// over from run to run: later expectations build on the packages applied before, and the number of
// broadcasts adds up. Subkey names are compared as complete sets, so a leftover fails a check just
// as a missing name does.
constexpr char16_t kRasBook[] = u"Comm\\RasBook";
// These paths are written out here and not taken from network_places.h, so a path changed there
// makes the tests fail.
constexpr char16_t kConnections[] =
    u"Comm\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
constexpr char16_t kProxies[] = u"Comm\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}";
constexpr char16_t kDestinations[] = u"Comm\\ConnMgr\\Destinations";
constexpr char16_t kPackage[] = u"\\Windows\\TarvikCPF.cpf";
// The leading backquote is what makes the job pass an entry over.
constexpr char16_t kUserEntry[] = u"`My own dial-up";

// The destinations that must remain when no package has added its own.
const Names kStandard = {u"The Internet",      u"Work",
                         u"WAP Network",       u"Secure WAP Network",
                         u"Internet Explorer", u"Windows Live"};

class NetworkJob : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the job runs, since the job finds the handheld only through it. The
        // variable belongs to the whole process, so TearDown removes it again for later tests.
        setenv("KELVO_HANDHELD_DIR", hh_.dir().c_str(), 1);
        // The user's own entry, as the phone's own settings would make it.
        handheld::RegKey key;
        // The job deletes a phone-book name from the RasBook key and from the connections key, so
        // the user's entry is planted in both to show that neither is touched.
        ASSERT_EQ(registry().CreateKey(HKEY_CURRENT_USER,
                                       std::u16string(kRasBook) + u"\\" + kUserEntry, key),
                  0u);
        ASSERT_EQ(registry().CreateKey(HKEY_LOCAL_MACHINE,
                                       std::u16string(kConnections) + u"\\" + kUserEntry, key),
                  0u);
    }
    void TearDown() override { unsetenv("KELVO_HANDHELD_DIR"); }

    handheld::Registry& registry() { return hh_.device().registry(); }
    Names Under(std::uint32_t hive, std::u16string_view key) {
        const auto names = SubkeysOf(registry(), hive, key);
        return {names.begin(), names.end()};
    }
    // A missing key or value gives a marker text, so it cannot pass for a value that is there but
    // empty.
    std::u16string StringAt(std::u16string_view key, std::u16string_view name) {
        handheld::RegKey open;
        std::u16string text;
        if (registry().OpenKey(HKEY_LOCAL_MACHINE, key, open) != 0 ||
            open.QueryString(name, text) != 0)
            return u"<missing>";
        return text;
    }
    // `base` is a copy, so kStandard itself stays unchanged.
    static Names With(Names base, std::initializer_list<const char16_t*> more) {
        base.insert(more.begin(), more.end());
        return base;
    }
    void ExpectSettingChanges(std::size_t count) {
        // The list holds the posts of all runs so far, so `count` is the running total and not
        // that of the last run.
        const auto posted = hh_.device().broadcasts().List();
        ASSERT_EQ(posted.size(), count);
        for (const auto& message : posted) {
            EXPECT_EQ(message.window, handheld::HWND_BROADCAST);
            EXPECT_EQ(message.message, handheld::WM_SETTINGCHANGE);
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.text, u"HKLM\\Comm\\ConnMgr");
        }
    }

    TestHandheld hh_;
};

TEST_F(NetworkJob, EachPackageReplacesTheLastAndATamperedOneOnlyRemoves) {
    hh_.PutFile(kPackage, CommittedPackage(1728));
    // The result is not looked at here; the test judges the run by what the registry holds
    // afterwards.
    ApplyNetworkSettings();
    EXPECT_EQ(Under(HKEY_CURRENT_USER, kRasBook),
              (Names{u"BeeLine Internet", u"BeeLine MMS", kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kConnections),
              (Names{u"BeeLine Internet", u"BeeLine MMS", kUserEntry}));
    // Both proxy names carry the same identifier, and the next package brings another one, so
    // proxies left from this run would show up in the next check.
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kProxies),
              (Names{u"HTTP-{C5AEF9BA-BB05-4DB5-87C6-BB64F98C028A}",
                     u"null-corp-{C5AEF9BA-BB05-4DB5-87C6-BB64F98C028A}"}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kDestinations),
              With(kStandard, {u"BeeLine WEB", u"BeeLine MMS"}));
    EXPECT_EQ(StringAt(u"SOFTWARE\\Jataayu\\MMS\\Profiles", u"ActiveProfile"), u"BeeLine MMS");
    EXPECT_EQ(StringAt(u"SOFTWARE\\Jataayu\\MMS\\Profiles\\BeeLine MMS", u"IP Address"),
              u"192.168.94.23");
    EXPECT_EQ(
        StringAt(std::u16string(kConnections) + u"\\BeeLine Internet", u"GPRSInfoAccessPointName"),
        u"internet.beeline.ru");
    ExpectSettingChanges(1);

    // The second run starts with the first package's settings in place. The exact sets below hold
    // only if those were removed before the new ones were added.
    hh_.PutFile(kPackage, CommittedPackage(1732));
    ApplyNetworkSettings();
    EXPECT_EQ(Under(HKEY_CURRENT_USER, kRasBook), (Names{u"MTS Internet", u"MTS MMS", kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kConnections),
              (Names{u"MTS Internet", u"MTS MMS", kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kProxies),
              (Names{u"HTTP-{54102CD5-CCCC-4F70-886E-444525715EB1}",
                     u"null-corp-{54102CD5-CCCC-4F70-886E-444525715EB1}"}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kDestinations), With(kStandard, {u"MTS WEB", u"MTS MMS"}));
    EXPECT_EQ(StringAt(u"SOFTWARE\\Microsoft\\MMS\\Settings", u"Connection"), u"MTS MMS");
    ExpectSettingChanges(2);

    auto tampered = CommittedPackage(1733);
    // Flips a single bit a third of the way in; in a package of 900 bytes that would be byte 300.
    tampered[tampered.size() / 3] ^= 0x20;
    hh_.PutFile(kPackage, tampered);
    ApplyNetworkSettings();
    // Removal comes before the package is opened, so the previous connections are gone although
    // nothing replaces them.
    EXPECT_EQ(Under(HKEY_CURRENT_USER, kRasBook), (Names{kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kConnections), (Names{kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kProxies), Names{});
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kDestinations), kStandard);
    // Values outside the connection manager are the package's to overwrite, not the job's to
    // remove.
    EXPECT_EQ(StringAt(u"SOFTWARE\\Microsoft\\MMS\\Settings", u"Connection"), u"MTS MMS");
    // A package that was not applied is followed by the broadcast all the same, which takes the
    // total from 2 to 3.
    ExpectSettingChanges(3);
}

TEST_F(NetworkJob, WithoutAPackageTheOldConnectionsGoAllTheSame) {
    hh_.PutFile(kPackage, CommittedPackage(1729));
    ApplyNetworkSettings();
    // Two entries from the package and the user's own. Without this check the test could pass with
    // nothing to remove.
    ASSERT_EQ(Under(HKEY_CURRENT_USER, kRasBook).size(), 3u);
    // With the file gone, the second run has only its removal and its broadcast left to do.
    ASSERT_TRUE(hh_.device().fileSystem().DeleteFile(kPackage) == 0u);
    ApplyNetworkSettings();
    EXPECT_EQ(Under(HKEY_CURRENT_USER, kRasBook), (Names{kUserEntry}));
    EXPECT_EQ(Under(HKEY_LOCAL_MACHINE, kDestinations), kStandard);
    ExpectSettingChanges(2);
}

}  // namespace
}  // namespace kelvo::agent

// The provisioning document reader: what each section writes, and the
// documents it must refuse whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "handheld/connmgr/cabinet.h"
#include "handheld/connmgr/provisioning.h"
#include "handheld/core/registry.h"
#include "handheld/core/text.h"
#include "handheld/core/win32.h"
#include "test_packages.h"

namespace handheld::connmgr {
namespace {

// Views the bytes of xml in place, so the string only has to live through the call. An empty
// result means the document was refused, and why, when given, receives the reason.
std::optional<std::vector<RegistryWrite>> Parse(const std::string& xml,
                                                std::string* why = nullptr) {
    return ParseProvisioningDocument(
        {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()}, why);
}

// Supplies the root element, so a case spells out its sections alone. Cases about the root itself
// pass their text to Parse without it.
std::string Doc(const std::string& body) {
    return "<wap-provisioningdoc>" + body + "</wap-provisioningdoc>";
}

// Returns a pointer into writes, valid while that vector lives unchanged, or null when nothing
// matches. Key and name are compared exactly, case included, and a write without a value name
// never matches. The first match wins, so a duplicate write goes unnoticed here.
const RegistryWrite* Find(const std::vector<RegistryWrite>& writes, std::uint32_t hive,
                          std::u16string_view key, std::u16string_view name) {
    const auto it = std::find_if(writes.begin(), writes.end(), [&](const RegistryWrite& w) {
        return w.hive == hive && w.key == key && w.valueName && *w.valueName == name;
    });
    return it == writes.end() ? nullptr : &*it;
}

// Answers with marker text rather than failing, so a missing value or a wrong type shows up as a
// readable mismatch in EXPECT_EQ instead of a null dereference.
std::u16string StringOf(const RegistryWrite* write) {
    if (!write || write->type != REG_SZ) return u"<not a string>";
    return RegStringFrom(RegValue{write->type, write->data}).value_or(u"<bad>");
}

// Keeps "missing or of another type" apart from a stored zero: the former is an empty optional,
// which does not equal 0u.
std::optional<std::uint32_t> DwordOf(const RegistryWrite* write) {
    if (!write || write->type != REG_DWORD) return std::nullopt;
    return RegDwordFrom(RegValue{write->type, write->data});
}

// The trailing backslash serves both uses: an entry name can be appended directly, and as a prefix
// it matches only keys below this one, not the key itself.
constexpr char16_t kConnections[] =
    u"Comm\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections\\";
constexpr char16_t kProxies[] =
    u"Comm\\ConnMgr\\Providers\\{EF097F4C-DC4B-4c98-8FF6-AEF805DC0E8E}\\";

// One document carries all five sections, so the lookups also show that one section's writes do
// not displace another's. Parameters without a datatype are strings in the Registry section, while
// elsewhere the section can settle the type.
TEST(ProvisioningDocument, EachSectionWritesItsPlace) {
    const auto writes = Parse(Doc(R"(
    <characteristic type="CM_Planner"><characteristic type="PreferredConnections">
      <parm name="{436EF144-B4FB-4863-A041-8F905A62C572}" value="Op Internet"/></characteristic></characteristic>
    <characteristic type="CM_GPRSEntries"><characteristic type="Op Internet">
      <parm name="DestId" value="{W}"/>
      <characteristic type="DevSpecificCellular"><parm name="GPRSInfoAccessPointName" value="apn.example"/></characteristic>
      <parm name="Enabled" value="1"/></characteristic></characteristic>
    <characteristic type="CM_ProxyEntries"><characteristic type="HTTP-{W}">
      <parm name="Proxy" value="10.0.0.1:8080"/><parm name="Type" value="0"/></characteristic></characteristic>
    <characteristic type="Registry"><characteristic type="HKLM\SOFTWARE\Op\MMS">
      <parm name="Port" value="8080" datatype="integer"/><parm name="URL" value="http://a?b&amp;c"/>
      <characteristic type="Sub"><parm name="Deep" value="-1" datatype="integer"/></characteristic>
    </characteristic></characteristic>
    <characteristic type="CM_Networks"><characteristic type="Op WEB"><parm name="DestId" value="{W}"/></characteristic></characteristic>
  )"));
    // Must be an ASSERT: the next line dereferences the result.
    ASSERT_TRUE(writes);
    const auto& w = *writes;
    EXPECT_EQ(StringOf(Find(w, HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Planner\\PreferredConnections",
                            u"{436EF144-B4FB-4863-A041-8F905A62C572}")),
              u"Op Internet");
    // The access point name sits in a nested DevSpecificCellular element, yet it is expected
    // directly under the entry's key, with no subkey for the nesting, and in two places: the
    // current user's RasBook and the machine's Connections.
    EXPECT_EQ(StringOf(Find(w, HKEY_CURRENT_USER, u"Comm\\RasBook\\Op Internet",
                            u"GPRSInfoAccessPointName")),
              u"apn.example");
    EXPECT_EQ(StringOf(Find(w, HKEY_LOCAL_MACHINE, std::u16string(kConnections) + u"Op Internet",
                            u"GPRSInfoAccessPointName")),
              u"apn.example");
    EXPECT_EQ(StringOf(Find(w, HKEY_LOCAL_MACHINE, std::u16string(kConnections) + u"Op Internet",
                            u"DestId")),
              u"{W}");
    // Enabled has no datatype in the document but must still arrive as a DWORD, unlike DestId
    // beside it, which stays a string.
    EXPECT_EQ(DwordOf(Find(w, HKEY_LOCAL_MACHINE, std::u16string(kConnections) + u"Op Internet",
                           u"Enabled")),
              1u);
    EXPECT_EQ(
        StringOf(Find(w, HKEY_LOCAL_MACHINE, std::u16string(kProxies) + u"HTTP-{W}", u"Proxy")),
        u"10.0.0.1:8080");
    EXPECT_EQ(DwordOf(Find(w, HKEY_LOCAL_MACHINE, std::u16string(kProxies) + u"HTTP-{W}", u"Type")),
              0u);
    EXPECT_EQ(DwordOf(Find(w, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Op\\MMS", u"Port")), 8080u);
    // The XML escape must be decoded before the write: &amp; in the document is a plain & in the
    // registry.
    EXPECT_EQ(StringOf(Find(w, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Op\\MMS", u"URL")), u"http://a?b&c");
    // A nested characteristic extends its parent's key, so Sub lands under SOFTWARE\Op\MMS. The
    // value -1 is stored as its two's complement pattern, 0xFFFFFFFF.
    EXPECT_EQ(DwordOf(Find(w, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Op\\MMS\\Sub", u"Deep")),
              0xFFFFFFFFu);
    EXPECT_EQ(
        StringOf(Find(w, HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations\\Op WEB", u"DestId")),
        u"{W}");
}

// Takes each package through the full chain: cabinet bytes, layout, extracted setup XML, then
// registry writes. Each step needs the one before it, hence the ASSERTs, which end the test at the
// first package that fails.
TEST(ProvisioningDocument, CommittedPackagesParse) {
    for (int id = 1728; id <= 1733; ++id) {
        const auto package = testing::CommittedPackage(id);
        const auto layout = ReadCabinetLayout(package);
        ASSERT_TRUE(layout) << id;
        const auto xml = ExtractSetupXml(package, *layout);
        ASSERT_TRUE(xml) << id;
        std::string why;
        const auto writes = ParseProvisioningDocument(*xml, &why);
        ASSERT_TRUE(writes) << id << ": " << why;
        // Two RAS entries, two proxies, two destinations, three MMS keys at least.
        const auto countUnder = [&](std::uint32_t hive, std::u16string_view prefix) {
            return std::count_if(writes->begin(), writes->end(), [&](const RegistryWrite& w) {
                return w.hive == hive && w.key.starts_with(prefix) && w.valueName &&
                       *w.valueName == u"DestId";
            });
        };
        EXPECT_EQ(countUnder(HKEY_LOCAL_MACHINE, kConnections), 2) << id;
        EXPECT_EQ(countUnder(HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations\\"), 2) << id;
        EXPECT_EQ(countUnder(HKEY_LOCAL_MACHINE, kProxies), 2) << id;
    }
}

// Accepts signed and unsigned spellings alike, from -2147483648 to 4294967295, and tests both ends
// with their nearest neighbours outside. The lower end becomes 0x80000000. Spaces, trailing
// letters, hex and empty text are refused rather than partly read.
TEST(ProvisioningDocument, IntegersKeepTheir32BitPattern) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> expected;
    } cases[] = {{"0", 0u},
                 {"4294967295", 0xFFFFFFFFu},
                 {"-2147483648", 0x80000000u},
                 {"4294967296", {}},
                 {"-2147483649", {}},
                 {"12abc", {}},
                 {"", {}},
                 {" 1", {}},
                 {"0x10", {}}};
    for (const auto& c : cases) {
        const auto writes = Parse(
            Doc(std::string(R"(<characteristic type="Registry"><characteristic type="HKCU\A">)") +
                R"(<parm name="N" datatype="integer" value=")" + c.text +
                R"("/></characteristic></characteristic>)"));
        // One bad number must refuse the whole document, not just skip its parameter.
        if (!c.expected) {
            EXPECT_FALSE(writes) << c.text;
        } else {
            ASSERT_TRUE(writes) << c.text;
            EXPECT_EQ(DwordOf(Find(*writes, HKEY_CURRENT_USER, u"A", u"N")), c.expected) << c.text;
        }
    }
}

// Each case has one thing wrong, and the reader must both return nothing and give a reason.
// Partial results would let half a document reach the registry.
TEST(ProvisioningDocument, RefusesWhatItDoesNotUnderstand) {
    // Twenty-one characters, used as a CM_GPRSEntries name; the letters are harmless, so only the
    // length can be the cause of the refusal.
    const std::string longName(21, 'x');
    // Ten nested keys inside Registry and HKLM\A make twelve characteristic levels below the root.
    // Every tag is closed and every name is valid, leaving depth as the only reason to refuse.
    const std::string deep = [] {
        std::string open, close;
        for (int i = 0; i < 10; ++i) {
            open += "<characteristic type=\"k\">";
            close += "</characteristic>";
        }
        return R"(<characteristic type="Registry"><characteristic type="HKLM\A">)" + open + close +
               "</characteristic></characteristic>";
    }();
    // The XML is in raw strings, so backslashes count as written: HKLM\A\\B really has an empty
    // part between two separators.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not XML", "<wap-provisioningdoc>"},
        {"other root", "<provisioning/>"},
        {"two roots", "<wap-provisioningdoc/><wap-provisioningdoc/>"},
        {"entity declaration",
         R"(<!DOCTYPE d [<!ENTITY e SYSTEM "file:///etc/passwd">]><wap-provisioningdoc/>)"},
        {"unknown section", Doc(R"(<characteristic type="BOOTSTRAP"/>)")},
        {"unknown element", Doc(R"(<nocharacteristic type="CM_Networks"/>)")},
        {"text content", Doc(R"(<characteristic type="CM_Networks">text</characteristic>)")},
        {"unknown attribute", Doc(R"(<characteristic type="CM_Networks" x="1"/>)")},
        {"RAS name too long",
         Doc(R"(<characteristic type="CM_GPRSEntries"><characteristic type=")" + longName +
             R"("/></characteristic>)")},
        {"backslash in a name",
         Doc(R"(<characteristic type="CM_Networks"><characteristic type="a\b"/></characteristic>)")},
        {"dot-dot key",
         Doc(R"(<characteristic type="CM_Networks"><characteristic type=".."/></characteristic>)")},
        {"unknown hive",
         Doc(R"(<characteristic type="Registry"><characteristic type="HKXX\A"/></characteristic>)")},
        {"hive root",
         Doc(R"(<characteristic type="Registry"><characteristic type="HKLM"/></characteristic>)")},
        {"empty key part",
         Doc(R"(<characteristic type="Registry"><characteristic type="HKLM\A\\B"/></characteristic>)")},
        {"parent part",
         Doc(R"(<characteristic type="Registry"><characteristic type="HKLM\A\..\B"/></characteristic>)")},
        {"unknown datatype",
         Doc(R"(<characteristic type="Registry"><characteristic type="HKLM\A"><parm name="n" value="AA==" datatype="binary"/></characteristic></characteristic>)")},
        {"parm without name",
         Doc(R"(<characteristic type="CM_Networks"><characteristic type="N"><parm value="x"/></characteristic></characteristic>)")},
        {"control character",
         Doc(R"(<characteristic type="CM_Networks"><characteristic type="N"><parm name="a" value="&#x1;"/></characteristic></characteristic>)")},
        {"nested too deep", Doc(deep)},
        {"unknown GPRS part",
         Doc(R"(<characteristic type="CM_GPRSEntries"><characteristic type="E"><characteristic type="Other"/></characteristic></characteristic>)")},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check below.
        std::string why;
        EXPECT_FALSE(Parse(c.xml, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(ProvisioningDocument, ReadsUtf16Documents) {
    // The declared encoding has to agree with the bytes built below. The Cyrillic name shows that
    // text outside ASCII survives into the key.
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n" +
        ToUtf16(Doc(
            R"(<characteristic type="CM_Networks"><characteristic type="Сеть"><parm name="DestId" value="{X}"/></characteristic></characteristic>)"));
    // The byte order mark FF FE announces little-endian, so each unit follows low byte first:
    // U+0421 becomes 21 04.
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    const auto writes = ParseProvisioningDocument(bytes);
    ASSERT_TRUE(writes);
    EXPECT_EQ(StringOf(Find(*writes, HKEY_LOCAL_MACHINE, u"Comm\\ConnMgr\\Destinations\\Сеть",
                            u"DestId")),
              u"{X}");
}

}  // namespace
}  // namespace handheld::connmgr

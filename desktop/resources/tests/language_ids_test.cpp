/*
 * Follows a user's language from the environment to the file name of a language module. A locale
 * name becomes a Windows language id, that id is folded onto the id of a module, and the module id
 * is written into the file name. The early tests check each step alone with tables of inputs and
 * results. The later ones set locale variables and check the steps joined, along with the order in
 * which the variables and the entries of LANGUAGE are asked.
 */
#include <gtest/gtest.h>
#include <kelvo/resources/LanguageIds.h>
#include <kelvo/testing/scoped_variable.h>

#include <QtGlobal>
#include <deque>

namespace {

// Variants of a language share one module, whose id need not be that of the main country: 0x0416
// goes to 0x0816 and 0x040A to 0x0C0A. Chinese is the exception with two modules, and an id
// without a module ends at English, 0x0409.
TEST(MapUserLanguageId, FollowsTheLanguageTable) {
    struct Case {
        kelvo::resources::LanguageId user;
        kelvo::resources::LanguageId module;
    };
    constexpr Case cases[] = {
        {0x0804, 0x0804},                                      // Chinese (PRC) keeps its own module
        {0x0404, 0x0404},                                      // Chinese (Taiwan)
        {0x0C04, 0x0404},                                      // Chinese (Hong Kong)
        {0x1004, 0x0404},                                      // Chinese (Singapore)
        {0x1404, 0x0404},                                      // Chinese (Macao)
        {0x0406, 0x0406},                                      // Danish
        {0x0407, 0x0407}, {0x0807, 0x0407}, {0x0C07, 0x0407},  // German variants
        {0x040A, 0x0C0A}, {0x080A, 0x0C0A}, {0x0C0A, 0x0C0A},  // Spanish variants
        {0x040C, 0x040C}, {0x080C, 0x040C}, {0x0C0C, 0x040C},  // French variants
        {0x0410, 0x0410}, {0x0810, 0x0410},                    // Italian
        {0x0413, 0x0413}, {0x0813, 0x0413},                    // Dutch
        {0x0416, 0x0816}, {0x0816, 0x0816},                    // Portuguese
        {0x041D, 0x041D}, {0x081D, 0x041D},                    // Swedish
        {0x0409, 0x0409}, {0x0809, 0x0409},                    // English
        {0x040B, 0x0409},                                      // Finnish
        {0x0414, 0x0409}, {0x0814, 0x0409},                    // Norwegian
        {0x0419, 0x0409}, {0x0411, 0x0409}, {0x0000, 0x0409},
        {0xFFFF, 0x0409}, {0x0004, 0x0404},  // a neutral Chinese id is not the PRC one
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, with the
    // id in hex as the table writes it.
    for (const Case& c : cases)
        EXPECT_EQ(kelvo::resources::MapUserLanguageId(c.user), c.module)
            << std::hex << "user 0x" << c.user;
}

// The territory has to survive this step, while codeset and modifier are dropped: de_CH.UTF-8@euro
// gives 0x0807, not the 0x0407 of de_DE. Folding variants together is left to MapUserLanguageId.
// C, POSIX and an empty name count as US English.
TEST(WindowsLanguageId, FromLocaleNames) {
    struct Case {
        const char* name;
        kelvo::resources::LanguageId id;
    };
    constexpr Case cases[] = {
        {"de_DE.UTF-8", 0x0407},
        {"de_AT", 0x0C07},
        {"de_CH.UTF-8@euro", 0x0807},
        {"zh_TW.UTF-8", 0x0404},
        {"zh_HK", 0x0C04},
        {"zh_CN.UTF-8", 0x0804},
        {"zh_SG", 0x1004},
        {"fi_FI.UTF-8", 0x040B},
        {"nb_NO.UTF-8", 0x0414},
        {"nn_NO", 0x0814},
        {"da_DK", 0x0406},
        {"es_ES.UTF-8", 0x0C0A},
        {"es_MX", 0x080A},
        {"fr_FR", 0x040C},
        {"fr_CA", 0x0C0C},
        {"it_IT", 0x0410},
        {"nl_NL", 0x0413},
        {"nl_BE", 0x0813},
        {"pt_PT", 0x0816},
        {"pt_BR", 0x0416},
        {"sv_SE", 0x041D},
        {"sv_FI", 0x081D},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"ru_RU.UTF-8", 0x0419},
        {"C", 0x0409},
        {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelvo::resources::WindowsLanguageIdFromLocaleName(QString::fromLatin1(c.name)),
                  c.id)
            << c.name;
}

TEST(LanguageModuleName, IsFileNameAndFourLowerCaseHexDigits) {
    EXPECT_EQ(kelvo::resources::LanguageModuleName(QStringLiteral("KelvoAssistant"), 0x0407),
              QStringLiteral("KelvoAssistant.0407.MUI"));
    // The digits A to F must come out in lower case, since a file system that tells case apart
    // would not find 0C0A under 0c0a.
    EXPECT_EQ(kelvo::resources::LanguageModuleName(QStringLiteral("KelvoAssistant"), 0x0C0A),
              QStringLiteral("KelvoAssistant.0c0a.MUI"));
    // An extension in the given name is kept, so callers must pass the name exactly as the modules
    // carry it.
    EXPECT_EQ(kelvo::resources::LanguageModuleName(QStringLiteral("KelvoAssistant.exe"), 0x041D),
              QStringLiteral("KelvoAssistant.exe.041d.MUI"));
    // Small ids are padded with zeros to four digits: 0x0009 becomes 0009.
    EXPECT_EQ(kelvo::resources::LanguageModuleName(QStringLiteral("a"), 0x0009),
              QStringLiteral("a.0009.MUI"));
}

TEST(LanguageModuleName, OfTheDesktopProgramIsTheNameTheModulesAreBuiltWith) {
    EXPECT_EQ(kelvo::resources::LanguageModuleName(
                  QString::fromUtf16(kelvo::resources::kDesktopProgramFileName), 0x0407),
              QStringLiteral("KelvoAssistant.0407.MUI"));
}

// The environment of the user's session, set for one test and put back.
class UserLocale : public ::testing::Test {
protected:
    // All four variables are cleared first, because an LC_ALL left over from the session running
    // the tests would outrank the LANG a test sets. The guards live as long as the fixture, so
    // test bodies can call qputenv directly.
    void SetUp() override {
        for (const char* name : kVariables) m_cleared.emplace_back(name, nullptr);
    }
    static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // A deque builds its elements in place and does not move them when it grows at the end, so the
    // guards need be neither copyable nor movable.
    std::deque<kelvo::testing::ScopedVariable> m_cleared;
};

// Runs the whole chain with LANG as the only variable set. For zh_HK.UTF-8 the locale gives
// 0x0C04, the table folds it to 0x0404, and the name ends in .0404.MUI.
TEST_F(UserLocale, ChooseTheModuleOfTheUsersLanguage) {
    struct Case {
        const char* lang;
        const char* module;
    };
    constexpr Case cases[] = {
        {"de_DE.UTF-8", "KelvoAssistant.0407.MUI"}, {"zh_TW.UTF-8", "KelvoAssistant.0404.MUI"},
        {"zh_HK.UTF-8", "KelvoAssistant.0404.MUI"}, {"zh_CN.UTF-8", "KelvoAssistant.0804.MUI"},
        {"fi_FI.UTF-8", "KelvoAssistant.0409.MUI"}, {"nb_NO.UTF-8", "KelvoAssistant.0409.MUI"},
        {"nn_NO.UTF-8", "KelvoAssistant.0409.MUI"}, {"es_AR.UTF-8", "KelvoAssistant.0c0a.MUI"},
        {"pt_BR.UTF-8", "KelvoAssistant.0816.MUI"}, {"C", "KelvoAssistant.0409.MUI"},
    };
    for (const Case& c : cases) {
        qputenv("LANG", c.lang);
        EXPECT_EQ(kelvo::resources::LanguageModuleName(QStringLiteral("KelvoAssistant"),
                                                       kelvo::resources::GetUiLanguageId()),
                  QString::fromLatin1(c.module))
            << c.lang;
    }
}

// Each step adds a stronger variable and leaves the weaker ones set, so a changed result proves
// rank and not mere absence.
TEST_F(UserLocale, MessagesLocaleOutranksLangAndAllOutranksBoth) {
    qputenv("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(kelvo::resources::UserDefaultLanguageId(), 0x040C);
    qputenv("LC_MESSAGES", "it_IT.UTF-8");
    EXPECT_EQ(kelvo::resources::UserDefaultLanguageId(), 0x0410);
    qputenv("LC_ALL", "sv_SE.UTF-8");
    EXPECT_EQ(kelvo::resources::UserDefaultLanguageId(), 0x041D);
}

// GNU's LANGUAGE list comes before the locale, and its first language with
// a module wins; English stops the search, as the program's own texts are
// always there.
TEST(LanguageChoice, FirstPreferenceWithAModuleWins) {
    using kelvo::resources::ChooseUiLanguage;
    using kelvo::resources::LanguageId;
    using kelvo::resources::LanguagePreferences;
    const auto shipped = [](LanguageId) { return true; };
    const auto onlyFrench = [](LanguageId id) { return id == 0x040C; };
    struct Case {
        const char* language;
        LanguageId locale;
        // The two lambdas have different types, and std::function lets one table hold both. It
        // also rules out a constexpr array like those above.
        std::function<bool(LanguageId)> hasModule;
        LanguageId chosen;
    };
    // Norwegian maps to 0x0409 just as English does, yet it must be passed over where English
    // stops the search: nb:de gives 0x0407, but en:de gives 0x0409. In the last row 0x0410 and
    // then the locale's 0x0407 are both refused, which leaves English.
    const std::vector<Case> cases = {
        {"", 0x0407, shipped, 0x0407},             // no LANGUAGE: the locale's
        {"de", 0x0409, shipped, 0x0407},           // LANGUAGE over an English locale
        {"nb:de", 0x0409, shipped, 0x0407},        // no Norwegian module: the next one
        {"nb_NO:fi", 0x0409, shipped, 0x0409},     // none at all: English
        {"de:fr", 0x0409, onlyFrench, 0x040C},     // the German module is missing
        {"en:de", 0x0407, shipped, 0x0409},        // English is always found
        {"C:de", 0x0407, shipped, 0x0409},         // and C is English
        {"pt_BR::sv", 0x0409, shipped, 0x0816},    // empty entries are skipped
        {"zh_TW.UTF-8", 0x0409, shipped, 0x0404},  // a codeset is allowed
        {"it", 0x0407, onlyFrench, 0x0409},        // neither found: English
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseUiLanguage(LanguagePreferences(QString::fromLatin1(c.language), c.locale),
                                   c.hasModule),
                  c.chosen)
            << c.language;
    }
}

// Norwegian has no module, so nb:it:de settles on Italian, 0x0410, although LC_ALL asks for
// French. An empty LANGUAGE counts as none and lets the locale's 0x040C through.
TEST_F(UserLocale, LanguageListOutranksTheLocale) {
    qputenv("LC_ALL", "fr_FR.UTF-8");
    qputenv("LANGUAGE", "nb:it:de");
    EXPECT_EQ(kelvo::resources::GetUiLanguageId(), 0x0410);
    qputenv("LANGUAGE", "");
    EXPECT_EQ(kelvo::resources::GetUiLanguageId(), 0x040C);
    // A plain C locale is the program's English whatever LANGUAGE says;
    // C.UTF-8 leaves LANGUAGE its say.
    qputenv("LANGUAGE", "de");
    for (const char* plain : {"C", "POSIX"}) {
        qputenv("LC_ALL", plain);
        EXPECT_EQ(kelvo::resources::GetUiLanguageId(), 0x0409) << plain;
    }
    // C and C.UTF-8 both translate to 0x0409, so the id alone cannot tell them apart; the locale's
    // name has to be looked at before LANGUAGE is.
    qputenv("LC_ALL", "C.UTF-8");
    EXPECT_EQ(kelvo::resources::GetUiLanguageId(), 0x0407);
}

}  // namespace

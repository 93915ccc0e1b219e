/*
 * Turns the user's locale settings into 16-bit Windows language ids and picks the language for the
 * interface. Environment variables, or the system locale when they are empty, become a QLocale
 * that two tables map to an id. The ids form a preference list in order of wish. ChooseUiLanguage
 * walks it, folds each id onto a module language and asks a callback whether that module exists;
 * US English is the fallback at every stage.
 */
#include <kelvo/resources/LanguageIds.h>

#include <QtGlobal>
#include <array>

namespace kelvo::resources {

namespace {

// Eight bits are enough for the primary ids in kPrimaries, the largest being 0x2A; 0x0C07 gives
// 0x07.
constexpr LanguageId Primary(LanguageId id) { return static_cast<LanguageId>(id & 0xffu); }
// The sublanguage sits above ten bits of primary id: German 0x07 with sublanguage 1 gives 0x0400 |
// 0x07 = 0x0407.
constexpr LanguageId MakeId(unsigned primary, unsigned sub) {
    return static_cast<LanguageId>((sub << 10) | primary);
}

struct PrimaryEntry {
    QLocale::Language language;
    unsigned primary;
};

// Primary language ids of the languages a user is likely to run.
constexpr std::array kPrimaries{
    PrimaryEntry{QLocale::Arabic, 0x01},
    PrimaryEntry{QLocale::Bulgarian, 0x02},
    PrimaryEntry{QLocale::Catalan, 0x03},
    PrimaryEntry{QLocale::Chinese, 0x04},
    PrimaryEntry{QLocale::Czech, 0x05},
    PrimaryEntry{QLocale::Danish, 0x06},
    PrimaryEntry{QLocale::German, 0x07},
    PrimaryEntry{QLocale::Greek, 0x08},
    PrimaryEntry{QLocale::English, 0x09},
    PrimaryEntry{QLocale::Spanish, 0x0A},
    PrimaryEntry{QLocale::Finnish, 0x0B},
    PrimaryEntry{QLocale::French, 0x0C},
    PrimaryEntry{QLocale::Hebrew, 0x0D},
    PrimaryEntry{QLocale::Hungarian, 0x0E},
    PrimaryEntry{QLocale::Icelandic, 0x0F},
    PrimaryEntry{QLocale::Italian, 0x10},
    PrimaryEntry{QLocale::Japanese, 0x11},
    PrimaryEntry{QLocale::Korean, 0x12},
    PrimaryEntry{QLocale::Dutch, 0x13},
    PrimaryEntry{QLocale::NorwegianBokmal, 0x14},
    PrimaryEntry{QLocale::NorwegianNynorsk, 0x14},
    PrimaryEntry{QLocale::Polish, 0x15},
    PrimaryEntry{QLocale::Portuguese, 0x16},
    PrimaryEntry{QLocale::Romanian, 0x18},
    PrimaryEntry{QLocale::Russian, 0x19},
    PrimaryEntry{QLocale::Croatian, 0x1A},
    PrimaryEntry{QLocale::Slovak, 0x1B},
    PrimaryEntry{QLocale::Albanian, 0x1C},
    PrimaryEntry{QLocale::Swedish, 0x1D},
    PrimaryEntry{QLocale::Thai, 0x1E},
    PrimaryEntry{QLocale::Turkish, 0x1F},
    PrimaryEntry{QLocale::Indonesian, 0x21},
    PrimaryEntry{QLocale::Ukrainian, 0x22},
    PrimaryEntry{QLocale::Slovenian, 0x24},
    PrimaryEntry{QLocale::Estonian, 0x25},
    PrimaryEntry{QLocale::Latvian, 0x26},
    PrimaryEntry{QLocale::Lithuanian, 0x27},
    PrimaryEntry{QLocale::Vietnamese, 0x2A},
};

// AnyTerritory in an entry matches whatever territory the locale has. Nynorsk needs that, since it
// shares primary id 0x14 with Bokmal and only the sublanguage tells them apart.
struct RegionalEntry {
    QLocale::Language language;
    QLocale::Territory territory;
    LanguageId id;
};

// Ids that differ from the language's default sublanguage.
constexpr std::array kRegionals{
    RegionalEntry{QLocale::Chinese, QLocale::Taiwan, 0x0404},
    RegionalEntry{QLocale::Chinese, QLocale::China, 0x0804},
    RegionalEntry{QLocale::Chinese, QLocale::HongKong, 0x0C04},
    RegionalEntry{QLocale::Chinese, QLocale::Singapore, 0x1004},
    RegionalEntry{QLocale::Chinese, QLocale::Macao, 0x1404},
    RegionalEntry{QLocale::German, QLocale::Switzerland, 0x0807},
    RegionalEntry{QLocale::German, QLocale::Austria, 0x0C07},
    RegionalEntry{QLocale::German, QLocale::Luxembourg, 0x1007},
    RegionalEntry{QLocale::German, QLocale::Liechtenstein, 0x1407},
    RegionalEntry{QLocale::English, QLocale::UnitedKingdom, 0x0809},
    RegionalEntry{QLocale::English, QLocale::Australia, 0x0C09},
    RegionalEntry{QLocale::English, QLocale::Canada, 0x1009},
    RegionalEntry{QLocale::English, QLocale::NewZealand, 0x1409},
    RegionalEntry{QLocale::English, QLocale::Ireland, 0x1809},
    RegionalEntry{QLocale::Spanish, QLocale::Spain, 0x0C0A},
    RegionalEntry{QLocale::Spanish, QLocale::Mexico, 0x080A},
    RegionalEntry{QLocale::Spanish, QLocale::Argentina, 0x2C0A},
    RegionalEntry{QLocale::French, QLocale::Belgium, 0x080C},
    RegionalEntry{QLocale::French, QLocale::Canada, 0x0C0C},
    RegionalEntry{QLocale::French, QLocale::Switzerland, 0x100C},
    RegionalEntry{QLocale::French, QLocale::Luxembourg, 0x140C},
    RegionalEntry{QLocale::Italian, QLocale::Switzerland, 0x0810},
    RegionalEntry{QLocale::Dutch, QLocale::Belgium, 0x0813},
    RegionalEntry{QLocale::NorwegianNynorsk, QLocale::AnyTerritory, 0x0814},
    RegionalEntry{QLocale::Portuguese, QLocale::Portugal, 0x0816},
    RegionalEntry{QLocale::Swedish, QLocale::Finland, 0x081D},
};

}  // namespace

// Folds regional ids onto one id per module language, so Austrian German 0x0C07 becomes 0x0407. A
// result of US English also stands for a language that has no case here.
LanguageId MapUserLanguageId(LanguageId userLanguageId) {
    // Must come before the switch, where case 0x04 folds the other Chinese ids to 0x0404.
    if (userLanguageId == 0x0804) return 0x0804;
    switch (Primary(userLanguageId)) {
        case 0x04:
            return 0x0404;
        case 0x06:
            return 0x0406;
        case 0x07:
            return 0x0407;
        // Spanish and Portuguese fold to sublanguages 3 and 2, not 1 as the other cases do, so
        // MakeId(primary, 1) cannot replace this switch.
        case 0x0A:
            return 0x0C0A;
        case 0x0C:
            return 0x040C;
        case 0x10:
            return 0x0410;
        case 0x13:
            return 0x0413;
        case 0x16:
            return 0x0816;
        case 0x1D:
            return 0x041D;
        default:
            return kLangEnglishUs;
    }
}

LanguageId WindowsLanguageId(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    const QLocale::Territory territory = locale.territory();
    // Regional ids go first because the primary table below yields sublanguage 1 whatever the
    // territory: fr_CA finds 0x0C0C here, while fr_FR has no entry and ends as 0x040C.
    for (const RegionalEntry& entry : kRegionals) {
        if (entry.language == language &&
            (entry.territory == territory || entry.territory == QLocale::AnyTerritory))
            return entry.id;
    }
    // Reached by Chinese locales whose territory has no regional entry; the script then decides.
    if (language == QLocale::Chinese)
        return locale.script() == QLocale::TraditionalChineseScript ? 0x0404 : 0x0804;
    for (const PrimaryEntry& entry : kPrimaries) {
        if (entry.language == language) return MakeId(entry.primary, 1);
    }
    return kLangEnglishUs;
}

LanguageId WindowsLanguageIdFromLocaleName(const QString& localeName) {
    QString name = localeName;
    // The modifier is cut before the codeset, so "de_DE.UTF-8@euro" shrinks to "de_DE.UTF-8", then
    // to "de_DE", and gives 0x0407.
    const qsizetype modifier = name.indexOf(u'@');
    if (modifier >= 0) name.truncate(modifier);
    const qsizetype codeset = name.indexOf(u'.');
    if (codeset >= 0) name.truncate(codeset);
    // Tested after the cuts, so "C.UTF-8" counts as "C" here, and a bare ".UTF-8" as empty.
    if (name.isEmpty() || name == u"C" || name == u"POSIX") return kLangEnglishUs;
    return WindowsLanguageId(QLocale(name));
}

namespace {

// The first of LC_ALL, LC_MESSAGES and LANG that is set; empty when none is.
QString MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // A variable set to an empty string counts as unset, and the next one is tried.
        if (!value.isEmpty()) return value;
    }
    return {};
}

}  // namespace

LanguageId UserDefaultLanguageId() {
    const QString locale = MessagesLocaleName();
    if (!locale.isEmpty()) return WindowsLanguageIdFromLocaleName(locale);
    return WindowsLanguageId(QLocale::system());
}

// Keeps the order of the colon-separated list and puts the locale's own language last, so the
// result is never empty. "de::fr" with 0x0409 gives 0x0407, 0x040C, 0x0409.
std::vector<LanguageId> LanguagePreferences(const QString& languageList,
                                            LanguageId localeLanguage) {
    std::vector<LanguageId> preferences;
    for (const QString& entry : languageList.split(u':', Qt::SkipEmptyParts))
        preferences.push_back(WindowsLanguageIdFromLocaleName(entry));
    preferences.push_back(localeLanguage);
    return preferences;
}

std::vector<LanguageId> UserLanguagePreferences() {
    // "LC_ALL=C" asks for the program's own texts whatever LANGUAGE says, as
    // gettext has it; "C.UTF-8" does not.
    const QString locale = MessagesLocaleName();
    if (locale == u"C" || locale == u"POSIX") return {kLangEnglishUs};
    return LanguagePreferences(qEnvironmentVariable("LANGUAGE"), UserDefaultLanguageId());
}

LanguageId ChooseUiLanguage(const std::vector<LanguageId>& preferences,
                            const std::function<bool(LanguageId)>& hasModule) {
    for (const LanguageId preference : preferences) {
        // English of any region ends the search, so languages listed after it are not considered.
        if (Primary(preference) == Primary(kLangEnglishUs)) return kLangEnglishUs;
        const LanguageId module = MapUserLanguageId(preference);
        // A preference without a module language maps to US English and is passed over, not
        // chosen, so a later one can still win: Polish 0x0415 followed by 0x0407 gives 0x0407 if
        // that module exists.
        if (module != kLangEnglishUs && hasModule(module)) return module;
    }
    return kLangEnglishUs;
}

// Takes every module as present, so the result is the language wanted, whether or not its module
// can be loaded.
LanguageId GetUiLanguageId() {
    return ChooseUiLanguage(UserLanguagePreferences(), [](LanguageId) { return true; });
}

// The id is written as four lower-case hex digits padded with zeros: "app" with 0x0C0A gives
// "app.0c0a.MUI". Case matters where file names are case-sensitive.
QString LanguageModuleName(const QString& programFileName, LanguageId languageId) {
    return QStringLiteral("%1.%2.MUI").arg(programFileName).arg(languageId, 4, 16, QChar(u'0'));
}

}  // namespace kelvo::resources

#pragma once

// The user's language as a Windows language id, and the language module
// that goes with it.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kelvo::resources {

using LanguageId = std::uint16_t;

inline constexpr LanguageId kLangEnglishUs = 0x0409;

// The desktop program's file name, which its language modules carry
// ("KelvoAssistant.0407.MUI"). The command line names it too, so that it
// loads the same module as the windows from the same folder.
inline constexpr char16_t kDesktopProgramFileName[] = u"KelvoAssistant";

// The language of the language module for a user's language id: Chinese
// PRC, Chinese (traditional), Danish, German, Spanish, French, Italian,
// Dutch, Portuguese, Swedish, and English for every other language.
LanguageId MapUserLanguageId(LanguageId userLanguageId);

// The Windows language id of a locale (language and territory).
LanguageId WindowsLanguageId(const QLocale& locale);

// The Windows language id of a POSIX locale name ("de_DE.UTF-8",
// "zh_TW", "C"); English (US) for names that say no language.
LanguageId WindowsLanguageIdFromLocaleName(const QString& localeName);

// The user's default language id: the messages locale of the environment
// (LC_ALL, then LC_MESSAGES, then LANG), else QLocale::system().
LanguageId UserDefaultLanguageId();

// The languages a user asks for, most wanted first: each entry of a
// GNU-style LANGUAGE list ("de:fr", "pt_BR:pt"; empty entries skipped),
// then the messages locale `localeLanguage`.
std::vector<LanguageId> LanguagePreferences(const QString& languageList, LanguageId localeLanguage);

// LanguagePreferences of the environment: LANGUAGE, then
// UserDefaultLanguageId(); English alone when the locale is exactly "C" or
// "POSIX".
std::vector<LanguageId> UserLanguagePreferences();

// The module language for `preferences`: the first preference that is
// English (the program's own texts, always there; "C" and "POSIX" are
// English) or whose module `hasModule` finds. A language without a module
// of its own (Norwegian, Finnish) passes on to the next preference. English
// when none is found.
LanguageId ChooseUiLanguage(const std::vector<LanguageId>& preferences,
                            const std::function<bool(LanguageId)>& hasModule);

// ChooseUiLanguage(UserLanguagePreferences()) with every module there.
LanguageId GetUiLanguageId();

// "%s.%.4x.MUI": the program's file name and the id as at least four
// lower-case hexadecimal digits, e.g. "KelvoAssistant.0407.MUI".
QString LanguageModuleName(const QString& programFileName, LanguageId languageId);

}  // namespace kelvo::resources

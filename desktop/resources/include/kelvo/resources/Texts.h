#pragma once

// Texts by string id. Every text the desktop program shows is loaded here:
// first from the text module (the loaded language module), and when that has
// no text (or an empty one) from the program's own string table.

#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/CStringTable.h>
#include <kelvo/resources/TextIds.h>

#include <QLocale>
#include <QString>
#include <memory>

namespace kelvo::resources {

// The text; empty when neither the language module nor the program has one.
// Texts may hold printf-style fields where the window formats them:
// kTextBackingUpTo ("%s", the file name), kTextOddCountMany ("%d", a count).
QString LoadText(TextId id);

// The program's own string table (built into the program).
const CStringTable& ProgramStrings();

// The text from module first, then from program; the rule LoadText applies.
QString ResolveText(const CStringTable* module, const CStringTable& program, int id);

// Makes the module the text module (nullptr: the program itself) and returns
// the one it replaces, so that the caller frees it. Window thread only.
std::unique_ptr<CLanguageModule> SetLanguageModule(std::unique_ptr<CLanguageModule> module);

// The language module in use, or nullptr.
const CLanguageModule* CurrentLanguageModule();

// The locale of the texts in use, for dates and numbers in them: the
// language module's language (named in its file name,
// "KelvoAssistant.0407.MUI"), English (US) without one.
QLocale TextLocale();

}  // namespace kelvo::resources

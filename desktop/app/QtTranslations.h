#pragma once
// Qt's own texts in the language of the window's texts: the file dialogs of
// Add..., Change... and Export..., and the standard entries of menus and
// edit fields. They come from Debian's qt6-translations-l10n; without it
// they stay English and nothing else changes.

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace kelvo::app {

// Installs Qt's translation for `locale` in the application; the translator
// removes itself when it goes. Null for English or when there is none.
std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale);

}  // namespace kelvo::app

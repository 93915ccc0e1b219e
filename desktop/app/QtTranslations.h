#pragma once
// Qt's own texts in the language of the window's texts: the file dialogs of
// Add..., Change... and Export..., and the standard entries of menus and
// edit fields. They come from Debian's qt6-translations-l10n; without it
// they stay English and nothing else changes.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

namespace kelvo::app {

// The catalogues of Qt's texts for `locale` among `files` (the names in a
// translations folder), nearest first: the locale's own, the language's,
// then the language's other countries in the same script (pt_PT, pt,
// pt_BR). Each place takes Qt's own module file ("qtbase_") before the
// whole or combined one ("qt_"). None for English.
QStringList QtCatalogues(const QLocale& locale, const QStringList& files);

// Installs those of `folder` (Qt's translations folder when empty) in the
// application, the nearest asked first; each translator removes itself when
// it goes. None for English or when there is none.
std::vector<std::unique_ptr<QTranslator>> InstallQtTranslations(const QLocale& locale,
                                                                const QString& folder = {});

}  // namespace kelvo::app

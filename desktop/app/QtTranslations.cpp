#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kelvo::app {

std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale) {
    if (locale.language() == QLocale::English) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

}  // namespace kelvo::app

#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <algorithm>

namespace kelvo::app {

namespace {

const QString kModulePrefix = QStringLiteral("qtbase_");
const QString kWholePrefix = QStringLiteral("qt_");
const QString kSuffix = QStringLiteral(".qm");

// The catalogue of one locale name ("pt_BR"), Qt's module file first.
QString CatalogueOf(const QString& name, const QStringList& files) {
    for (const QString& prefix : {kModulePrefix, kWholePrefix})
        if (files.contains(prefix + name + kSuffix)) return prefix + name + kSuffix;
    return {};
}

}  // namespace

QStringList QtCatalogues(const QLocale& locale, const QStringList& files) {
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return {};
    const QString exact = locale.name();
    const QString language = exact.section(u'_', 0, 0);
    QStringList names{exact, language};
    // Debian ships some languages for one country only (Portuguese as
    // pt_BR, beside an older whole pt_PT): a reader of another country's
    // spelling would still rather read it than English, but not another
    // script (Chinese of Taiwan is not read as that of China).
    QStringList others;
    for (const QString& file : files) {
        for (const QString& prefix : {kModulePrefix, kWholePrefix}) {
            if (!file.startsWith(prefix + language + u'_') || !file.endsWith(kSuffix)) continue;
            const QString name =
                file.mid(prefix.size(), file.size() - prefix.size() - kSuffix.size());
            const QLocale other(name);
            if (other.language() == locale.language() && other.script() == locale.script())
                others << name;
        }
    }
    others.sort();
    names << others;
    QStringList catalogues;
    for (const QString& name : names) {
        const QString catalogue = CatalogueOf(name, files);
        if (!catalogue.isEmpty() && !catalogues.contains(catalogue)) catalogues << catalogue;
    }
    return catalogues;
}

std::vector<std::unique_ptr<QTranslator>> InstallQtTranslations(const QLocale& locale,
                                                                const QString& folder) {
    const QDir dir(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder);
    const QStringList catalogues =
        QtCatalogues(locale, dir.entryList({QStringLiteral("*.qm")}, QDir::Files));
    std::vector<std::unique_ptr<QTranslator>> installed;
    // Qt asks the translator installed last first: the nearest goes in last,
    // and the farther ones give only what it lacks.
    for (auto it = catalogues.crbegin(); it != catalogues.crend(); ++it) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(*it, dir.path()) &&
            QCoreApplication::installTranslator(translator.get()))
            installed.push_back(std::move(translator));
    }
    return installed;
}

}  // namespace kelvo::app

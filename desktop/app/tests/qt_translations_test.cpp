// Which of Qt's catalogues the window loads for its language: the nearest
// there is, with the farther ones behind it for what it lacks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include "QtTranslations.h"

namespace kelvo::app {
namespace {

// Part of what Debian's qt6-translations-l10n holds, down to the traps: a
// whole older catalogue for some languages, another program's catalogues
// that start alike, another script of the same language.
const QStringList kDebianLike{
    QStringLiteral("qt_de.qm"),          QStringLiteral("qtbase_de.qm"),
    QStringLiteral("qt_help_de.qm"),     QStringLiteral("qt_pt_PT.qm"),
    QStringLiteral("qt_pt_BR.qm"),       QStringLiteral("qtbase_pt_BR.qm"),
    QStringLiteral("qt_sv.qm"),          QStringLiteral("qtbase_zh_CN.qm"),
    QStringLiteral("qtbase_zh_TW.qm"),   QStringLiteral("qtbase_en.qm"),
    QStringLiteral("designer_fr.qm"),    QStringLiteral("qtbase_fr.qm"),
    QStringLiteral("assistant_pt_BR.qm")};

// One case: the files present in the folder and the catalogues expected for the locale, nearest
// first. An empty picked list means that nothing is to be loaded.
struct Pick {
    const char* name;
    QLocale locale;
    QStringList folder;
    QStringList picked;
};

class QtCatalogueTable : public ::testing::TestWithParam<Pick> {};

// The files are created empty, because the choice is made from their names alone and their content
// plays no part.
TEST_P(QtCatalogueTable, PicksTheNearestFirst) {
    const Pick& pick = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : pick.folder) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The names go through a real folder listing, which QDir sorts by name unless told otherwise.
    // The order in which a case lists its files therefore has no influence.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    // Compares the order as well as the names, since the order decides which catalogue is asked
    // first.
    EXPECT_EQ(QtCatalogues(pick.locale, files), pick.picked);
}

void PrintTo(const Pick& pick, std::ostream* os) { *os << pick.name; }

// Where a language has both kinds, the qtbase_ file is taken and the whole qt_ one left out, as
// for German; Swedish has just qt_sv.qm and gets that. European Portuguese takes its own file and
// then the Brazilian one. Taiwan gets nothing from a folder holding only zh_CN, as the script
// differs. English gets nothing although qtbase_en.qm is there. The names must be unique and made
// of letters, digits or underscores, as GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Languages, QtCatalogueTable,
    ::testing::Values(
        Pick{"EuropeanPortuguese",
             QLocale(QLocale::Portuguese, QLocale::Portugal),
             kDebianLike,
             {QStringLiteral("qt_pt_PT.qm"), QStringLiteral("qtbase_pt_BR.qm")}},
        Pick{"EuropeanPortugueseWithoutItsOwn",
             QLocale(QLocale::Portuguese, QLocale::Portugal),
             {QStringLiteral("qtbase_pt_BR.qm"), QStringLiteral("qt_pt_BR.qm")},
             {QStringLiteral("qtbase_pt_BR.qm")}},
        Pick{"PortugueseWithoutACountry",
             QLocale(QLocale::Portuguese, QLocale::Portugal),
             {QStringLiteral("qtbase_pt.qm"), QStringLiteral("qtbase_pt_BR.qm")},
             {QStringLiteral("qtbase_pt.qm"), QStringLiteral("qtbase_pt_BR.qm")}},
        Pick{"BrazilianPortuguese",
             QLocale(QLocale::Portuguese, QLocale::Brazil),
             kDebianLike,
             {QStringLiteral("qtbase_pt_BR.qm"), QStringLiteral("qt_pt_PT.qm")}},
        Pick{"German",
             QLocale(QLocale::German, QLocale::Germany),
             kDebianLike,
             {QStringLiteral("qtbase_de.qm")}},
        Pick{"SwedishHasOnlyTheWholeOne",
             QLocale(QLocale::Swedish, QLocale::Sweden),
             kDebianLike,
             {QStringLiteral("qt_sv.qm")}},
        Pick{"TraditionalChineseNotSimplified",
             QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan),
             {QStringLiteral("qtbase_zh_CN.qm")},
             {}},
        Pick{"SimplifiedChinese",
             QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China),
             kDebianLike,
             {QStringLiteral("qtbase_zh_CN.qm")}},
        Pick{"French",
             QLocale(QLocale::French, QLocale::France),
             kDebianLike,
             {QStringLiteral("qtbase_fr.qm")}},
        Pick{"EnglishNeedsNone", QLocale(QLocale::English, QLocale::UnitedStates), kDebianLike, {}},
        Pick{"ALanguageQtLacks", QLocale(QLocale::Finnish, QLocale::Finland), kDebianLike, {}}),
    [](const ::testing::TestParamInfo<Pick>& param) { return param.param.name; });

// Installed from a folder of Debian's real catalogues: a European
// Portuguese text where the whole older catalogue has one, the Brazilian
// one where it has none, and English again once they are gone.
TEST(QtTranslations, TheNearestIsAskedFirstAndTheFartherFillsItsGaps) {
    const QDir system(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A folder of its own with just the two catalogues, so the count of 2 below does not depend on
    // what else the system has installed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"qt_pt_PT.qm", "qtbase_pt_BR.qm"}) {
        // The real catalogues are an optional package, so a machine without them skips the test
        // instead of failing it.
        if (!system.exists(QLatin1String(name)))
            GTEST_SKIP() << name << " is missing: install qt6-translations-l10n";
        ASSERT_TRUE(QFile::copy(system.filePath(QLatin1String(name)),
                                folder.filePath(QLatin1String(name))));
    }
    {
        // The translations last as long as this object. The inner block exists to end it before
        // the final check.
        const auto installed =
            InstallQtTranslations(QLocale(QLocale::Portuguese, QLocale::Portugal), folder.path());
        ASSERT_EQ(installed.size(), 2u);
        // This wording comes from the European catalogue. Qt asks the translator installed last
        // first, so the nearest one has to be installed after the farther one to win here.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"),
                  QStringLiteral("&Nome do Ficheiro:"));
        // The European catalogue has no text for this, so the search goes on to the Brazilian one.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
                  QStringLiteral("Procurar em:"));
    }
    // With no translator left, translate returns the source text unchanged. This shows that the
    // end of the block really took the catalogues out again.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) {
    // Translators are installed on the application object, so it must exist before the tests run
    // and outlive them.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

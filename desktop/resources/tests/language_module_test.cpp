// Language modules: binary resource files beside the program that replace
// the program's texts, falling back to them text by text.

#include <gtest/gtest.h>
#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kFixtures = QStringLiteral(KELVO_FIXTURE_DIR);
const QString kModules = QStringLiteral(KELVO_MODULE_DIR);

// Makes a module the text module for one test, and the program again after.
class TextModule : public ::testing::Test {
protected:
    void TearDown() override { kelvo::resources::SetLanguageModule(nullptr); }
};

TEST_F(TextModule, MissingOrEmptyTextComesFromTheProgram) {
    auto module = kelvo::resources::CLanguageModule::Load(
        QDir(kFixtures).filePath(QStringLiteral("partial-0407.MUI")));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Strings().Size(), 3u);
    kelvo::resources::SetLanguageModule(std::move(module));

    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextBackupPageButton),
              QStringLiteral("Kontakte sichern"));  // from the module
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextCancel),
              QStringLiteral("Cancel"));  // missing there
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextNoDeviceLine),
              QStringLiteral("Device is not connected, please try again."));  // empty there
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::CountryTextId(1)),
              QStringLiteral("Deutschland"));  // only the module has it
    EXPECT_TRUE(
        kelvo::resources::LoadText(kelvo::resources::CountryTextId(2)).isEmpty());  // nobody has it

    kelvo::resources::SetLanguageModule(nullptr);
    EXPECT_EQ(kelvo::resources::LoadText(kelvo::resources::kTextBackupPageButton),
              QStringLiteral("Backup Contacts"));
    EXPECT_TRUE(kelvo::resources::LoadText(kelvo::resources::CountryTextId(1)).isEmpty());
}

TEST_F(TextModule, BesideTheProgramByLanguage) {
    auto german = kelvo::resources::CLanguageModule::LoadBeside(
        kModules, QStringLiteral("KelvoAssistant"), 0x0407);
    ASSERT_NE(german, nullptr);
    EXPECT_TRUE(german->Path().endsWith(QStringLiteral("/KelvoAssistant.0407.MUI")));
    // No English module ships: the program's own texts serve English.
    EXPECT_EQ(kelvo::resources::CLanguageModule::LoadBeside(
                  kModules, QStringLiteral("KelvoAssistant"), 0x0409),
              nullptr);
    // A program of another name has no modules.
    EXPECT_EQ(
        kelvo::resources::CLanguageModule::LoadBeside(kModules, QStringLiteral("kelvo"), 0x0407),
        nullptr);
}

// Installed, the modules lie in share/kelvo/ beside the programs' bin/.
TEST_F(TextModule, InstalledInTheDataFolderOfTheProgram) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/kelvo")));
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    EXPECT_EQ(kelvo::resources::CLanguageModule::LoadBeside(bin, QStringLiteral("KelvoAssistant"),
                                                            0x0407),
              nullptr);

    ASSERT_TRUE(
        QFile::copy(QDir(kModules).filePath(QStringLiteral("KelvoAssistant.0407.MUI")),
                    prefix.filePath(QStringLiteral("share/kelvo/KelvoAssistant.0407.MUI"))));
    auto german = kelvo::resources::CLanguageModule::LoadBeside(
        bin, QStringLiteral("KelvoAssistant"), 0x0407);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->Path(),
              prefix.filePath(QStringLiteral("share/kelvo/KelvoAssistant.0407.MUI")));
}

TEST_F(TextModule, UnusableModulesAreNotLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("garbage.0407.MUI"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'q'));
    }
    EXPECT_EQ(kelvo::resources::CLanguageModule::Load(garbage), nullptr);
    EXPECT_EQ(
        kelvo::resources::CLanguageModule::Load(dir.filePath(QStringLiteral("absent.0407.MUI"))),
        nullptr);
    EXPECT_EQ(kelvo::resources::CLanguageModule::Load(dir.path()), nullptr);  // a folder
    EXPECT_EQ(kelvo::resources::CLanguageModule::Load(
                  QDir(kFixtures).filePath(QStringLiteral("broken-0407.MUI"))),
              nullptr);
    // A refused module leaves nothing registered behind: a good one still loads.
    EXPECT_NE(kelvo::resources::CLanguageModule::Load(
                  QDir(kFixtures).filePath(QStringLiteral("partial-0407.MUI"))),
              nullptr);
}

TEST_F(TextModule, TwoModulesDoNotShadowEachOther) {
    auto german = kelvo::resources::CLanguageModule::LoadBeside(
        kModules, QStringLiteral("KelvoAssistant"), 0x0407);
    auto french = kelvo::resources::CLanguageModule::LoadBeside(
        kModules, QStringLiteral("KelvoAssistant"), 0x040C);
    ASSERT_NE(german, nullptr);
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(german->Strings().Text(641), QStringLiteral("Deutschland"));
    EXPECT_EQ(french->Strings().Text(641), QStringLiteral("Allemagne"));
    german.reset();
    EXPECT_EQ(french->Strings().Text(641), QStringLiteral("Allemagne"));
}

// The placeholders a text carries: %s and %d in order, then the numbered
// ones, which a translation may put in any order.
QStringList Placeholders(const QString& text) {
    QStringList found;
    QStringList numbered;
    static const QRegularExpression field(QStringLiteral("%[sd1-9]"));
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QString placeholder = it.next().captured();
        (placeholder[1].isDigit() ? numbered : found) << placeholder;
    }
    numbered.sort();
    return found + numbered;
}

// A program other than the desktop one (the command line) finds the
// desktop program's modules by its file name.
TEST(ShippedModules, AreFoundByTheDesktopProgramsFileName) {
    const auto german = kelvo::resources::CLanguageModule::LoadBeside(
        kModules, QString::fromUtf16(kelvo::resources::kDesktopProgramFileName), 0x0407);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->Strings().Text(kelvo::resources::CountryTextId(1)),
              QStringLiteral("Deutschland"));
}

TEST(ShippedModules, EachNamesEveryCountryAndKeepsThePlaceholders) {
    constexpr kelvo::resources::LanguageId languages[] = {0x0804, 0x0404, 0x0406, 0x0407, 0x0C0A,
                                                          0x040C, 0x0410, 0x0413, 0x0816, 0x041D};
    for (kelvo::resources::LanguageId language : languages) {
        SCOPED_TRACE(
            kelvo::resources::LanguageModuleName(QStringLiteral("KelvoAssistant"), language)
                .toStdString());
        const auto module = kelvo::resources::CLanguageModule::LoadBeside(
            kModules, QStringLiteral("KelvoAssistant"), language);
        ASSERT_NE(module, nullptr);
        const kelvo::resources::CStringTable& strings = module->Strings();
        // Eleven countries, so that the operator catalogue shows all of them.
        for (int country = 0; country <= 10; ++country)
            EXPECT_FALSE(strings.Text(kelvo::resources::CountryTextId(country)).isEmpty())
                << "country " << country;
        // The catalogue ends at the first country without a first operator;
        // ids beyond the named countries' names hold other texts.
        EXPECT_FALSE(strings.Contains(kelvo::resources::OperatorTextId(11, 0)));
        for (const auto& [id, text] : strings.Entries()) {
            // Only ids the program knows, or the country names it leaves to the modules.
            const bool country = id >= kelvo::resources::CountryTextId(1) &&
                                 id < kelvo::resources::kFirstOperatorTextId;
            EXPECT_TRUE(kelvo::resources::ProgramStrings().Contains(id) || country)
                << "unknown text " << id;
            EXPECT_EQ(Placeholders(text), Placeholders(kelvo::resources::ProgramStrings().Text(id)))
                << "text " << id;
        }
        // The user-visible texts of the windows are translated.
        for (kelvo::resources::TextId id : {kelvo::resources::kTextBackupPageButton,
                                            kelvo::resources::kTextRestorePageButton,
                                            kelvo::resources::kTextNetworkPageButton,
                                            kelvo::resources::kTextCancel,
                                            kelvo::resources::kTextNoDeviceLine,
                                            kelvo::resources::kTextNoDeviceCaption,
                                            kelvo::resources::kTextBackupDescription,
                                            kelvo::resources::kTextBackupCompleteLine,
                                            kelvo::resources::kTextRestoreDescription,
                                            kelvo::resources::kTextResetDeviceLine,
                                            kelvo::resources::kTextSafetyCopyPrefix,
                                            kelvo::resources::kTextSavingFirst,
                                            kelvo::resources::kTextNotStartedCaption,
                                            kelvo::resources::kTextNotStartedLine,
                                            kelvo::resources::kTextFolderNotWritable,
                                            kelvo::resources::kTextNoRoom,
                                            kelvo::resources::kTextHandheldStopped,
                                            kelvo::resources::kTextHandheldNotWhole,
                                            kelvo::resources::kTextNetworkDescription,
                                            kelvo::resources::kTextSetCompleteLine,
                                            kelvo::resources::kTextSafetyCopyUndo,
                                            kelvo::resources::kTextRestoreCountsQuestion})
            EXPECT_TRUE(strings.Contains(id)) << "text " << id;
    }
}

}  // namespace

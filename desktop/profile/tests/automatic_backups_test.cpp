// The automatic backups in the profile: the newest N kept (N a setting),
// only files the program made and left as they were ever removed, each
// one in the backup catalogue, and the last one still as it was made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/profile/AutomaticBackups.h>
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QFile>
#include <QTemporaryDir>

namespace kelvo::profile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AutomaticBackupProfile : public ::testing::Test {
protected:
    QString Make(int second, const QByteArray& bytes = "backup") {
        const QDateTime when(QDate(2027, 1, 4), QTime(9, 0, 0).addSecs(second));
        const QString path =
            NewSafetyCopyPath(m_folder.path(), QStringLiteral("Automatic backup"), when);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_folder;
    QSettings m_profile{m_folder.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat};
};

TEST_F(AutomaticBackupProfile, TheSettingSaysHowManyAreKept) {
    struct Case {
        QVariant setting;
        std::size_t kept;
    };
    for (const Case& c : {Case{QVariant(), 10}, Case{3, 3}, Case{1, 1}, Case{0, 10}, Case{-2, 10},
                          Case{QStringLiteral("many"), 10}}) {
        if (c.setting.isValid())
            m_profile.setValue(QLatin1String(kAutomaticBackupsKeptSetting), c.setting);
        EXPECT_EQ(AutomaticBackupsKept(m_profile), c.kept) << c.setting.toString().toStdString();
    }
}

TEST_F(AutomaticBackupProfile, KeepsTheNewestItMadeAndRemovesNothingElse) {
    m_profile.setValue(QLatin1String(kAutomaticBackupsKeptSetting), 2);
    const QString first = Make(0);
    const QString second = Make(1);
    EXPECT_THAT(KeepAutomaticBackup(m_profile, first), IsEmpty());
    EXPECT_THAT(KeepAutomaticBackup(m_profile, second), IsEmpty());
    // A file the user changed is no longer the program's: it stays, forgotten.
    {
        QFile changed(second);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write(" and a note");
    }
    const QString third = Make(2);
    EXPECT_THAT(KeepAutomaticBackup(m_profile, third), IsEmpty());
    EXPECT_EQ(LastAutomaticBackup(m_profile), third);
    const QString fourth = Make(3);
    EXPECT_THAT(KeepAutomaticBackup(m_profile, fourth), ElementsAre(first));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_THAT(RecordedMadeFiles(m_profile, kAutomaticBackupSection), ElementsAre(third, fourth));
    // Safety copies are records of their own.
    EXPECT_THAT(RecordedSafetyCopies(m_profile), IsEmpty());

    // Each one joined the catalogue; the removed one dropped out of it.
    QStringList catalogued;
    for (const CatalogueEntry& entry : LoadCatalogue(m_profile)) catalogued << entry.path;
    EXPECT_THAT(catalogued, ::testing::UnorderedElementsAre(second, third, fourth));
}

TEST_F(AutomaticBackupProfile, TheLastIsNoneWhenItChangedOrWent) {
    EXPECT_EQ(LastAutomaticBackup(m_profile), QString());
    const QString made = Make(0);
    KeepAutomaticBackup(m_profile, made);
    EXPECT_EQ(LastAutomaticBackup(m_profile), made);
    QFile::remove(made);
    EXPECT_EQ(LastAutomaticBackup(m_profile), QString());
}

}  // namespace
}  // namespace kelvo::profile

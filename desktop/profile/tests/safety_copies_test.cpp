// The profile's records of the safety copies: what is saved is read back,
// the eleventh copy removes the oldest the program made and nothing else,
// and a new copy never takes a name in use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvo::profile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Gives each test its own temporary folder, which holds both the copies and the profile's ini
// file, so no test sees the user's settings or another test's records.
class SafetyCopyProfile : public ::testing::Test {
protected:
    QString Folder() const { return m_folder.path() + u'/'; }
    // Asks for a free path and creates the file at once, but records nothing: a test has to call
    // KeepSafetyCopy itself to make the program know the copy.
    QString Make(const QDateTime& when, const QByteArray& bytes = "copy") {
        const QString path = NewSafetyCopyPath(Folder(), QStringLiteral("Before restore"), when);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Negative seconds give an earlier time: At(-1) is 06:59:59 on the same day.
    static QDateTime At(int second) {
        return QDateTime(QDate(2026, 12, 25), QTime(7, 0, 0).addSecs(second));
    }

    QTemporaryDir m_folder;
    // Declared after m_folder because its path comes from there; it is also destroyed first, so
    // the settings are closed before the folder is deleted.
    QSettings m_profile{m_folder.filePath(QStringLiteral("profile.ini")), QSettings::IniFormat};
};

TEST_F(SafetyCopyProfile, RecordsAreReadBackAsSaved) {
    // The values probe the limits of the stored types: a negative time, a size of zero, a name
    // with non-ASCII letters, a time too large for a double to hold exactly and a size of
    // 2147483648, one more than a signed 32-bit number can hold.
    const std::vector<jobs::SafetyCopyRecord> records = {
        {"/data/Before restore 2026-12-25 07-00-00.cvs", -12, 0},
        {"/data/Före återställning 2026-12-25 07-00-01.cvs", 1735110000123456789, 1u << 31}};
    ASSERT_TRUE(SaveSafetyCopies(m_profile, records));
    EXPECT_EQ(LoadSafetyCopies(m_profile), records);
    // Saving one record over two checks that the shorter list fully replaces the longer one.
    ASSERT_TRUE(SaveSafetyCopies(m_profile, {records[1]}));
    EXPECT_EQ(LoadSafetyCopies(m_profile), std::vector{records[1]});
}

TEST_F(SafetyCopyProfile, ADamagedRecordIsLeftOut) {
    m_profile.setValue(QStringLiteral("SafetyCopies/Count"), 2);
    m_profile.setValue(QStringLiteral("SafetyCopies/File0"), QStringLiteral("/data/a.cvs"));
    // Not a number, so record 0 is dropped although its path and size read well; record 1 must
    // still be found after it.
    m_profile.setValue(QStringLiteral("SafetyCopies/Time0"), QStringLiteral("soon"));
    m_profile.setValue(QStringLiteral("SafetyCopies/Size0"), 4);
    m_profile.setValue(QStringLiteral("SafetyCopies/File1"), QStringLiteral("/data/b.cvs"));
    m_profile.setValue(QStringLiteral("SafetyCopies/Time1"), 5);
    m_profile.setValue(QStringLiteral("SafetyCopies/Size1"), 4);
    const auto records = LoadSafetyCopies(m_profile);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "/data/b.cvs");
}

TEST_F(SafetyCopyProfile, ANewCopyNeverTakesANameInUse) {
    const QString first = Make(At(0));
    EXPECT_EQ(QFileInfo(first).fileName(),
              QStringLiteral("Before restore 2026-12-25 07-00-00.cvs"));
    // The same second again: the first file is already on disk, so the name gets a number.
    const QString second = Make(At(0));
    EXPECT_EQ(QFileInfo(second).fileName(),
              QStringLiteral("Before restore 2026-12-25 07-00-00 (2).cvs"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(Folder()).absolutePath());
}

TEST_F(SafetyCopyProfile, TheEleventhCopyRemovesTheOldestTheProgramMade) {
    // Look-alikes the program did not make: one in the folder, one the user
    // wrote over a copy of the program's.
    const QString lookAlike = Make(At(-1));
    // The look-alike is older than all of these and never passed to KeepSafetyCopy, so it must not
    // count towards the ten.
    QStringList made;
    for (int n = 0; n < 10; ++n) {
        made << Make(At(n));
        EXPECT_THAT(KeepSafetyCopy(m_profile, made.back()), IsEmpty());
    }
    EXPECT_EQ(RecordedSafetyCopies(m_profile), made);

    made << Make(At(10));
    EXPECT_THAT(KeepSafetyCopy(m_profile, made.back()), ElementsAre(made[0]));
    EXPECT_FALSE(QFile::exists(made[0]));
    EXPECT_EQ(RecordedSafetyCopies(m_profile), made.mid(1));

    QFile overwritten(made[1]);
    ASSERT_TRUE(overwritten.open(QIODevice::WriteOnly));
    overwritten.write("the user's own contacts");
    // Closing writes the buffered bytes to disk, so the next check sees the changed file.
    overwritten.close();
    made << Make(At(11));
    // Ten records, made[1] to made[10], were held before this copy. The overwritten made[1] no
    // longer counts, which leaves made[2] to made[11], ten again, so nothing is removed.
    EXPECT_THAT(KeepSafetyCopy(m_profile, made.back()), IsEmpty());
    EXPECT_TRUE(QFile::exists(made[1]));
    EXPECT_TRUE(QFile::exists(lookAlike));
    EXPECT_EQ(RecordedSafetyCopies(m_profile), made.mid(2));
}

TEST_F(SafetyCopyProfile, ACopyThatIsNotThereIsNotRecorded) {
    EXPECT_THAT(KeepSafetyCopy(m_profile, Folder() + QStringLiteral("missing.cvs")), IsEmpty());
    EXPECT_TRUE(LoadSafetyCopies(m_profile).empty());
}

}  // namespace
}  // namespace kelvo::profile

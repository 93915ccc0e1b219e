// Rules of the backup page: the enable rule, the default name, the target
// path and its creation test on a real folder, the chooser's name handling
// and the data folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "BackupPageRules.h"

namespace kelvo::app {
namespace {

// The button rule needs a non-empty name and at least one of the two sources. A name with only the
// device or only the SIM is enough, while an empty name stays disabled even with both set.
TEST(BackupEnabled, NeedsANameAndSomethingToBackUp) {
    struct Case {
        const char* name;
        bool device;
        bool sim;
        bool enabled;
    };
    // One character already counts as a name, so the row "x" with the device set must be enabled.
    const Case cases[] = {
        {"Contacts_20060315", true, false, true},
        {"Contacts_20060315", false, true, true},
        {"Contacts_20060315", true, true, true},
        {"Contacts_20060315", false, false, false},
        {"x", true, false, true},
        {"", true, true, false},
        {"", false, false, false},
    };
    // The message prints the name and both flags as 0 or 1, because several rows share a name and
    // the flags tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(BackupEnabled(QString::fromUtf8(c.name), c.device, c.sim), c.enabled)
            << '"' << c.name << "\" " << c.device << c.sim;
}

// Month and day are padded to two digits: 5 March 2007 gives 20070305. Without the padding, 11
// January and 1 November of one year would yield the same digits.
TEST(DefaultBackupName, IsTheDateWithTwoDigitMonthAndDay) {
    EXPECT_EQ(DefaultBackupName(QDate(2006, 3, 15)), QStringLiteral("Contacts_20060315"));
    EXPECT_EQ(DefaultBackupName(QDate(2007, 3, 5)), QStringLiteral("Contacts_20070305"));
    EXPECT_EQ(DefaultBackupName(QDate(2010, 12, 31)), QStringLiteral("Contacts_20101231"));
    EXPECT_EQ(DefaultBackupName(QDate(2024, 1, 1)), QStringLiteral("Contacts_20240101"));
}

struct TargetCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters and digits.
    std::string name;
    const char* typed;
    const char* path;         // after the location
    const char* displayName;  // what the progress dialog shows
    // True when the typed name holds a slash or a backslash. Path and display name are still
    // filled in for such a name.
    bool refused;
};

// GoogleTest finds this function through the namespace of its argument. Without it a failing case
// would be printed as raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class BackupTargetCase : public testing::TestWithParam<TargetCase> {};

TEST_P(BackupTargetCase, AppendsTheExtensionOnlyWhenMissing) {
    const TargetCase& c = GetParam();
    // The location already ends in its separator, and the path is expected to be location plus
    // file name with nothing put between them.
    const QString location = QStringLiteral("/home/u/Kelvo Assistant/");
    const BackupTarget target = BackupTargetOf(location, QString::fromUtf8(c.typed));
    EXPECT_EQ(target.path, location + QString::fromUtf8(c.path));
    EXPECT_EQ(target.displayName, QString::fromUtf8(c.displayName));
    EXPECT_EQ(target.nameRefused, c.refused);
}

// Only a final .cvs counts as the extension, in upper or lower case: "report.CVS" stays as typed,
// while "report.cv" and "report.cvs.old" each gain a further ".cvs". The last three cases are
// refused for their separator, yet their path is still built, as in "report/.cvs".
INSTANTIATE_TEST_SUITE_P(
    Names, BackupTargetCase,
    testing::Values(
        TargetCase{"Plain", "report", "report.cvs", "report.cvs", false},
        TargetCase{"WithExtension", "report.cvs", "report.cvs", "report.cvs", false},
        TargetCase{"ExtensionKeepsItsCase", "report.CVS", "report.CVS", "report.CVS", false},
        TargetCase{"OtherExtension", "report.cv", "report.cv.cvs", "report.cv.cvs", false},
        TargetCase{"ExtensionInside", "report.cvs.old", "report.cvs.old.cvs", "report.cvs.old.cvs",
                   false},
        TargetCase{"Blank", "my contacts", "my contacts.cvs", "my contacts.cvs", false},
        TargetCase{"Slash", "a/b", "a/b.cvs", "a/b.cvs", true},
        TargetCase{"Backslash", "a\\b", "a\\b.cvs", "a\\b.cvs", true},
        TargetCase{"TrailingSlash", "report/", "report/.cvs", "report/.cvs", true}),
    [](const auto& tested) { return tested.param.name; });

// The target checks on a real folder.
class TargetOnDisk : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // QTemporaryDir gives its path without a final separator. Without the added one, "Mine" would
    // land beside the folder under a joined name instead of inside it.
    QString Location() const { return m_dir.path() + u'/'; }
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // Hidden entries are listed too, so that a leftover dot file would show. The two dot entries
    // are left out, since with them the list could never be empty.
    QStringList Entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Each test gets its own fixture object and so its own folder, which is deleted with its
    // contents when the fixture goes.
    QTemporaryDir m_dir;
};

TEST_F(TargetOnDisk, ANewFilePassesAndLeavesNothingBehind) {
    // The second argument of PassesCreationTest says whether the target was already there, so the
    // test first asserts that it is not. Whatever the check creates must be gone again when it
    // returns.
    const BackupTarget target = BackupTargetOf(Location(), QStringLiteral("Contacts_20060315"));
    ASSERT_FALSE(TargetExists(target));
    EXPECT_TRUE(PassesCreationTest(target, false));
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u',').toStdString();
}

TEST_F(TargetOnDisk, AnExistingFileMeetsTheQuestionAndIsNotTruncated) {
    QFile existing(PathOf(QStringLiteral("Mine.cvs")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // These bytes are the marker: a check that opened the file with truncation would still return
    // true, but the later read would come back empty.
    existing.write("old backup");
    existing.close();

    const BackupTarget target = BackupTargetOf(Location(), QStringLiteral("Mine"));
    ASSERT_TRUE(TargetExists(target));
    EXPECT_TRUE(PassesCreationTest(target, true));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old backup"));
}

// A folder counts as an existing target, so the overwrite question would come up, yet it cannot be
// opened as a file to write. The check must also leave the folder in place.
TEST_F(TargetOnDisk, AFolderOfThatNameExistsButCannotBeCreated) {
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("Mine.cvs"))));
    const BackupTarget target = BackupTargetOf(Location(), QStringLiteral("Mine.cvs"));
    EXPECT_TRUE(TargetExists(target));
    EXPECT_FALSE(PassesCreationTest(target, true));
    EXPECT_TRUE(QFileInfo(target.path).isDir());
}

TEST_F(TargetOnDisk, ANameWithASeparatorFailsEvenWhereItWouldReachAFile) {
    // sub/Mine.cvs exists: without the rule the name would quietly write there.
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("sub"))));
    QFile inner(PathOf(QStringLiteral("sub/Mine.cvs")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.close();

    // The folder sub is writable, so "sub/New" fails because of the name rule and not because of
    // the file system. The backslash form is a legal file name on Linux and is refused all the
    // same.
    for (const QString& name :
         {QStringLiteral("sub/Mine"), QStringLiteral("sub\\Mine"), QStringLiteral("sub/New")}) {
        const BackupTarget target = BackupTargetOf(Location(), name);
        EXPECT_FALSE(TargetExists(target)) << name.toStdString();
        EXPECT_FALSE(PassesCreationTest(target, false)) << name.toStdString();
    }
    EXPECT_EQ(QDir(PathOf(QStringLiteral("sub"))).entryList(QDir::Files),
              QStringList{QStringLiteral("Mine.cvs")});
}

TEST_F(TargetOnDisk, AMissingFolderFails) {
    const BackupTarget target =
        BackupTargetOf(PathOf(QStringLiteral("missing/")), QStringLiteral("Mine"));
    EXPECT_FALSE(TargetExists(target));
    EXPECT_FALSE(PassesCreationTest(target, false));
    // The check must not create the missing folder on its way, so the parent stays empty.
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(TargetOnDisk, ANameTooLongForTheFileSystemFails) {
    // With the extension the name has 304 characters, above the 255 bytes that common Linux file
    // systems allow for one name.
    const BackupTarget target = BackupTargetOf(Location(), QString(300, u'n'));
    EXPECT_FALSE(TargetExists(target));
    EXPECT_FALSE(PassesCreationTest(target, false));
}

TEST_F(TargetOnDisk, AFolderWithoutWriteAccessFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const QString locked = PathOf(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute let the owner list and enter the folder, but without write permission no
    // entry can be created in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    const BackupTarget target = BackupTargetOf(locked + u'/', QStringLiteral("Mine"));
    EXPECT_FALSE(PassesCreationTest(target, false));
    // Write access is given back so the temporary folder's cleanup can delete whatever lies
    // inside. The check above is an EXPECT, so this line is reached even when it fails.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ChooserInitialName, AddsTheExtensionWhenMissing) {
    EXPECT_EQ(ChooserInitialName(QStringLiteral("Mine")), QStringLiteral("Mine.cvs"));
    EXPECT_EQ(ChooserInitialName(QStringLiteral("Mine.cvs")), QStringLiteral("Mine.cvs"));
    EXPECT_EQ(ChooserInitialName(QStringLiteral("Mine.Cvs")), QStringLiteral("Mine.Cvs"));
    // An empty name is not replaced by a default; it yields the bare extension.
    EXPECT_EQ(ChooserInitialName(QString()), QStringLiteral(".cvs"));
}

TEST(SplitChosenPath, GivesLocationWithSeparatorAndNameWithoutExtension) {
    struct Case {
        const char* chosen;
        const char* location;
        const char* name;
    };
    // Both kinds of separator split the path, and the location keeps its last one. The extension
    // is looked for only behind that separator, so "/home/u.cvs/Mine" keeps its folder name.
    // Another extension stays in the name: "Mine.txt" is not shortened.
    const Case cases[] = {
        {"C:\\Backups\\Mine.CVS", "C:\\Backups\\", "Mine"},
        {"/home/u/Backups/Mine.cvs", "/home/u/Backups/", "Mine"},
        {"/home/u/a.b.cvs", "/home/u/", "a.b"},
        {"/home/u/Mine.txt", "/home/u/", "Mine.txt"},
        {"/home/u.cvs/Mine", "/home/u.cvs/", "Mine"},
        {"Mine.cvs", "", "Mine"},
    };
    for (const Case& c : cases) {
        const ChosenBackupFile chosen = SplitChosenPath(QString::fromUtf8(c.chosen));
        EXPECT_EQ(chosen.location, QString::fromUtf8(c.location)) << c.chosen;
        EXPECT_EQ(chosen.name, QString::fromUtf8(c.name)) << c.chosen;
    }
}

TEST(DataFolder, LiesUnderTheApplicationDataFolder) {
    EXPECT_EQ(DataFolderUnder(QStringLiteral("/home/u/.local/share")),
              QStringLiteral("/home/u/.local/share/Kelvo Assistant/"));
    // A base that already ends in a slash must not lead to a doubled one.
    EXPECT_EQ(DataFolderUnder(QStringLiteral("/home/u/.local/share/")),
              QStringLiteral("/home/u/.local/share/Kelvo Assistant/"));
}

TEST(DataFolder, IsCreatedWhenPrepared) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The end of the test uses that difference to restore the exact state.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));

    // On Linux Qt takes the data location from XDG_DATA_HOME, so the folder is created under the
    // temporary home. Only EXPECT checks follow, so a failure cannot skip the restoring of the
    // variable.
    const QString folder = PrepareDataFolder();
    EXPECT_EQ(folder, home.path() + QStringLiteral("/Kelvo Assistant/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A second start finds it there.
    EXPECT_EQ(PrepareDataFolder(), folder);

    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace kelvo::app

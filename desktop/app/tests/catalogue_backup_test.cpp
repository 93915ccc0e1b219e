// The backup catalogue against real files and a real settings file: what is
// loaded, in which order, what is stored, and how adding a file moves it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BackupCatalogue.h"

namespace kelvo::app {
namespace {

// Files with last-write times a fixed number of seconds apart.
class BackupFolder {
public:
    // A constructor cannot use the ASSERT macros, because they return from the function on
    // failure. A failed folder is therefore reported as a non-fatal failure.
    BackupFolder() { EXPECT_TRUE(m_dir.isValid()); }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Creates the file, or overwrites one of that name, and gives it a fixed time. The name may
    // contain a subfolder, which is made first. Returns the full path in the form the catalogue
    // holds.
    QString Make(const QString& name, int second, const QByteArray& content = "x") {
        const QString path = PathOf(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // The time is set last, after closing, because writing the content would otherwise replace
        // it with the current time.
        Touch(path, second);
        return path;
    }

    // Second 0 is midnight UTC on 15 March 2006, converted to the clock the file system library
    // uses. Fixed whole seconds keep the order of the files independent of how fast the test runs
    // and of how finely the file system stores times.
    static void Touch(const QString& path, int second) {
        const auto base = std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2006} / 3 / 15}});
        std::filesystem::last_write_time(QFile::encodeName(path).toStdString(),
                                         base + std::chrono::seconds(second));
    }

    // The settings file lies in the same temporary folder as the backups, so it disappears with
    // them.
    QString SettingsPath() const { return m_dir.filePath(QStringLiteral("profile.ini")); }

private:
    QTemporaryDir m_dir;
};

// Reduces a catalogue to its paths in their order, so an expected order can be written down
// without knowing the stored times.
std::vector<QString> PathsOf(const Catalogue& catalogue) {
    std::vector<QString> paths;
    for (const CatalogueEntry& entry : catalogue) paths.push_back(entry.path);
    return paths;
}

// ---- loading ---------------------------------------------------------------

struct LoadCase {
    std::string name;
    std::map<std::string, int> files;           // file name -> second
    std::map<std::string, std::string> values;  // profile value -> text; "@x" is the path of file x
    std::vector<std::string> expected;          // file names, catalogue order
};

// Prints the case name in failure messages instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadCatalogueCase : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadCatalogueCase, LoadsExistingFilesNewestFirst) {
    const LoadCase& c = GetParam();
    BackupFolder folder;
    // The map hands out the files by name, not by time. Creation order therefore plays no part;
    // only the second given to each file decides.
    for (const auto& [file, second] : c.files) folder.Make(QString::fromStdString(file), second);
    {
        // The inner scope ends this object before the load. Its destructor writes pending values
        // to the file, so the load starts from a stored profile.
        QSettings profile(folder.SettingsPath(), QSettings::IniFormat);
        for (const auto& [value, text] : c.values) {
            // "@a.cvs" turns into the full path of a.cvs in the temporary folder, known only at
            // run time. Texts without the mark, such as "3" or "eNd", are stored as they are.
            // "@gone.cvs" gives a path where no file was made.
            const QString stored = text.starts_with('@')
                                       ? folder.PathOf(QString::fromStdString(text.substr(1)))
                                       : QString::fromStdString(text);
            // QSettings reads the slash as the border between group and key, so this writes File0
            // and the like into the group RestoreFiles.
            profile.setValue(QStringLiteral("RestoreFiles/") + QString::fromStdString(value),
                             stored);
        }
    }

    QSettings profile(folder.SettingsPath(), QSettings::IniFormat);
    const Catalogue catalogue = LoadCatalogue(profile);

    std::vector<QString> expected;
    for (const std::string& file : c.expected)
        expected.push_back(folder.PathOf(QString::fromStdString(file)));
    EXPECT_EQ(PathsOf(catalogue), expected);
    // The fallback of 0 keeps the comparison defined if a loaded path had no readable time; the
    // check would then compare with 0 instead of reading an empty optional.
    for (const CatalogueEntry& entry : catalogue)
        EXPECT_EQ(entry.lastWrite, LastWriteTime(entry.path).value_or(0))
            << entry.path.toStdString();

    // Loading leaves the profile as it was.
    for (const auto& [value, text] : c.values)
        EXPECT_TRUE(
            profile.contains(QStringLiteral("RestoreFiles/") + QString::fromStdString(value)));
}

// Two kinds of gap behave differently. An absent value or the end mark stops the load, so File2 is
// not reached even though its file exists. An empty path or a vanished file is merely skipped, and
// File2 still loads. Equal times keep the order of the profile: c, a, b. A Count that is zero,
// negative, not a number or absent loads nothing.
INSTANTIATE_TEST_SUITE_P(
    Profiles, LoadCatalogueCase,
    testing::Values(
        LoadCase{"NewestFirst",
                 {{"a.cvs", 1}, {"b.cvs", 3}, {"c.cvs", 2}},
                 {{"Count", "3"}, {"File0", "@a.cvs"}, {"File1", "@b.cvs"}, {"File2", "@c.cvs"}},
                 {"b.cvs", "c.cvs", "a.cvs"}},
        LoadCase{"EqualTimesKeepProfileOrder",
                 {{"c.cvs", 5}, {"a.cvs", 5}, {"b.cvs", 5}},
                 {{"Count", "3"}, {"File0", "@c.cvs"}, {"File1", "@a.cvs"}, {"File2", "@b.cvs"}},
                 {"c.cvs", "a.cvs", "b.cvs"}},
        LoadCase{"MissingValueEndsTheLoad",
                 {{"a.cvs", 1}, {"b.cvs", 2}, {"c.cvs", 3}},
                 {{"Count", "3"}, {"File0", "@a.cvs"}, {"File2", "@c.cvs"}},
                 {"a.cvs"}},
        LoadCase{"EndMarkInAnyCaseEndsTheLoad",
                 {{"a.cvs", 1}, {"c.cvs", 3}},
                 {{"Count", "3"}, {"File0", "@a.cvs"}, {"File1", "eNd"}, {"File2", "@c.cvs"}},
                 {"a.cvs"}},
        LoadCase{"VanishedFileIsLeftOut",
                 {{"a.cvs", 1}, {"c.cvs", 3}},
                 {{"Count", "3"}, {"File0", "@a.cvs"}, {"File1", "@gone.cvs"}, {"File2", "@c.cvs"}},
                 {"c.cvs", "a.cvs"}},
        LoadCase{"EmptyPathNamesNoFileAndIsLeftOut",
                 {{"a.cvs", 1}, {"c.cvs", 3}},
                 {{"Count", "3"}, {"File0", "@a.cvs"}, {"File1", ""}, {"File2", "@c.cvs"}},
                 {"c.cvs", "a.cvs"}},
        LoadCase{"ValuesBeyondCountAreNotRead",
                 {{"a.cvs", 1}, {"b.cvs", 2}},
                 {{"Count", "1"}, {"File0", "@a.cvs"}, {"File1", "@b.cvs"}},
                 {"a.cvs"}},
        LoadCase{"ZeroCount", {{"a.cvs", 1}}, {{"Count", "0"}, {"File0", "@a.cvs"}}, {}},
        LoadCase{"NegativeCount", {{"a.cvs", 1}}, {{"Count", "-2"}, {"File0", "@a.cvs"}}, {}},
        LoadCase{"UnreadableCount", {{"a.cvs", 1}}, {{"Count", "many"}, {"File0", "@a.cvs"}}, {}},
        LoadCase{"NoCount", {{"a.cvs", 1}}, {{"File0", "@a.cvs"}}, {}}),
    [](const auto& tested) { return tested.param.name; });

// ---- saving ----------------------------------------------------------------

TEST(SaveCatalogue, StoresCountAndOnePathPerIndexThatLoadReadsBack) {
    BackupFolder folder;
    const QString older = folder.Make(QStringLiteral("older.cvs"), 1);
    const QString newer = folder.Make(QStringLiteral("sub/newer.cvs"), 9);
    // The entries are listed newest first by hand. Loading sorts that way, so another order here
    // would make the round trip at the end fail.
    const Catalogue catalogue{{newer, *LastWriteTime(newer)}, {older, *LastWriteTime(older)}};
    {
        QSettings profile(folder.SettingsPath(), QSettings::IniFormat);
        // The result is asserted because the checks below would say little about a profile that
        // was not written.
        ASSERT_TRUE(SaveCatalogue(profile, catalogue));
    }

    QSettings raw(folder.SettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.childGroups(), QStringList{QStringLiteral("RestoreFiles")});
    raw.beginGroup(QStringLiteral("RestoreFiles"));
    // Three keys are Count and the two paths. Neither an end mark nor the write times are stored,
    // so loading has to take the times from the files.
    EXPECT_EQ(raw.childKeys().size(), 3);
    EXPECT_EQ(raw.value(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(raw.value(QStringLiteral("File0")).toString(), newer);
    EXPECT_EQ(raw.value(QStringLiteral("File1")).toString(), older);
    // The group must be closed before the load. LoadCatalogue addresses RestoreFiles from the top
    // of the profile, and with the group still open its keys would be looked up in a group nested
    // inside it.
    raw.endGroup();

    EXPECT_EQ(LoadCatalogue(raw), catalogue);
}

TEST(SaveCatalogue, AShorterCatalogueLeavesOldValuesThatAreNeverRead) {
    BackupFolder folder;
    const QString a = folder.Make(QStringLiteral("a.cvs"), 3);
    const QString b = folder.Make(QStringLiteral("b.cvs"), 2);
    const QString c = folder.Make(QStringLiteral("c.cvs"), 1);
    QSettings profile(folder.SettingsPath(), QSettings::IniFormat);
    // The times are plain small numbers, not those of the files. That is enough here, as the
    // checks look only at paths and Count.
    ASSERT_TRUE(SaveCatalogue(profile, {{a, 3}, {b, 2}, {c, 1}}));
    // The second save rewrites Count and File0 and leaves the rest. File1 still names b and File2
    // still names c, so a load that ignored Count would list b twice and c as well.
    ASSERT_TRUE(SaveCatalogue(profile, {{b, 2}}));

    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 1);
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/File0")).toString(), b);
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/File2")).toString(), c);
    EXPECT_EQ(PathsOf(LoadCatalogue(profile)), std::vector<QString>{b});
}

TEST(SaveCatalogue, ReportsAProfileThatCannotBeWritten) {
    BackupFolder folder;
    // A folder where the settings file should be: the file cannot be written.
    QDir().mkpath(folder.SettingsPath());
    QSettings profile(folder.SettingsPath(), QSettings::IniFormat);
    // The failure has to be known before SaveCatalogue returns. If it were left to the QSettings
    // destructor, no caller would learn of it.
    EXPECT_FALSE(SaveCatalogue(profile, {{folder.PathOf(QStringLiteral("a.cvs")), 1}}));
}

// ---- adding ----------------------------------------------------------------

TEST(AddToCatalogue, AMissingFileChangesNothing) {
    BackupFolder folder;
    const QString a = folder.Make(QStringLiteral("a.cvs"), 1);
    Catalogue catalogue{{a, *LastWriteTime(a)}};
    const Catalogue before = catalogue;

    // A path without a file gives index -1 and no refill, which tells the caller that there is
    // nothing to select and no list to rebuild.
    const CatalogueAddResult result =
        AddToCatalogue(catalogue, folder.PathOf(QStringLiteral("none.cvs")));
    EXPECT_EQ(result.index, -1);
    EXPECT_FALSE(result.refilled);
    EXPECT_EQ(catalogue, before);
}

struct AddCase {
    std::string name;
    std::vector<std::pair<std::string, int>> catalogued;  // catalogue order, file and second
    std::string added;
    // If the added file is already catalogued, this becomes its new time on disk, while its entry
    // keeps the old one.
    int addedSecond;
    // The position in the catalogue after the refill, which the caller can use to select the added
    // file.
    int expectedIndex;
    std::vector<std::string> expected;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddToCatalogueCase : public testing::TestWithParam<AddCase> {};

TEST_P(AddToCatalogueCase, PutsTheFileAtItsPlaceByTime) {
    const AddCase& c = GetParam();
    BackupFolder folder;
    Catalogue catalogue;
    for (const auto& [file, second] : c.catalogued) {
        const QString path = folder.Make(QString::fromStdString(file), second);
        // The entry takes the time the file has now. The added file is made only afterwards, so a
        // rewritten file ends up with a stale entry, as after a backup over an old one.
        catalogue.push_back({path, *LastWriteTime(path)});
    }
    const QString added = folder.Make(QString::fromStdString(c.added), c.addedSecond);

    const CatalogueAddResult result = AddToCatalogue(catalogue, added);
    EXPECT_TRUE(result.refilled);
    EXPECT_EQ(result.index, c.expectedIndex);
    std::vector<QString> expected;
    for (const std::string& file : c.expected)
        expected.push_back(folder.PathOf(QString::fromStdString(file)));
    EXPECT_EQ(PathsOf(catalogue), expected);
    // This must stop the test on a negative index: -1 converted to size_t would become a huge
    // number and the access below would run past the end.
    ASSERT_GE(result.index, 0);
    EXPECT_EQ(catalogue[static_cast<std::size_t>(result.index)].lastWrite, *LastWriteTime(added));
}

// Order is newest first: second 3 between 5 and 1 gives index 1. On equal times the greater path
// comes first, ignoring case, so "C.cvs" goes before "b.cvs" although a capital C has the smaller
// character code. For the rewritten file, the old entry at second 1 goes and the one at second 9
// takes index 0, so two entries remain.
INSTANTIATE_TEST_SUITE_P(
    Adds, AddToCatalogueCase,
    testing::Values(
        AddCase{"IntoEmpty", {}, "a.cvs", 1, 0, {"a.cvs"}},
        AddCase{"NewestGoesFirst",
                {{"b.cvs", 5}, {"a.cvs", 1}},
                "c.cvs",
                9,
                0,
                {"c.cvs", "b.cvs", "a.cvs"}},
        AddCase{"BetweenByTime",
                {{"b.cvs", 5}, {"a.cvs", 1}},
                "c.cvs",
                3,
                1,
                {"b.cvs", "c.cvs", "a.cvs"}},
        AddCase{"OldestGoesLast",
                {{"b.cvs", 5}, {"a.cvs", 1}},
                "c.cvs",
                0,
                2,
                {"b.cvs", "a.cvs", "c.cvs"}},
        AddCase{"EqualTimeGreaterPathFirst", {{"b.cvs", 5}}, "C.cvs", 5, 0, {"C.cvs", "b.cvs"}},
        AddCase{"EqualTimeSmallerPathAfter", {{"b.cvs", 5}}, "A.cvs", 5, 1, {"b.cvs", "A.cvs"}},
        // Rewritten since it was catalogued (a backup overwrote it): moved, held once.
        AddCase{
            "RewrittenFileMoves", {{"b.cvs", 5}, {"a.cvs", 1}}, "a.cvs", 9, 0, {"a.cvs", "b.cvs"}}),
    [](const auto& tested) { return tested.param.name; });

TEST(AddToCatalogue, SameFileSameTimeInAnotherCaseChangesNothing) {
    BackupFolder folder;
    const QString a = folder.Make(QStringLiteral("Mine.cvs"), 5);
    const QString b = folder.Make(QStringLiteral("b.cvs"), 9);
    // The whole path is put in capitals, which on a case-sensitive file system names no file. The
    // entry survives because path and time match the added file and no refill takes place; the
    // result is its present index, 1.
    Catalogue catalogue{{b, *LastWriteTime(b)}, {a.toUpper(), *LastWriteTime(a)}};
    const Catalogue before = catalogue;

    const CatalogueAddResult result = AddToCatalogue(catalogue, a);
    EXPECT_EQ(result.index, 1);
    EXPECT_FALSE(result.refilled);
    EXPECT_EQ(catalogue, before);
}

TEST(AddToCatalogue, ACataloguedSpellingInAnotherCaseIsReplacedNotRepeated) {
    BackupFolder folder;
    const QString a = folder.Make(QStringLiteral("Mine.cvs"), 5);
    // The stored time is made smaller than that of the file, so the entry counts as outdated. The
    // refill must then replace the capital spelling with the one passed in, not keep both.
    Catalogue catalogue{{a.toUpper(), *LastWriteTime(a) - 1}};

    const CatalogueAddResult result = AddToCatalogue(catalogue, a);
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(PathsOf(catalogue), std::vector<QString>{a});
}

TEST(AddToCatalogue, RefillDropsFilesThatVanished) {
    BackupFolder folder;
    const QString kept = folder.Make(QStringLiteral("kept.cvs"), 1);
    const QString gone = folder.Make(QStringLiteral("gone.cvs"), 7);
    Catalogue catalogue{{gone, *LastWriteTime(gone)}, {kept, *LastWriteTime(kept)}};
    // The file is removed only after its entry was built, because its write time could not be read
    // any more. By time the order would be gone at 7, new at 3, kept at 1, which puts the new file
    // at index 1 until the vanished one is dropped.
    ASSERT_TRUE(QFile::remove(gone));
    const QString added = folder.Make(QStringLiteral("new.cvs"), 3);

    const CatalogueAddResult result = AddToCatalogue(catalogue, added);
    // Its place by time was behind the vanished file; the index is the refilled one.
    EXPECT_EQ(result.index, 0);
    EXPECT_EQ(PathsOf(catalogue), (std::vector<QString>{added, kept}));
}

// ---- what the restore list shows -------------------------------------------

struct DisplayNameCase {
    const char* path;
    const char* expected;
};

TEST(DisplayName, IsTheFileNameWithoutItsLastExtension) {
    // Only a dot in the last path part counts, so the folder "a.b" does not shorten "NoDot", and
    // "x.tar.cvs" loses just its last part. The backslash has to split as well, which Qt's own
    // file functions do not do on Linux.
    const DisplayNameCase cases[] = {
        {"/home/u/Kelvo Assistant/Contacts_20060315.cvs", "Contacts_20060315"},
        {"/home/u/a.b/NoDot", "NoDot"},
        {"/home/u/x.tar.cvs", "x.tar"},
        {"C:\\Backups\\Mine.CVS", "Mine"},
        {"Bare.cvs", "Bare"},
        {"Bare", "Bare"},
    };
    for (const DisplayNameCase& c : cases)
        EXPECT_EQ(DisplayName(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

TEST(RestoreListOf, NumbersRepeatedNamesWithTheFirstSpelling) {
    // Repeats are counted per name without regard to case, even when other names lie between them:
    // "MINE" is the third of its kind and becomes "Mine(2)". The names with %2 guard against
    // chained QString::arg calls, where the name's own %2 would be taken for a placeholder and
    // "50%2" with number 1 would come out as "501(1)".
    const Catalogue catalogue{
        {QStringLiteral("/one/Mine.cvs"), 9}, {QStringLiteral("/two/mine.cvs"), 8},
        {QStringLiteral("/x/Other.cvs"), 7},  {QStringLiteral("/three/MINE.cvs"), 6},
        {QStringLiteral("/y/other"), 5},      {QStringLiteral("/p/50%2.cvs"), 4},
        {QStringLiteral("/q/50%2.cvs"), 3},
    };
    const RestoreList list = RestoreListOf(catalogue);
    EXPECT_EQ(list.lines, (QStringList{QStringLiteral("Mine"), QStringLiteral("Mine(1)"),
                                       QStringLiteral("Other"), QStringLiteral("Mine(2)"),
                                       QStringLiteral("Other(1)"), QStringLiteral("50%2"),
                                       QStringLiteral("50%2(1)")}));
    QStringList paths;
    for (const CatalogueEntry& entry : catalogue) paths.append(entry.path);
    // Lines and paths run in parallel, so a chosen line leads to its file by position. The text
    // cannot serve for that, since numbering and the first spelling change it.
    EXPECT_EQ(list.paths, paths);
    EXPECT_EQ(list.selected, 0);
}

TEST(RestoreListOf, AnEmptyCatalogueSelectsNothing) {
    const RestoreList list = RestoreListOf({});
    EXPECT_TRUE(list.lines.isEmpty());
    EXPECT_TRUE(list.paths.isEmpty());
    // With no lines, 0 would point at a line that is not there, so -1 stands for no selection.
    EXPECT_EQ(list.selected, -1);
}

TEST(SamePcPath, IgnoresCaseOnly) {
    EXPECT_TRUE(SamePcPath(QStringLiteral("/Home/A.CVS"), QStringLiteral("/home/a.cvs")));
    // The trailing blank makes this a different path: the comparison folds case but does not trim.
    EXPECT_FALSE(SamePcPath(QStringLiteral("/home/a.cvs"), QStringLiteral("/home/a.cvs ")));
    EXPECT_FALSE(SamePcPath(QStringLiteral("/home/a.cvs"), QStringLiteral("/home/b.cvs")));
}

}  // namespace
}  // namespace kelvo::app

// The restore page's contacts file rules: the format an export writes for
// the name and type chosen, and the name an imported backup file gets.

#include <gtest/gtest.h>

#include <QSet>

#include "ContactsFileRules.h"

namespace kelvo::app {
namespace {

using kelvo::files::ContactsFormat;

// Checks the rules that turn a chosen name into a file path and format, with no file read or
// written. Export cases run as a table: path and filter index go in; path, format and whether a
// suffix was added come out. Import and pull cases pass in a predicate over a fixed set of names
// in place of the disk, so clashes between names can be set up exactly.
struct TargetCase {
    const char* name;
    const char* path;
    int filter;  // index into ExportFilters()
    const char* expectedPath;
    ContactsFormat format;
    bool suffixAdded;
};

class ExportTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ExportTarget, FollowsTheNameThenTheChosenType) {
    const TargetCase& c = GetParam();
    const QStringList filters = ExportFilters();
    // Guards the indexing below, as the rows use filters 0 to 2.
    ASSERT_EQ(filters.size(), 3);
    const auto target = ExportTargetOf(QString::fromUtf8(c.path), filters[c.filter]);
    EXPECT_EQ(target.path, QString::fromUtf8(c.expectedPath));
    EXPECT_EQ(target.format, c.format);
    EXPECT_EQ(target.suffixAdded, c.suffixAdded);
}

// A known suffix outranks the filter: "/h/a.CSV" with filter 0 is still Csv. The filter decides
// between the two vCard versions and for names without a known suffix. The lambda names each test
// after its row, so row names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportTarget,
    ::testing::Values(
        TargetCase{"VCard4", "/h/a.vcf", 0, "/h/a.vcf", ContactsFormat::VCard4, false},
        TargetCase{"VCard3", "/h/a.vcf", 1, "/h/a.vcf", ContactsFormat::VCard3, false},
        TargetCase{"CsvByType", "/h/a", 2, "/h/a.csv", ContactsFormat::Csv, true},
        TargetCase{"CsvByNameWhateverTheType", "/h/a.CSV", 0, "/h/a.CSV", ContactsFormat::Csv,
                   false},
        TargetCase{"VcfNameWithCsvTypeIsAVCard", "/h/a.VCF", 2, "/h/a.VCF", ContactsFormat::VCard4,
                   false},
        TargetCase{"NoSuffixVCard3", "/h/Mine 2", 1, "/h/Mine 2.vcf", ContactsFormat::VCard3, true},
        TargetCase{"OtherSuffixKeptAndOursAdded", "/h/a.txt", 0, "/h/a.txt.vcf",
                   ContactsFormat::VCard4, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ImportedBackupPath, TakesTheDisplayNameAndNeverAFileThatIsThere) {
    const QSet<QString> there{QStringLiteral("/data/Friends.cvs"),
                              QStringLiteral("/data/Friends (2).cvs")};
    const auto taken = [&](const QString& path) { return there.contains(path); };
    EXPECT_EQ(ImportedBackupPath(QStringLiteral("/data/"), QStringLiteral("/x/Work.vcf"), taken),
              QStringLiteral("/data/Work.cvs"));
    // Both "Friends" and "Friends (2)" are taken, so the count moves on to 3. The folder is given
    // here without its closing slash, which must make no difference.
    EXPECT_EQ(ImportedBackupPath(QStringLiteral("/data"), QStringLiteral("/x/Friends.vcf"), taken),
              QStringLiteral("/data/Friends (3).cvs"));
    // A name of a dot alone still makes a file name.
    EXPECT_EQ(ImportedBackupPath(QStringLiteral("/data/"), QStringLiteral("/x/.vcf"), taken),
              QStringLiteral("/data/Contacts.cvs"));
}

TEST(PulledBackupPath, TheServersBookNameStaysOneFileInTheFolder) {
    const QSet<QString> there{QStringLiteral("/data/Friends.cvs")};
    const auto taken = [&](const QString& path) { return there.contains(path); };
    // Separators and control characters become underscores and leading dots go: "../../etc/passwd"
    // turns into ".._.._etc_passwd" and then "_.._etc_passwd". A name with nothing left after
    // trimming falls back to "Contacts".
    const struct {
        const char* book;
        const char* path;
    } cases[] = {
        {"Work", "/data/Work.cvs"},
        {"Friends", "/data/Friends (2).cvs"},
        {"../../etc/passwd", "/data/_.._etc_passwd.cvs"},
        {"a\\b\tc", "/data/a_b_c.cvs"},
        {"  ..  ", "/data/Contacts.cvs"},
        {"", "/data/Contacts.cvs"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(PulledBackupPath(QStringLiteral("/data"), QString::fromUtf8(row.book), taken),
                  QString::fromUtf8(row.path))
            << row.book;
    // A name of 300 characters is cut to 80 before the suffix is added, so the suffix survives.
    const QString path =
        PulledBackupPath(QStringLiteral("/data/"), QString(300, QLatin1Char('x')), taken);
    EXPECT_EQ(path,
              QStringLiteral("/data/") + QString(80, QLatin1Char('x')) + QStringLiteral(".cvs"));
}

TEST(IsVCardPath, ByTheNamesEndInAnyCase) {
    EXPECT_TRUE(IsVCardPath(QStringLiteral("/a/b.vcf")));
    EXPECT_TRUE(IsVCardPath(QStringLiteral("/a/b.VCard")));
    EXPECT_FALSE(IsVCardPath(QStringLiteral("/a/b.cvs")));
    // The dot is required: a file called just "vcf" has no suffix.
    EXPECT_FALSE(IsVCardPath(QStringLiteral("/a/vcf")));
}

}  // namespace
}  // namespace kelvo::app

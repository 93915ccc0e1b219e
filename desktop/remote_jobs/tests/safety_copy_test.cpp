// The safety copy's name and the rotation of the copies the program made:
// names that sort by time and never take one in use, the newest ten kept,
// and no file removed that the program did not make or that changed since.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/jobs/pending_safety_copy.h>
#include <kelvo/jobs/safety_copy.h>
#include <kelvo/testing/scoped_variable.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Answers for the file system that no name is in use, so the naming can be tested with folders
// that need not exist.
bool NeverTaken(const std::filesystem::path&) { return false; }

// Covers the padding, where 7 becomes "07", a prefix outside ASCII, and a prefix with a slash,
// which must become a hyphen.
TEST(SafetyCopyPath, NamesTheCopyByItsTimeInTheFolder) {
    struct Case {
        const char* name;
        std::u16string prefix;
        LocalDateTime when;
        std::string expected;
    };
    const Case cases[] = {
        {"english",
         u"Before restore",
         {2026, 12, 25, 7, 5, 9},
         "Before restore 2026-12-25 07-05-09.cvs"},
        {"padded",
         u"Before restore",
         {2027, 1, 2, 0, 0, 0},
         "Before restore 2027-01-02 00-00-00.cvs"},
        {"translated",
         u"Före återställning",
         {2026, 3, 4, 23, 59, 58},
         "Före återställning 2026-03-04 23-59-58.cvs"},
        {"separator_in_prefix",
         u"Copy/before",
         {2026, 3, 4, 5, 6, 7},
         "Copy-before 2026-03-04 05-06-07.cvs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = SafetyCopyPath("/data", c.prefix, c.when, NeverTaken);
        // A slash left in the prefix would create a subfolder, and the parent would then no longer
        // be /data.
        EXPECT_EQ(path.parent_path(), "/data");
        EXPECT_EQ(path.filename().string(), c.expected);
    }
}

// The times are listed in ascending order, and sorting as text works because each field has a
// fixed width. Without the padding, 9 o'clock would come after 10.
TEST(SafetyCopyPath, NamesSortAsTheirTimes) {
    const std::vector<LocalDateTime> times = {{2026, 9, 30, 23, 59, 59}, {2026, 10, 1, 0, 0, 0},
                                              {2026, 10, 1, 9, 0, 0},    {2026, 10, 1, 10, 0, 0},
                                              {2026, 10, 1, 10, 0, 1},   {2027, 1, 1, 0, 0, 0}};
    std::vector<std::string> names;
    for (const LocalDateTime& when : times)
        names.push_back(SafetyCopyPath("/d", u"Before restore", when, NeverTaken).string());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(SafetyCopyPath, ANameInUseIsNeverTaken) {
    // The plain name and the first numbered one are both in use. Numbering starts at (2), so the
    // next free name is the one with (3).
    std::set<std::string> taken = {"/d/Before restore 2026-12-25 07-05-09.cvs",
                                   "/d/Before restore 2026-12-25 07-05-09 (2).cvs"};
    const std::filesystem::path path =
        SafetyCopyPath("/d", u"Before restore", {2026, 12, 25, 7, 5, 9},
                       [&taken](const std::filesystem::path& p) { return taken.contains(p); });
    EXPECT_EQ(path, "/d/Before restore 2026-12-25 07-05-09 (3).cvs");
}

TEST(IsSafetyCopyName, TakesTheNamesSafetyCopyPathMakesOnly) {
    struct Case {
        const char* name;
        bool copy;
    };
    // The refused names are each close to a real one. A number with a leading zero, such as (02),
    // is not one the naming produces, and a path with a folder in front is not a bare name.
    const Case cases[] = {
        {"Before restore 2026-12-25 07-05-09.cvs", true},
        {"Före återställning 2026-03-04 23-59-58.cvs", true},
        {"Before restore 2026-12-25 07-05-09 (2).cvs", true},
        {"Before restore 2026-12-25 07-05-09 (12).cvs", true},
        {" 2026-12-25 07-05-09.cvs", false},  // no prefix
        {"Before restore 2026-12-25 07-05-09.vcf", false},
        {"Before restore 2026-12-25 07-05.cvs", false},
        {"Before restore 2026-12-25_07-05-09.cvs", false},
        {"Before restore 2026-12-25 07-05-09 (02).cvs", false},
        {"Before restore 2026-12-25 07-05-09 ().cvs", false},
        {"Before restore 2026-12-25 07-05-09 (x).cvs", false},
        {"contacts.cvs", false},
        {"sub/Before restore 2026-12-25 07-05-09.cvs", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafetyCopyName(c.name), c.copy) << c.name;
    // Every name the program makes is one.
    EXPECT_TRUE(IsSafetyCopyName(
        SafetyCopyPath("/d", u"Copy/before", {2026, 3, 4, 5, 6, 7}, NeverTaken).filename()));
}

// Records without files behind them, which is enough because the rotation works on the list alone.
// The second field rises with n, so higher numbers are newer.
SafetyCopyRecord Made(int n) { return {"/d/copy" + std::to_string(n) + ".cvs", n, 10}; }

// Both ends are included, and the result is empty when from is above to: MadeRange(1, 0) stands
// for nothing made or nothing removed.
std::vector<SafetyCopyRecord> MadeRange(int from, int to) {
    std::vector<SafetyCopyRecord> records;
    for (int n = from; n <= to; ++n) records.push_back(Made(n));
    return records;
}

TEST(RotateSafetyCopies, KeepsTheNewestTen) {
    struct Case {
        int made;
        int removed;
    };
    // With 14 records the first four go and 5 to 14 stay, in their order. Ten is still within the
    // limit, and eleven is the first number that removes one.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{14, 4}}) {
        SCOPED_TRACE(c.made);
        const SafetyCopyRotation rotation = RotateSafetyCopies(MadeRange(1, c.made));
        EXPECT_EQ(rotation.removed, MadeRange(1, c.removed));
        EXPECT_EQ(rotation.kept, MadeRange(c.removed + 1, c.made));
    }
}

// Uses real files, because whether a copy may be removed depends on what is on disk as well as on
// its record.
class SafetyCopyFiles : public ::testing::Test {
protected:
    // A copy the program made: the file and its record.
    SafetyCopyRecord MakeCopy(const std::string& name) {
        const std::filesystem::path path = folder_.path() / name;
        WriteBytes(path, Pattern(64, 1));
        // Taken right after the write, so the record holds the state in which the program left the
        // file.
        const std::optional<SafetyCopyRecord> record = RecordSafetyCopy(path);
        EXPECT_TRUE(record);
        // A missing record gives an empty one, so the test reports the failure above instead of
        // reading an empty optional.
        return record.value_or(SafetyCopyRecord{});
    }
    // Puts n in the seconds with two digits, so the names sort in the order of n.
    std::string Name(int n) {
        return "Before restore 2026-12-25 07-00-" + std::string(n < 10 ? "0" : "") +
               std::to_string(n) + ".cvs";
    }

    TempFolder folder_;
};

TEST_F(SafetyCopyFiles, TheEleventhCopyRemovesTheOldestOnly) {
    std::vector<SafetyCopyRecord> records;
    // Each call returns the new list, which has to be fed into the next one; the file must exist
    // before its record is added.
    for (int n = 1; n <= 10; ++n) records = AddSafetyCopy(records, MakeCopy(Name(n))).records;
    EXPECT_EQ(folder_.Names().size(), 10u);

    // The eleventh record exceeds the limit of ten by one, so the front of the list, the oldest,
    // loses its file.
    const SafetyCopyUpdate update = AddSafetyCopy(records, MakeCopy(Name(11)));
    EXPECT_THAT(update.removed, ElementsAre(folder_.path() / Name(1)));
    ASSERT_EQ(update.records.size(), 10u);
    EXPECT_EQ(update.records.front().path, folder_.path() / Name(2));
    EXPECT_EQ(update.records.back().path, folder_.path() / Name(11));
    std::vector<std::string> left;
    for (int n = 2; n <= 11; ++n) left.push_back(Name(n));
    EXPECT_THAT(folder_.Names(), UnorderedElementsAreArray(left));
}

TEST_F(SafetyCopyFiles, FilesItDidNotMakeAreNeverRemoved) {
    // A look-alike the user put in the folder, one elsewhere, and one of
    // the program's copies that the user wrote over since.
    WriteBytes(folder_.path() / Name(0), Pattern(64, 2));
    // Holds a file with the same name as a recorded copy, so matching by name alone would be
    // caught.
    TempFolder elsewhere;
    WriteBytes(elsewhere.path() / Name(1), Pattern(64, 3));

    std::vector<SafetyCopyRecord> records;
    for (int n = 1; n <= 10; ++n) records = AddSafetyCopy(records, MakeCopy(Name(n))).records;
    // The size goes from 64 to 200 bytes, so the file no longer matches its record.
    WriteBytes(folder_.path() / Name(1), Pattern(200, 4));  // rewritten by the user

    SafetyCopyUpdate update = AddSafetyCopy(records, MakeCopy(Name(11)));
    EXPECT_THAT(update.removed, IsEmpty());  // the oldest is no longer the program's
    // Eleven records less the one that no longer matches are ten, which is within the limit, so no
    // file has to go.
    EXPECT_EQ(update.records.size(), 10u);
    EXPECT_EQ(ReadBytes(folder_.path() / Name(1)), Pattern(200, 4));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / Name(0)));
    EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / Name(1)));

    // The next copy removes the oldest that is still as the program left it.
    update = AddSafetyCopy(update.records, MakeCopy(Name(12)));
    // The twelfth copy makes eleven valid records again, and Name(2) is now the oldest of them.
    EXPECT_THAT(update.removed, ElementsAre(folder_.path() / Name(2)));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / Name(0)));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / Name(1)));
}

// A record of the profile naming a file elsewhere (a hand-edited or synced
// profile), or one in the folder that is not named as a copy, is dropped
// and its file left, even when its size and time are as recorded.
TEST_F(SafetyCopyFiles, RecordsOfOtherFilesAreDroppedAndTheirFilesLeft) {
    TempFolder elsewhere;
    const std::filesystem::path outside = elsewhere.path() / Name(0);
    WriteBytes(outside, Pattern(64, 2));
    const std::filesystem::path plain = folder_.path() / "contacts.cvs";
    WriteBytes(plain, Pattern(64, 3));
    // Both records are taken from the files as they are, so size and time match. What rules them
    // out is the folder of the first and the name of the second.
    std::vector<SafetyCopyRecord> records = {*RecordSafetyCopy(outside), *RecordSafetyCopy(plain)};
    EXPECT_FALSE(IsOwnSafetyCopy(records[0], folder_.path()));
    EXPECT_FALSE(IsOwnSafetyCopy(records[1], folder_.path()));
    // Had the two foreign records been kept, they would take places among the ten. The list ends
    // with copies 2 to 11 instead.
    for (int n = 1; n <= 11; ++n) records = AddSafetyCopy(records, MakeCopy(Name(n))).records;
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(plain));
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records.front().path, folder_.path() / Name(2));
    // The folder spelled otherwise is the same folder.
    EXPECT_TRUE(IsOwnSafetyCopy(records.front(), folder_.path() / "." / ""));
}

// A record whose file is gone is dropped without being listed as removed, since the program
// deleted nothing. The others move up, so index 1 now holds the third copy.
TEST_F(SafetyCopyFiles, ACopyTheUserDeletedLeavesTheRecords) {
    std::vector<SafetyCopyRecord> records;
    for (int n = 1; n <= 3; ++n) records = AddSafetyCopy(records, MakeCopy(Name(n))).records;
    std::filesystem::remove(folder_.path() / Name(2));
    const SafetyCopyUpdate update = AddSafetyCopy(records, MakeCopy(Name(4)));
    EXPECT_THAT(update.removed, IsEmpty());
    ASSERT_EQ(update.records.size(), 3u);
    EXPECT_EQ(update.records[1].path, folder_.path() / Name(3));
}

TEST_F(SafetyCopyFiles, ALinkIsNotACopy) {
    const SafetyCopyRecord copy = MakeCopy(Name(1));
    std::filesystem::create_symlink(copy.path, folder_.path() / "link.cvs");
    // Refused although the link leads to a good copy, because removing by such a record would
    // concern the link and not the copy.
    EXPECT_FALSE(RecordSafetyCopy(folder_.path() / "link.cvs"));
    EXPECT_FALSE(RecordSafetyCopy(folder_.path() / "missing.cvs"));
    EXPECT_TRUE(IsUnchangedSafetyCopy(copy));
}

// The copy a question is asked with: made in a folder of its own that only
// this user can enter, moved whole to where it is kept after a yes, and
// gone with its folder otherwise.
class PendingSafetyCopyTest : public ::testing::Test {
protected:
    // Declared before tmpdir_, which reads its path on construction. Members are destroyed in
    // reverse, so the variable goes before the folder it names.
    TempFolder temp_;
    TempFolder data_;
    kelvo::testing::ScopedVariable tmpdir_{"TMPDIR", temp_.path().c_str()};
};

TEST_F(PendingSafetyCopyTest, ACopyNotKeptGoesWithItsFolder) {
    {
        std::optional<PendingSafetyCopy> pending = PendingSafetyCopy::Create();
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->folder().parent_path(), temp_.path());
        EXPECT_EQ(pending->path().parent_path(), pending->folder());
        struct stat info {};
        ASSERT_EQ(stat(pending->folder().c_str(), &info), 0);
        // The mask leaves the permission bits: 0700 gives the owner full access and everybody else
        // none.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // Puts a file in the folder, so the cleanup at the end of the block must cope with a
        // folder that is not empty.
        WriteBytes(pending->path(), Pattern(100, 7));
    }
    // Checked after the block, as it is the end of the pending object that removes the folder.
    EXPECT_THAT(temp_.Names(), IsEmpty());
    EXPECT_THAT(data_.Names(), IsEmpty());
}

TEST_F(PendingSafetyCopyTest, KeptItMovesWholeToItsNameAndLeavesNothingBehind) {
    const auto target = data_.path() / "Before restore 2027-01-04 11-30-00.cvs";
    {
        std::optional<PendingSafetyCopy> pending = PendingSafetyCopy::Create();
        ASSERT_TRUE(pending);
        WriteBytes(pending->path(), Pattern(2'000, 3));
        EXPECT_EQ(pending->Keep(target), link::SafetyCopyOutcome::Made);
        // The file was moved and not duplicated; its folder still goes when the pending object
        // ends.
        EXPECT_FALSE(std::filesystem::exists(pending->path()));
    }
    EXPECT_EQ(ReadBytes(target), Pattern(2'000, 3));
    EXPECT_THAT(temp_.Names(), IsEmpty());
}

TEST_F(PendingSafetyCopyTest, AFolderItCannotGoToIsSaidAndGetsNothing) {
    WriteBytes(data_.path() / "file", Pattern(1, 1));
    // One target lies in a folder that does not exist, the other below a regular file. Both must
    // give the same outcome, and the pending copy is still cleaned up.
    for (const auto& target :
         {data_.path() / "gone" / "copy.cvs", data_.path() / "file" / "copy.cvs"}) {
        std::optional<PendingSafetyCopy> pending = PendingSafetyCopy::Create();
        ASSERT_TRUE(pending);
        WriteBytes(pending->path(), Pattern(10, 1));
        EXPECT_EQ(pending->Keep(target), link::SafetyCopyOutcome::FolderNotWritable) << target;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_THAT(data_.Names(), ElementsAre("file"));
    EXPECT_THAT(temp_.Names(), IsEmpty());
}

TEST_F(PendingSafetyCopyTest, NoPrivateFolderNoCopy) {
    // Overrides the fixture's TMPDIR with a folder that does not exist. Create must then return
    // nothing and not fall back to another place.
    const kelvo::testing::ScopedVariable nowhere("TMPDIR", (temp_.path() / "gone").c_str());
    EXPECT_FALSE(PendingSafetyCopy::Create());
}

}  // namespace
}  // namespace kelvo::jobs::testing

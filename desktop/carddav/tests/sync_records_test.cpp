/*
 * Keeps cards, listing and sync token in a database file and reads them back through a new object,
 * as a later run would. A book is the pair of URL and user, so several can share one file. The
 * other tests cover a folder that cannot be made and the choice of the default path.
 */
#include <gtest/gtest.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/testing/scoped_variable.h>
#include <kelvo/testing/temp_folder.h>
#include <sys/stat.h>

#include <stdexcept>

namespace kelvo::carddav {
namespace {

using kelvo::testing::ScopedVariable;
using kelvo::testing::TempFolder;

TEST(SyncRecords, KeepEachBooksCardsListingAndTokenAcrossOpenings) {
    TempFolder folder("carddav-records");
    // The two folders above the file do not exist yet; opening the records has to create them.
    const auto file = folder / "state" / "kelvo" / "carddav.db";
    {
        // The block destroys both objects before the file is opened again, so what is read below
        // must come from the file.
        SyncRecords records(file, "https://h/u/book/", "ada");
        records.Begin();
        records.Put({"/u/book/a%40.vcf", "uid-a", "local-a", "\"1\"", "fa", CardOrigin::Pushed});
        records.Put({"/u/book/b.vcf", "uid-b", "local-b", "\"2\"", "fb", CardOrigin::Pulled});
        records.SetListed("/u/book/a%40.vcf", "\"1\"");
        records.SetListed("/u/book/x.vcf", "\"9\"");
        records.SetSyncToken("token-1");
        records.Commit();
        // The same URL for another user is another book.
        SyncRecords other(file, "https://h/u/book/", "grace");
        EXPECT_TRUE(other.Cards().empty());
        EXPECT_TRUE(other.StoredListing().empty());
        EXPECT_EQ(other.SyncToken(), "");
    }
    SyncRecords again(file, "https://h/u/book/", "ada");
    const auto cards = again.Cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].href, "/u/book/a%40.vcf");
    EXPECT_EQ(cards[0].localUid, "local-a");
    EXPECT_EQ(cards[0].origin, CardOrigin::Pushed);
    EXPECT_EQ(cards[1].origin, CardOrigin::Pulled);
    EXPECT_EQ(cards[1].fingerprint, "fb");
    EXPECT_EQ(again.SyncToken(), "token-1");

    // The listing is keyed by the unescaped path and keeps the server's href.
    auto listing = again.StoredListing();
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing.at("/u/book/a@.vcf").href, "/u/book/a%40.vcf");
    // Written with @ where the first entry had %40. Both give the same key, so the ETag is
    // replaced and no second entry appears; after x.vcf is unlisted just one is left.
    again.SetListed("/u/book/a@.vcf", "\"3\"");
    again.Unlist("/u/book/x.vcf");
    listing = again.StoredListing();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing.at("/u/book/a@.vcf").etag, "\"3\"");
    again.ReplaceListing({});
    EXPECT_TRUE(again.StoredListing().empty());

    // Put replaces the record of its href; Forget removes it.
    again.Put({"/u/book/b.vcf", "uid-b", "local-b2", "\"5\"", "fb2", CardOrigin::Pulled});
    again.Forget("/u/book/a%40.vcf");
    // Of the two records a is forgotten and b replaced, so one remains. A Put that only added
    // would leave two.
    ASSERT_EQ(again.Cards().size(), 1u);
    EXPECT_EQ(again.Cards()[0].etag, "\"5\"");
}

TEST(SyncRecords, AFileThatCannotBeMadeIsNamedWithTheReason) {
    TempFolder folder("carddav-records");
    // Mode 0500 lets the owner read and enter the folder but create nothing in it, so making "sub"
    // must fail.
    ASSERT_EQ(mkdir((folder / "ro").c_str(), 0500), 0);
    try {
        SyncRecords records(folder / "ro" / "sub" / "carddav.db", "https://h/b/", "");
        // Root is not held back by the mode, so under root the missing exception is no failure.
        if (geteuid() != 0) ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The message has to name the folder that could not be made, not just the database file's
        // name.
        EXPECT_NE(std::string(error.what()).find((folder / "ro" / "sub").string()),
                  std::string::npos)
            << error.what();
    }
}

TEST(DefaultRecordsFile, LiesInTheStateFolder) {
    {
        ScopedVariable state("XDG_STATE_HOME", "/x/state");
        EXPECT_EQ(DefaultRecordsFile(), "/x/state/kelvo/carddav.db");
    }
    ScopedVariable state("XDG_STATE_HOME", nullptr);
    // With no state folder set, the path falls back to .local/state under the home folder.
    ScopedVariable home("HOME", "/home/ada");
    EXPECT_EQ(DefaultRecordsFile(), "/home/ada/.local/state/kelvo/carddav.db");
    // The XDG rules have relative paths ignored, so this one must give the same result as no
    // variable at all.
    ScopedVariable relative("XDG_STATE_HOME", "relative");
    EXPECT_EQ(DefaultRecordsFile(), "/home/ada/.local/state/kelvo/carddav.db");
}

}  // namespace
}  // namespace kelvo::carddav

// A backup's contacts as the cards a push writes, and the cards of a pull
// back as contacts whose records let a push of them change nothing.
#include <gtest/gtest.h>
#include <kelvo/carddav/card_text.h>
#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/url.h>
#include <kelvo/contacts_export/uid.h>

#include "demo_backup.h"

namespace kelvo::carddav {
namespace {

namespace ce = kelvo::contacts_export;

TEST(PushVersion, IsVCard3UnlessTheBookTakesOnly4) {
    // A book that lists no versions at all is treated like one that takes 3.0.
    EXPECT_EQ(PushVersion({}), ce::VCardVersion::V3);
    EXPECT_EQ(PushVersion({"3.0"}), ce::VCardVersion::V3);
    EXPECT_EQ(PushVersion({"4.0", "3.0"}), ce::VCardVersion::V3);
    EXPECT_EQ(PushVersion({"4.0"}), ce::VCardVersion::V4);
}

TEST(CardsOfBook, CarryTheContactsUidsAndAFingerprintWithoutTheItemValue) {
    const auto book = ce::ReadBackupBook(ce::testing::DemoBackupFile());
    ASSERT_TRUE(book);
    const auto cards = CardsOfBook(*book, ce::VCardVersion::V3);
    const auto uids = ce::ContactUids(*book, {});
    // The loop indexes both lists with the same i, so unequal lengths have to stop the test here.
    ASSERT_EQ(cards.size(), uids.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].uid, uids[i]);
        EXPECT_EQ(CardUid(cards[i].text), uids[i]);
        EXPECT_NE(cards[i].text.find("VERSION:3.0\r\n"), std::string::npos);
    }
    EXPECT_FALSE(cards.front().name.empty());
    // A new item value (a restore) says the same; a changed text does not.
    auto restored = book->device.front();
    restored.itemValue += 1000;
    EXPECT_EQ(Fingerprint(restored, ce::VCardVersion::V3), cards.front().fingerprint);
    // The shifted item value is still in place, and it was just shown to make no difference, so
    // the new fingerprint can only come from the text.
    restored.texts[3] += u"x";
    EXPECT_NE(Fingerprint(restored, ce::VCardVersion::V3), cards.front().fingerprint);
}

TEST(BookOfCards, PulledCardsPushedBackChangeNothing) {
    const auto demo = ce::ReadBackupBook(ce::testing::DemoBackupFile());
    ASSERT_TRUE(demo);
    ce::ContactBook ours;
    ours.hasDeviceSection = ours.hasSimSection = true;
    // Two device contacts and one SIM contact go out. With the foreign card below, which comes
    // back among the device contacts, the pull has to give 2 + 1 = 3 device contacts and 1 on the
    // SIM.
    ours.device = {demo->device[0], demo->device[1]};
    ours.sim = {demo->sim[0]};
    const auto pushed = CardsOfBook(ours, ce::VCardVersion::V3);

    std::vector<FetchedCard> served;
    for (const LocalCard& card : pushed)
        served.push_back({CardPath("/b/", card.uid), "\"" + card.uid + "\"", card.text});
    // This card has no record in known, and its X-OTHER line is the one thing a contact cannot
    // hold, so it must be counted in leftOut while the card itself is still read.
    served.push_back({"/b/theirs.vcf", "\"t\"",
                      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:theirs\r\nFN:Not Ours\r\nTEL:+1 555\r\n"
                      "X-OTHER:1\r\nEND:VCARD\r\n"});
    // Without END:VCARD the card gives neither a contact nor a record, which is why five served
    // cards end in four records.
    served.push_back({"/b/broken.vcf", "\"x\"", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\n"});
    // The one record known before the pull carries an outdated ETag and no fingerprint.
    // BookOfCards has to keep its origin, Pushed, but take the ETag and fingerprint from the card
    // just fetched, or the push below would find the card changed.
    const std::vector<SyncRecord> known = {
        {served[0].href, pushed[0].uid, pushed[0].uid, "\"old\"", "", CardOrigin::Pushed}};

    const PulledBook pulled = BookOfCards(served, ce::VCardVersion::V3, known);
    ASSERT_EQ(pulled.contacts.device.size(), 3u);
    ASSERT_EQ(pulled.contacts.sim.size(), 1u);
    ASSERT_EQ(pulled.unreadable.size(), 1u);
    EXPECT_EQ(pulled.unreadable[0].first, "/b/broken.vcf");
    EXPECT_EQ(pulled.unreadable[0].second, "line 1: BEGIN:VCARD without END:VCARD");
    EXPECT_EQ(pulled.leftOut, (std::vector<std::pair<std::string, std::size_t>>{{"X-OTHER", 1}}));
    ASSERT_EQ(pulled.records.size(), 4u);
    EXPECT_EQ(pulled.records[0].origin, CardOrigin::Pushed);
    EXPECT_EQ(pulled.records[3].origin, CardOrigin::Pulled);
    EXPECT_EQ(pulled.records[3].uid, "theirs");

    // The pulled file pushed back: every card known, none written.
    Listing listing;
    for (const FetchedCard& card : served)
        listing.emplace(PathKey(card.href), Listed{card.href, card.etag});
    const auto again = CardsOfBook(pulled.contacts, ce::VCardVersion::V3);
    // With removal switched on, a record that matched no contact would turn up as a remove, so
    // empty writes also show that all four records found theirs. The broken card is in the listing
    // without a record and must not be touched either.
    const SyncPlan plan = PlanPush(again, pulled.records, listing, "/b/", true);
    EXPECT_TRUE(plan.writes.empty());
    EXPECT_TRUE(plan.checks.empty());
    EXPECT_TRUE(plan.leftAlone.empty());
    EXPECT_TRUE(plan.relinked.empty());
    EXPECT_EQ(plan.unchanged, 4u);
}

}  // namespace
}  // namespace kelvo::carddav

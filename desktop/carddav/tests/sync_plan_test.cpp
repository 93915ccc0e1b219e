// What a push does, from the backup's cards, the records and the server's
// listing: a table of situations and the plan each must give.
#include <gtest/gtest.h>
#include <kelvo/carddav/sync_plan.h>
#include <kelvo/carddav/url.h>

#include <string>
#include <vector>

namespace kelvo::carddav {
namespace {

// Ends with a slash, so cutting its length off a href in Said leaves just the member's name.
const std::string kBook = "/user/contacts/";

// The word in says stands in for the fingerprint: two cards say the same when these words are
// equal. It is not in the text, so the plans below depend on the fingerprint and the UID alone.
LocalCard Card(const std::string& uid, const std::string& says) {
    return {uid, "BEGIN:VCARD\r\nUID:" + uid + "\r\nEND:VCARD\r\n", says, uid};
}

// A record holds two UIDs, the one in the server's card and the contact's own. They are equal
// unless localUid is given, which describes a card that was pulled or linked to a contact under
// another UID.
SyncRecord Record(const std::string& uid, const std::string& says, const std::string& etag,
                  CardOrigin origin = CardOrigin::Pushed, std::string localUid = {}) {
    return {CardPath(kBook, uid), uid, localUid.empty() ? uid : localUid, etag, says, origin};
}

// Keyed by PathKey like the listing the plan gets from a server, because records and listing are
// matched by unescaped path; the href itself stays as served.
Listing Served(const std::vector<std::pair<std::string, std::string>>& members) {
    Listing listing;
    for (const auto& [name, etag] : members) {
        const std::string href = kBook + name;
        listing.emplace(PathKey(href), Listed{href, etag});
    }
    return listing;
}

// The plan in one line: writes, then the counts and what was left alone.
std::string Said(const SyncPlan& plan, const std::vector<LocalCard>& cards) {
    std::string out;
    // An "if" shows the ETag the write depends on, which changes and removals carry and additions
    // do not.
    for (const PlannedWrite& write : plan.writes) {
        const char* kind = write.kind == WriteKind::Add      ? "add "
                           : write.kind == WriteKind::Change ? "change "
                                                             : "remove ";
        out += kind + write.href.substr(kBook.size());
        if (!write.ifMatch.empty()) out += " if " + write.ifMatch;
        // A removal has no card, so that is tested before the index is used. "as" is printed only
        // when the card goes out under another UID than the contact's, as for a relinked card that
        // keeps the server's UID.
        if (write.card && write.uid != cards[*write.card].uid) out += " as " + write.uid;
        out += "; ";
    }
    // Checks are indexes into the cards, while checkedRecords leads from such an index to one into
    // the records. Without an entry the path is taken on the server but no record knows it.
    for (const std::size_t c : plan.checks) {
        out += "check " + cards[c].uid;
        if (const auto r = plan.checkedRecords.find(c); r != plan.checkedRecords.end())
            out += " of record " + std::to_string(r->second);
        out += "; ";
    }
    for (const LeftAlone& left : plan.leftAlone) {
        const char* why = left.reason == LeftAloneReason::ChangedOnServer   ? "changed "
                          : left.reason == LeftAloneReason::RemovedOnServer ? "removed "
                                                                            : "not ours ";
        out += std::string("leave ") + why + left.href.substr(kBook.size()) + "; ";
    }
    // Pairs a record's index with the UID of the contact it now belongs to, so "relink 0 new1"
    // gives the first record to new1.
    for (const auto& [r, uid] : plan.relinked)
        out += "relink " + std::to_string(r) + " " + uid + "; ";
    for (const std::size_t r : plan.forgotten) out += "forget " + std::to_string(r) + "; ";
    // The counts are printed even when they are 0, so each expected text ends with them.
    out += "unchanged " + std::to_string(plan.unchanged) + ", kept " + std::to_string(plan.kept);
    return out;
}

// One situation: the first four values after the name are what PlanPush is given, and expected is
// its plan as Said prints it. With removeGone false, records without a contact are kept and
// counted instead of removed.
struct PlanCase {
    const char* name;
    std::vector<LocalCard> cards;
    std::vector<SyncRecord> records;
    Listing listing;
    bool removeGone;
    std::string expected;
};

// Two cases lead to a check instead of a write: a path that is taken though no record knows it,
// and a record with an empty ETag. In neither can the listing tell whose content is there, so the
// card has to be read first and ResolveCheck decides.
class PushPlans : public ::testing::TestWithParam<PlanCase> {};

// What a contact says is matched before its UID. In the restore case u1 now says "Grace" and so
// takes record 1, u2 says "Ada" and takes record 0, and both count as unchanged. "Alan2" matches
// no record's words, so u3 falls back to its UID and becomes a change. Matching UIDs first would
// have rewritten all three cards.
TEST_P(PushPlans, GiveTheWritesAndOnlyThose) {
    const PlanCase& c = GetParam();
    // Comparing the whole plan as one text also catches a step too many and a changed order.
    EXPECT_EQ(Said(PlanPush(c.cards, c.records, c.listing, kBook, c.removeGone), c.cards),
              c.expected);
}

// In the removal case no contacts are left and there are four records. Card a is removed because
// its ETag is still "1"; b is left because the server has "22" where the record has "2"; p was
// pulled, not pushed, so it is kept; gone is no longer listed, so record 3 is forgotten. x.vcf has
// no record and does not appear in the plan.
INSTANTIATE_TEST_SUITE_P(
    Table, PushPlans,
    ::testing::Values(
        PlanCase{"FirstPushAddsEveryCardAtItsUidsPath",
                 {Card("urn:uuid:a", "A"), Card("b c", "B")},
                 {},
                 Served({{"other.vcf", "\"1\""}}),
                 false,
                 "add a.vcf; add b%20c.vcf; unchanged 0, kept 0"},
        PlanCase{"TheSameBackupAgainWritesNothing",
                 {Card("a", "A"), Card("b", "B")},
                 {Record("a", "A", "\"1\""), Record("b", "B", "\"2\"")},
                 Served({{"a.vcf", "\"1\""}, {"b.vcf", "\"2\""}}),
                 true,
                 "unchanged 2, kept 0"},
        PlanCase{"ALaterBackupChangesAddsAndKeepsWithoutDelete",
                 {Card("a", "A2"), Card("c", "C")},
                 {Record("a", "A", "\"1\""), Record("b", "B", "\"2\"")},
                 Served({{"a.vcf", "\"1\""}, {"b.vcf", "\"2\""}, {"x.vcf", "\"9\""}}),
                 false,
                 "change a.vcf if \"1\"; add c.vcf; unchanged 0, kept 1"},
        PlanCase{
            "DeleteRemovesOnlyWhatWePushedAndNobodyChanged",
            {},
            {Record("a", "A", "\"1\""), Record("b", "B", "\"2\""),
             Record("p", "P", "\"3\"", CardOrigin::Pulled), Record("gone", "G", "\"4\"")},
            Served(
                {{"a.vcf", "\"1\""}, {"b.vcf", "\"22\""}, {"p.vcf", "\"3\""}, {"x.vcf", "\"9\""}}),
            true,
            "remove a.vcf if \"1\"; leave changed b.vcf; forget 3; unchanged 0, kept 1"},
        PlanCase{"ACardChangedOnTheServerIsLeftAloneEvenWhenOursChangedToo",
                 {Card("a", "A2"), Card("b", "B")},
                 {Record("a", "A", "\"1\""), Record("b", "B", "\"2\"")},
                 Served({{"a.vcf", "\"1b\""}, {"b.vcf", "\"2b\""}}),
                 false,
                 "leave changed a.vcf; leave changed b.vcf; unchanged 0, kept 0"},
        PlanCase{"ACardRemovedOnTheServerIsNotPutBack",
                 {Card("a", "A")},
                 {Record("a", "A", "\"1\"")},
                 Served({}),
                 false,
                 "leave removed a.vcf; unchanged 0, kept 0"},
        PlanCase{"AContactBackUnderANewUidIsKnownByWhatItSays",
                 {Card("new1", "P"), Card("new2", "Q2")},
                 {Record("p", "P", "\"1\"", CardOrigin::Pulled, "old1"),
                  Record("q", "Q", "\"2\"", CardOrigin::Pulled, "old2")},
                 Served({{"p.vcf", "\"1\""}, {"q.vcf", "\"2\""}}),
                 false,
                 "add new2.vcf; relink 0 new1; unchanged 1, kept 1"},
        PlanCase{"ANewHandheldsItemValuesGoToOtherContactsWhoAreStillKnown",
                 // After a restore, Ada has the item value Grace had, and Grace Ada's.
                 {Card("u1", "Grace"), Card("u2", "Ada"), Card("u3", "Alan2")},
                 {Record("u1", "Ada", "\"1\""), Record("u2", "Grace", "\"2\""),
                  Record("u3", "Alan", "\"3\"")},
                 Served({{"u1.vcf", "\"1\""}, {"u2.vcf", "\"2\""}, {"u3.vcf", "\"3\""}}),
                 true,
                 "change u3.vcf if \"3\"; relink 1 u1; relink 0 u2; unchanged 2, kept 0"},
        PlanCase{"ARelinkedCardLaterChangedIsWrittenWithTheServersUid",
                 {Card("new1", "P2")},
                 {Record("p", "P", "\"1\"", CardOrigin::Pulled, "new1")},
                 Served({{"p.vcf", "\"1\""}}),
                 false,
                 "change p.vcf if \"1\" as p; unchanged 0, kept 0"},
        PlanCase{"APulledCardWithoutAUidGetsTheContactsWhenItChanges",
                 {Card("new1", "P2")},
                 {{"/user/contacts/p.vcf", "", "new1", "\"1\"", "P", CardOrigin::Pulled}},
                 Served({{"p.vcf", "\"1\""}}),
                 false,
                 "change p.vcf if \"1\"; unchanged 0, kept 0"},
        PlanCase{"OurPathTakenWithoutARecordIsCheckedFirst",
                 {Card("a", "A"), Card("b", "B")},
                 {},
                 Served({{"a.vcf", "\"1\""}}),
                 false,
                 "add b.vcf; check a; unchanged 0, kept 0"},
        PlanCase{"ARecordWhoseEtagNeverCameIsCheckedNotTakenForChanged",
                 // A write answered as the server went away, or without an ETag.
                 {Card("a", "A"), Card("b", "B2")},
                 {Record("a", "A", ""), Record("b", "B", "")},
                 Served({{"a.vcf", "\"1\""}, {"b.vcf", "\"2\""}}),
                 false,
                 "check a of record 0; check b of record 1; unchanged 0, kept 0"},
        PlanCase{"TwoContactsThatSayTheSameClaimOneRecordEach",
                 {Card("n1", "S"), Card("n2", "S"), Card("n3", "S")},
                 {Record("s1", "S", "\"1\"", CardOrigin::Pulled, "o1"),
                  Record("s2", "S", "\"2\"", CardOrigin::Pulled, "o2")},
                 Served({{"s1.vcf", "\"1\""}, {"s2.vcf", "\"2\""}}),
                 false,
                 "add n3.vcf; relink 0 n1; relink 1 n2; unchanged 2, kept 0"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ResolveCheck, AdoptsOurOwnCardChangesOurUidAndLeavesOthers) {
    const LocalCard card = Card("a", "A");
    // Without a record the UID decides whose card it is: the same UID with the same content needs
    // only a record, no write.
    EXPECT_EQ(ResolveCheck(card, {"a", "A", "\"1\""}), CheckOutcome::Adopt);
    EXPECT_EQ(ResolveCheck(card, {"a", "A-older", "\"1\""}), CheckOutcome::Change);
    // Equal content is not enough: a card with another UID, or with none as in the next line, is
    // not overwritten.
    EXPECT_EQ(ResolveCheck(card, {"someone-else", "A", "\"1\""}), CheckOutcome::LeaveAlone);
    EXPECT_EQ(ResolveCheck(card, {"", "", "\"1\""}), CheckOutcome::LeaveAlone);
}

TEST(ResolveCheck, ARecordedCardIsOursOnlyWhileItSaysWhatWeWrote) {
    const LocalCard card = Card("a", "A2");
    // The fingerprint kept from our last write. Given to ResolveCheck, it tells our own older card
    // from one that was edited on the server.
    const std::string written = "A";
    // The server already has the new content, so nothing is written although the record still
    // holds the old fingerprint.
    EXPECT_EQ(ResolveCheck(card, {"a", "A2", "\"1\""}, &written), CheckOutcome::Adopt);
    EXPECT_EQ(ResolveCheck(card, {"a", "A", "\"1\""}, &written), CheckOutcome::Change);
    // The content is neither what we wrote nor what we would write, so someone else changed it.
    // Without the record the same UID would have led to Change, as in the test above.
    EXPECT_EQ(ResolveCheck(card, {"a", "A-edited", "\"1\""}, &written), CheckOutcome::LeaveAlone);
}

}  // namespace
}  // namespace kelvo::carddav

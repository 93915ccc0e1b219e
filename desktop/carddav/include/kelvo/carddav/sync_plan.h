// What a push does to an address book, decided from the backup's cards,
// the records of earlier pushes and pulls, and the server's listing; no
// HTTP here.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvo::carddav {

// A contact of the backup as a card to push.
struct LocalCard {
    std::string uid;          // the contact's own UID (docs/vcard.md)
    std::string text;         // the card, with that UID
    std::string fingerprint;  // what the card says, without its UID or item value
    std::string name;         // for messages
};

enum class CardOrigin { Pushed = 0, Pulled = 1 };

// What the client knows of one card on the server.
struct SyncRecord {
    std::string href;         // its path on the server, as the server escapes it
    std::string uid;          // the UID the card carries there
    std::string localUid;     // the UID of the backup contact it stands for
    std::string etag;         // as the server gave it when we last wrote or read it
    std::string fingerprint;  // of the contact as we last wrote or read it
    CardOrigin origin = CardOrigin::Pushed;
};

// A member of the book on the server.
struct Listed {
    std::string href;  // as the server escapes it
    std::string etag;
};
// The server's members by path (in PathKey form).
using Listing = std::map<std::string, Listed>;

enum class WriteKind { Add, Change, Remove };

struct PlannedWrite {
    WriteKind kind = WriteKind::Add;
    std::optional<std::size_t> card;    // Add, Change: index into the cards
    std::optional<std::size_t> record;  // Change, Remove: index into the records
    std::string href;
    std::string uid;      // the UID the card is written with
    std::string ifMatch;  // Change, Remove: the etag it must still have
};

enum class LeftAloneReason {
    ChangedOnServer,  // its etag is not the one we last saw
    RemovedOnServer,  // a card we wrote or read is gone
    NotOurs,          // another card of that UID's path is on the server
};

struct LeftAlone {
    LeftAloneReason reason = LeftAloneReason::ChangedOnServer;
    std::string href;
    std::string name;
};

struct SyncPlan {
    std::vector<PlannedWrite> writes;
    // Cards whose path is taken on the server by a card we have no record
    // of (a push cut off before its answer came): fetch them, then decide
    // with ResolveCheck.
    std::vector<std::size_t> checks;  // indices into the cards
    // Checks that stand for a record whose etag never came (its write was
    // answered without one, or the server went away before it was asked
    // for): card index to record index.
    std::map<std::size_t, std::size_t> checkedRecords;
    std::vector<LeftAlone> leftAlone;
    std::size_t unchanged = 0;
    // Records of cards gone from the backup, kept because --delete was not
    // given (or not ours to remove).
    std::size_t kept = 0;
    // Records whose contact came back under another UID (pull, restore,
    // backup): same card, only the record's localUid changes.
    std::vector<std::pair<std::size_t, std::string>> relinked;  // record, new localUid
    // Records of cards that are no longer on the server and not in the backup.
    std::vector<std::size_t> forgotten;
};

// A contact matches the record of its UID when it says what the record
// says, else a record that says the same under another UID, else the record
// of its UID. A matched card is changed only when its fingerprint
// moved and the server still has the etag we saw; new cards go to
// CardPath(bookPath, uid). With `removeGone`, cards this program pushed
// whose contact is gone are removed, never those it only read.
SyncPlan PlanPush(std::span<const LocalCard> cards, std::span<const SyncRecord> records,
                  const Listing& listing, const std::string& bookPath, bool removeGone);

// A checked card: what the server holds at its path.
struct CheckedCard {
    std::string uid;
    std::string fingerprint;
    std::string etag;
};

enum class CheckOutcome {
    Adopt,      // the same card: record it, write nothing
    Change,     // our UID with other contents: write it over (If-Match)
    LeaveAlone  // another card: not ours to touch
};

// With `written`, the fingerprint of the card as a record says we wrote it:
// the server's card is ours only while it still says that (or what the
// contact says now).
CheckOutcome ResolveCheck(const LocalCard& card, const CheckedCard& onServer,
                          const std::string* written = nullptr);

}  // namespace kelvo::carddav

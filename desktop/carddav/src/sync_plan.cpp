/*
 * Works out what a push has to do, without touching the network or the database. PlanPush pairs
 * local cards with the records of the last sync, compares each pair with the server's listing and
 * sorts the outcome into writes, checks and cards to leave alone. ResolveCheck settles a check
 * once the server's card is known. The plan refers to cards and records by position, so it is
 * valid only with the same, unreordered spans.
 */
#include <kelvo/carddav/sync_plan.h>
#include <kelvo/carddav/url.h>

#include <unordered_map>

namespace kelvo::carddav {

SyncPlan PlanPush(std::span<const LocalCard> cards, std::span<const SyncRecord> records,
                  const Listing& listing, const std::string& bookPath, bool removeGone) {
    SyncPlan plan;
    std::vector<std::optional<std::size_t>> recordOf(cards.size());
    std::vector<bool> claimed(records.size(), false);

    // Three passes, the surest first: the same UID saying the same; then
    // what a card says, whatever its UID (a restore gives contacts new item
    // values, and a new handheld hands out the old values to other
    // contacts); then the UID alone, a contact that changed.
    std::unordered_map<std::string, std::size_t> byLocalUid;
    // emplace keeps the first record when two share a local UID; the other can still be paired by
    // fingerprint.
    for (std::size_t r = 0; r < records.size(); ++r) byLocalUid.emplace(records[r].localUid, r);
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const auto found = byLocalUid.find(cards[c].uid);
        if (found == byLocalUid.end() || claimed[found->second] ||
            records[found->second].fingerprint != cards[c].fingerprint)
            continue;
        recordOf[c] = found->second;
        claimed[found->second] = true;
    }
    // A multimap, because several contacts may say the same and so share a fingerprint.
    std::unordered_multimap<std::string, std::size_t> byFingerprint;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (!claimed[r]) byFingerprint.emplace(records[r].fingerprint, r);
    for (std::size_t c = 0; c < cards.size(); ++c) {
        if (recordOf[c]) continue;
        auto [begin, end] = byFingerprint.equal_range(cards[c].fingerprint);
        for (auto it = begin; it != end; ++it) {
            // Records are claimed while this loop runs. With two equal cards and two equal
            // records, the first card takes one record and the second card skips it and takes the
            // other.
            if (claimed[it->second]) continue;
            recordOf[c] = it->second;
            claimed[it->second] = true;
            plan.relinked.emplace_back(it->second, cards[c].uid);
            break;
        }
    }
    // A card whose old record went to another card in an earlier pass stays unpaired here and is
    // treated as new below.
    for (std::size_t c = 0; c < cards.size(); ++c) {
        if (recordOf[c]) continue;
        const auto found = byLocalUid.find(cards[c].uid);
        if (found == byLocalUid.end() || claimed[found->second]) continue;
        recordOf[c] = found->second;
        claimed[found->second] = true;
    }

    for (std::size_t c = 0; c < cards.size(); ++c) {
        const LocalCard& card = cards[c];
        if (!recordOf[c]) {
            const std::string href = CardPath(bookPath, card.uid);
            // Something already sits at the path the new card would get, so its content has to be
            // looked at before anything is written there.
            if (listing.contains(PathKey(href)))
                plan.checks.push_back(c);
            else
                plan.writes.push_back({WriteKind::Add, c, std::nullopt, href, card.uid, {}});
            continue;
        }
        // The order of these tests matters: presence on the server comes first, and a changed etag
        // comes before the fingerprints, so a card changed on both sides is left alone and not
        // overwritten.
        const std::size_t r = *recordOf[c];
        const SyncRecord& record = records[r];
        const auto onServer = listing.find(PathKey(record.href));
        if (onServer == listing.end()) {
            plan.leftAlone.push_back({LeftAloneReason::RemovedOnServer, record.href, card.name});
        } else if (record.etag.empty() &&
                   PathKey(record.href) == PathKey(CardPath(bookPath, card.uid))) {
            // We wrote it but never learned its etag: what it says decides.
            plan.checks.push_back(c);
            plan.checkedRecords.emplace(c, r);
        } else if (onServer->second.etag != record.etag) {
            plan.leftAlone.push_back({LeftAloneReason::ChangedOnServer, record.href, card.name});
        } else if (card.fingerprint == record.fingerprint) {
            ++plan.unchanged;
        } else {
            // A card that had no UID on the server gets the contact's.
            plan.writes.push_back({WriteKind::Change, c, r, record.href,
                                   record.uid.empty() ? card.uid : record.uid, record.etag});
        }
    }

    // What remains are records whose contact is gone locally. If the server has lost the card too,
    // the record is just forgotten. A removal needs removeGone, a card that was pushed from here
    // and an etag that is still the recorded one.
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (claimed[r]) continue;
        const SyncRecord& record = records[r];
        const auto onServer = listing.find(PathKey(record.href));
        if (onServer == listing.end()) {
            plan.forgotten.push_back(r);
        } else if (!removeGone || record.origin != CardOrigin::Pushed) {
            ++plan.kept;
        } else if (onServer->second.etag != record.etag) {
            plan.leftAlone.push_back({LeftAloneReason::ChangedOnServer, record.href, record.uid});
        } else {
            plan.writes.push_back(
                {WriteKind::Remove, std::nullopt, r, record.href, record.uid, record.etag});
        }
    }
    return plan;
}

// A different UID means the path holds another contact's card. When written is given, the server's
// card must still have that fingerprint to be replaced: with a local F2 and written F1, F1 on the
// server gives Change and F3 gives LeaveAlone. Without it, any difference gives Change.
CheckOutcome ResolveCheck(const LocalCard& card, const CheckedCard& onServer,
                          const std::string* written) {
    if (onServer.uid != card.uid) return CheckOutcome::LeaveAlone;
    if (onServer.fingerprint == card.fingerprint) return CheckOutcome::Adopt;
    if (written != nullptr && onServer.fingerprint != *written) return CheckOutcome::LeaveAlone;
    return CheckOutcome::Change;
}

}  // namespace kelvo::carddav

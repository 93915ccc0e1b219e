// The contact store's database: DIR/contacts.db, one row per contact in
// store order, its extended properties beside it.
//
// Store order is the order in which contacts were first saved. Position p
// (from 1) is a column kept dense and indexed, so reaching a contact by
// position is one index lookup, never a scan; removing the last contact is
// cheap, removing one in the middle renumbers those behind it.
//
// Texts are kept as UTF-16LE bytes so every code unit comes back exactly as
// it was written. Opened by several processes at once (WAL).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "handheld/pim/contact_record.h"

namespace handheld::pim {

// Which parts of a contact the store holds already a save writes again; a
// contact new to the store is written whole.
struct SaveParts {
    bool columns = true;     // dates and texts
    bool properties = true;  // extended properties
};

class ContactStore {
public:
    // The store's file in a handheld folder.
    static std::filesystem::path FileIn(const std::filesystem::path& handheldDir);

    // Null (with a reason in `error`) when the file cannot be opened, is not a
    // contact store, or has a newer schema than this program knows.
    static std::unique_ptr<ContactStore> Open(const std::filesystem::path& dbFile, bool create,
                                              std::string* error = nullptr);
    ~ContactStore();
    ContactStore(const ContactStore&) = delete;
    ContactStore& operator=(const ContactStore&) = delete;

    std::optional<std::uint32_t> Count();
    // The contact at a position from 1; empty when out of range or on error.
    std::optional<ContactRecord> LoadAt(std::uint32_t position);
    std::optional<ContactRecord> Load(std::int64_t oid);
    // Normalises and writes the record; a record with oid 0 is appended and
    // gets its oid. False when the oid no longer exists or on error.
    bool Save(ContactRecord& record, SaveParts parts = {});
    // Appends a new contact, normalised, which gets `oid`. In a group the
    // write may wait for the store's next call, so that the new contacts
    // that follow go into the same statements (a few dozen rows each); a
    // write that fails then fails the call that does it, the group's commit
    // or Release() at the latest.
    bool Add(ContactRecord&& record, std::int64_t& oid);
    // An empty text whose buffer a written contact held, so that a text set
    // on a new contact need not be allocated (a restore sets a dozen per
    // contact); an empty string of no buffer when there is none.
    std::u16string SpareText();
    // Appends many in one transaction (all or none).
    bool Append(std::span<ContactRecord> records);
    bool RemoveAt(std::uint32_t position);
    bool Clear();
    // Every contact in store order; false when the walk failed.
    bool ForEach(const std::function<void(const ContactRecord&)>& visit);

    // From now on this connection's work is grouped into few transactions
    // (handheld::sql::TransactionGroup), as the platform's store does for
    // one application: reads share one snapshot until Release() or a write,
    // so positions read in ascending order are one walk of one statement;
    // writes are committed by CommitIfDue() once `writesPerCommit` are held,
    // and at Release(). Other connections see only committed states. The
    // destructor releases.
    void GroupTransactions(std::uint32_t writesPerCommit);
    // Between two contacts (no contact half-saved): commits the group when
    // it holds `writesPerCommit` writes. False when that commit failed.
    // `removing` names the position the caller removes next, if any: a run
    // of removals of the last contact is never cut by a commit, so a store
    // emptied from the end is one unqualified delete (SQLite frees the
    // tables' pages instead of visiting every row), committed at once.
    bool CommitIfDue(std::uint32_t removing = 0);
    // Commits what the group holds; the next read takes a fresh snapshot.
    bool Release();

private:
    struct Impl;
    explicit ContactStore(std::unique_ptr<Impl> impl);
    // `newPosition`: where a new contact went.
    bool SaveLocked(ContactRecord& record, SaveParts parts, std::int64_t* newPosition);
    std::unique_ptr<Impl> impl_;
};

}  // namespace handheld::pim

// What the client keeps of each address book between pushes and pulls: the
// cards it wrote or read, the server's last listing and sync token. One
// SQLite file for all books, keyed by the book's URL and the user.
#pragma once

#include <kelvo/carddav/sync_plan.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvo::carddav {

// $XDG_STATE_HOME/kelvo/carddav.db ($HOME/.local/state when unset).
std::filesystem::path DefaultRecordsFile();

class SyncRecords {
public:
    // Opens the file (making it and its folder when missing). Throws
    // std::runtime_error naming the file and the reason.
    SyncRecords(const std::filesystem::path& file, const std::string& bookUrl,
                const std::string& user);
    ~SyncRecords();
    SyncRecords(const SyncRecords&) = delete;
    SyncRecords& operator=(const SyncRecords&) = delete;

    std::vector<SyncRecord> Cards() const;
    void Put(const SyncRecord& record);  // replaces the record of its href
    void Forget(const std::string& href);

    Listing StoredListing() const;
    void ReplaceListing(const Listing& listing);
    void SetListed(const std::string& href, const std::string& etag);
    void Unlist(const std::string& href);

    std::string SyncToken() const;
    void SetSyncToken(const std::string& token);

    // Changes between Begin and Commit reach the disk together; a record
    // written outside a batch is on the disk at once.
    void Begin();
    void Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelvo::carddav

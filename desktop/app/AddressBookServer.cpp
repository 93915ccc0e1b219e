/*
 * Carries out the window's three address-book requests over a CardDavClient. The class has no
 * fields: each call builds its client from the login, and a push or pull also opens the sync
 * records for that book address and user, which is how one call builds on an earlier one. A push
 * turns contacts into cards and lets the client send them; a pull fetches the cards, turns them
 * into contacts and writes a backup file. Exceptions in either come back inside the result.
 */
#include "AddressBookServer.h"

#include <kelvo/carddav/contact_cards.h>
#include <kelvo/carddav/sync_records.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/files/contacts_files.h>

namespace kelvo::app {
namespace {

// An address that cannot be parsed is reported as not found, with the text as it was entered.
carddav::DavError BadUrl(const std::string& url) {
    return {carddav::DavProblem::NotFound, url, {}};
}

carddav::ServerAccess AccessOf(const ServerLogin& login) {
    carddav::ServerAccess access;
    access.user = login.user;
    access.password = login.password;
    access.caFile = login.caFile;
    return access;
}

class CardDavServer final : public IAddressBookServer {
public:
    std::optional<carddav::DavError> FindBooks(const ServerLogin& login,
                                               std::vector<carddav::BookInfo>& books) override {
        // Parsed before a client is made, so a mistyped address costs no connection.
        const auto url = carddav::ParseUrl(login.url);
        if (!url) return BadUrl(login.url);
        carddav::CardDavClient client(AccessOf(login));
        return client.FindBooks(*url, books);
    }

    carddav::PushSummary Push(const ServerLogin& login, const carddav::BookInfo& book,
                              const contacts_export::ContactBook& contacts, bool removeGone,
                              const CardProgressFunction& progress,
                              const std::atomic<bool>& stop) override {
        carddav::PushSummary summary;
        try {
            // Keyed by book address and user, so two logins to one book do not share records.
            carddav::SyncRecords records(carddav::DefaultRecordsFile(), book.url.Text(),
                                         login.user);
            const auto cards =
                carddav::CardsOfBook(contacts, carddav::PushVersion(book.vcardVersions));
            carddav::CardDavClient client(AccessOf(login));
            carddav::PushOptions options;
            options.removeGone = removeGone;
            options.progress = progress;
            // Holds a reference to the caller's flag, so a change made while the push runs is
            // seen; the flag has to outlive the call.
            options.stop = [&stop] { return stop.load(); };
            return client.Push(book, records, cards, options);
        } catch (const std::exception& error) {
            // The exception's text becomes the detail of a Refused error, and the summary returned
            // has nothing else set.
            summary.error =
                carddav::DavError{carddav::DavProblem::Refused, book.url.Text(), error.what()};
            return summary;
        }
    }

    PullResult Pull(const ServerLogin& login, const carddav::BookInfo& book,
                    const std::string& targetFile, const CardProgressFunction& progress,
                    const std::atomic<bool>& stop) override {
        PullResult result;
        // Asking also stores the answer in result.stopped, so a return right after it already
        // tells the caller why.
        const auto stopped = [&stop, &result] { return result.stopped = stop.load(); };
        try {
            carddav::SyncRecords records(carddav::DefaultRecordsFile(), book.url.Text(),
                                         login.user);
            carddav::CardDavClient client(AccessOf(login));
            carddav::Listing listing;
            // The error is looked at first: after a failed refresh the flag is not asked and
            // stopped stays false.
            if ((result.error = client.Refresh(book, records, listing)) || stopped()) return result;
            std::vector<std::string> hrefs;
            // The listing is keyed by path, but the fetch wants each card's href as listed.
            for (const auto& [path, listed] : listing) hrefs.push_back(listed.href);
            std::vector<carddav::FetchedCard> fetched;
            if ((result.error = client.Fetch(book, hrefs, fetched, progress,
                                             [&stop] { return stop.load(); })) ||
                stopped())
                return result;
            // The records' cards are passed in too, so this has to follow the refresh, which was
            // given the same records.
            const carddav::PulledBook pulled = carddav::BookOfCards(
                fetched, carddav::PushVersion(book.vcardVersions), records.Cards());
            const std::vector<std::uint8_t> bytes =
                contacts_export::WriteBackupBook(pulled.contacts);
            std::string why;
            // The last point at which a stop is heeded; from here on the file and the records are
            // both written.
            if (stopped()) return result;
            // The bytes are read back before the target is touched, so an existing file is not
            // replaced by one that cannot be read.
            if (!contacts_export::ReadBackupBook(bytes)) {
                result.writeFailure = targetFile + ": the contacts make no whole backup file";
                return result;
            }
            // The records are changed only after this has worked; a failed write returns before
            // Begin.
            if (!files::ReplaceFile(std::filesystem::path(targetFile), bytes, &why)) {
                result.writeFailure = targetFile + ": cannot be written: " + why;
                return result;
            }
            // So that a later push of these contacts updates their cards.
            records.Begin();
            for (const carddav::SyncRecord& record : pulled.records) records.Put(record);
            records.Commit();
            result.contacts = pulled.contacts.device.size();
            result.simEntries = pulled.contacts.sim.size();
            result.cards = fetched.size();
            result.leftOut = pulled.unreadable.size();
        } catch (const std::exception& error) {
            result.writeFailure = error.what();
        }
        return result;
    }
};

}  // namespace

std::shared_ptr<IAddressBookServer> MakeCardDavServer() {
    return std::make_shared<CardDavServer>();
}

}  // namespace kelvo::app

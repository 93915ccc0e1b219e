#pragma once
// What the restore page asks of an address-book server: the books a login
// leads to, a push of a backup file into one, a pull of one into a new
// backup file. Each call stands alone (its own connection and records), so
// a worker thread may make it while the window goes on. CardDavServer is the
// one real kind; tests hand the page a fake.

#include <kelvo/carddav/address_book.h>
#include <kelvo/contacts_export/contact_book.h>

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::app {

struct ServerLogin {
    std::string url;
    std::string user;
    std::string password;  // kept in memory only; the secret store keeps it when asked
    std::string caFile;    // certificates (PEM) to trust instead of the system's; empty: those
};

// Cards done of all.
using CardProgressFunction = std::function<void(std::size_t, std::size_t)>;

struct PullResult {
    std::optional<carddav::DavError> error;  // nothing was written
    std::string writeFailure;                // "PATH: cannot be written: WHY"; nothing written
    std::size_t contacts = 0;
    std::size_t simEntries = 0;
    std::size_t cards = 0;
    std::size_t leftOut = 0;  // cards that could not be read
    bool stopped = false;     // `stop` asked it to; nothing was written
    bool ok() const { return !error && writeFailure.empty() && !stopped; }
};

class IAddressBookServer {
public:
    virtual ~IAddressBookServer() = default;
    virtual std::optional<carddav::DavError> FindBooks(const ServerLogin& login,
                                                       std::vector<carddav::BookInfo>& books) = 0;
    // With `removeGone`, the cards this program put there of contacts no
    // longer in `contacts` are removed (`kelvo push --delete`).
    virtual carddav::PushSummary Push(const ServerLogin& login, const carddav::BookInfo& book,
                                      const contacts_export::ContactBook& contacts, bool removeGone,
                                      const CardProgressFunction& progress,
                                      const std::atomic<bool>& stop) = 0;
    // `stop` is asked between the server's answers and before the file is
    // written: once it is true, nothing more is asked or written.
    virtual PullResult Pull(const ServerLogin& login, const carddav::BookInfo& book,
                            const std::string& targetFile, const CardProgressFunction& progress,
                            const std::atomic<bool>& stop) = 0;
};

// Over CardDavClient, with the sync records `kelvo push` and `kelvo pull`
// keep, so that the window and the command line continue each other's work.
std::shared_ptr<IAddressBookServer> MakeCardDavServer();

}  // namespace kelvo::app

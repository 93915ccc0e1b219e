// An address-book server nobody here wrote (Debian's Radicale or Xandikos),
// started on 127.0.0.1 at a free port for one test, over HTTP or over HTTPS
// with a certificate made for it, with one user and password.
#pragma once

#include <kelvo/testing/background_program.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvo::carddav_test {

enum class ServerKind { Radicale, Xandikos };

struct ServerSetup {
    ServerKind kind = ServerKind::Radicale;
    bool tls = false;
};

std::string SetupName(const ServerSetup& setup);

class ServedBook {
public:
    // Starts the server; started() says whether it answers.
    ServedBook(ServerSetup setup, const std::filesystem::path& folder);
    ~ServedBook();

    bool started() const { return started_; }
    // The server's address and its user's address book.
    std::string ServerUrl() const;
    std::string BookUrl() const;
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    std::filesystem::path passwordFile() const { return folder_ / "password"; }
    // The certificate that signs the server's (empty over HTTP).
    std::filesystem::path caFile() const;
    // The card files the server keeps on its disk.
    std::size_t CardFiles() const;
    // Lines "HREF TAB ETAG TAB UID TAB FN" by href, as vobject reads the
    // cards fetched over HTTP by Python's http.client.
    std::vector<std::string> CardsOnServer() const;
    // Puts `card` at the book's `name` as another client would.
    void PutAsAnotherClient(const std::string& name, const std::string& card) const;

    // The server goes away at once, in the middle of whatever it does.
    void Kill();
    // Xandikos: answers to PUT carry no ETag from now on.
    void AnswerPutsWithoutEtag() const;
    // Xandikos: only HTTP Digest from now on, as Baikal asks for it.
    void TakeDigestOnly() const;
    // Xandikos: the server's address is no DAV resource from now on; only
    // /.well-known/carddav leads to the user's books.
    void PutDavBelowTheSite() const;
    bool Start();

private:
    ServerSetup setup_;
    std::filesystem::path folder_;
    int port_ = 0;
    std::string user_ = "ada";
    std::string password_ = "s3cret pass";
    std::unique_ptr<testing::BackgroundProgram> server_;
    bool started_ = false;
};

}  // namespace kelvo::carddav_test

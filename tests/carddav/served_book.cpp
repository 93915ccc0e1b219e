/*
 * Sets up a folder for a CardDAV server, runs the server as a separate process and lets a test
 * stop it, change its behaviour and look at what it holds. The constructor picks the port first,
 * since the configuration and the URLs are built from it, then writes the files the server needs,
 * and calls Start last. Kill and Start may then alternate: port, folder and login stay the same,
 * so URLs taken earlier remain valid. The cards can be checked by two routes, as files on disk and
 * through a separate Python client.
 */
#include "served_book.h"

#include <arpa/inet.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/test_files.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kelvo::carddav_test {
namespace {

using testing::RunProgram;
using testing::WriteText;

// Binds to port 0, which address{} leaves in sin_port, so the kernel picks an unused port, and
// getsockname then writes that port into address. The socket is closed before returning because
// the server has to bind the same port itself.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(address.sin_port);
}

// Tells only that something accepts TCP connections on the port. No HTTP request or TLS handshake
// is made, so the same check serves both kinds of setup.
bool Answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::vector<std::string> Environment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    return environment;
}

}  // namespace

std::string SetupName(const ServerSetup& setup) {
    return std::string(setup.kind == ServerKind::Radicale ? "Radicale" : "Xandikos") +
           (setup.tls ? "Https" : "Http");
}

ServedBook::ServedBook(ServerSetup setup, const std::filesystem::path& folder)
    : setup_(setup), folder_(folder) {
    std::filesystem::create_directories(folder_);
    port_ = FreePort();
    WriteText(passwordFile(), password_ + "\n");
    // The certificate is self-signed, so cert.pem is both what the server shows and the authority
    // that caFile() hands to clients. The address is given as a subjectAltName because clients
    // match an IP address against that entry, and -nodes leaves the key unencrypted so that the
    // server can load it without a passphrase.
    if (setup_.tls) {
        // A certificate of its own for 127.0.0.1, which the test trusts with --ca.
        const testing::ProgramRun made =
            RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                        (folder_ / "key.pem").string(), "-out", (folder_ / "cert.pem").string()});
        if (made.exitCode != 0) throw std::runtime_error("openssl: " + made.err);
    }
    if (setup_.kind == ServerKind::Radicale) {
        // The .Radicale.props file marks the folder as an address book, so the book exists before
        // the first request. The path has to agree with BookUrl(): collection-root/ada/book is
        // served as /ada/book/.
        const auto book = folder_ / "store" / "collection-root" / user_ / "book";
        std::filesystem::create_directories(book);
        WriteText(book / ".Radicale.props", R"({"tag": "VADDRESSBOOK", "D:displayname": "Book"})");
        WriteText(folder_ / "users", user_ + ":" + password_ + "\n");
        std::string config = "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                             "\nmax_content_length = 100000\n";
        if (setup_.tls)
            config += "ssl = True\ncertificate = " + (folder_ / "cert.pem").string() +
                      "\nkey = " + (folder_ / "key.pem").string() + "\n";
        config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + (folder_ / "users").string() +
                  "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " +
                  (folder_ / "store").string() + "\n[logging]\nlevel = warning\n";
        WriteText(folder_ / "radicale.conf", config);
    }
    Start();
}

ServedBook::~ServedBook() { Kill(); }

bool ServedBook::Start() {
    std::vector<std::string> argv;
    if (setup_.kind == ServerKind::Radicale) {
        argv = {"/usr/bin/radicale", "--config", (folder_ / "radicale.conf").string()};
    } else {
        argv = {"/usr/bin/python3",
                KELVO_XANDIKOS_SERVED,
                (folder_ / "xandikos").string(),
                std::to_string(port_),
                user_,
                password_};
        if (setup_.tls) {
            argv.push_back((folder_ / "cert.pem").string());
            argv.push_back((folder_ / "key.pem").string());
        }
    }
    server_ = std::make_unique<testing::BackgroundProgram>(Environment(), argv, folder_);
    // A new process needs a moment before it listens, so the port is tried about every 20 ms for
    // up to 20 s. On a timeout started_ is false but server_ still holds the process, and Kill()
    // ends it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Answers(port_)) return started_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return started_ = false;
}

void ServedBook::Kill() {
    if (!server_) return;
    // Radicale writes each card whole before it answers, so it may die at
    // any moment. Xandikos's git store, killed while it writes, keeps its
    // index locked and the card half made, and refuses writes after it: it
    // is stopped as a service manager stops it instead, which a client sees
    // the same way (connections refused from then on).
    server_->Signal(setup_.kind == ServerKind::Radicale ? SIGKILL : SIGTERM);
    server_->Wait();
    server_.reset();
    started_ = false;
}

// The running server is told through an empty marker file whose name alone carries the meaning.
// Neither Kill() nor Start() removes it.
void ServedBook::AnswerPutsWithoutEtag() const {
    WriteText(folder_ / "xandikos" / "no-put-etag", "");
}

void ServedBook::TakeDigestOnly() const { WriteText(folder_ / "xandikos" / "digest-only", ""); }

void ServedBook::PutDavBelowTheSite() const { WriteText(folder_ / "xandikos" / "dav-below", ""); }

std::string ServedBook::ServerUrl() const {
    return std::string(setup_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
           "/";
}

std::string ServedBook::BookUrl() const {
    return ServerUrl() + user_ +
           (setup_.kind == ServerKind::Radicale ? "/book/" : "/contacts/addressbook/");
}

std::filesystem::path ServedBook::caFile() const {
    return setup_.tls ? folder_ / "cert.pem" : std::filesystem::path();
}

std::size_t ServedBook::CardFiles() const {
    std::size_t count = 0;
    const auto root = folder_ / (setup_.kind == ServerKind::Radicale ? "store" : "xandikos");
    // With an error_code, a root that does not exist gives the end iterator instead of an
    // exception, and the count is 0.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().extension() == ".vcf") ++count;
    }
    return count;
}

std::vector<std::string> ServedBook::CardsOnServer() const {
    // The script takes its arguments by position, so "-" holds the certificate's place over HTTP,
    // where caFile() is empty.
    const testing::ProgramRun run =
        RunProgram({"/usr/bin/python3", KELVO_CARDS_ON_SERVER, "list", BookUrl(), user_, password_,
                    setup_.tls ? caFile().string() : "-"});
    if (run.exitCode != 0) throw std::runtime_error("cards_on_server.py: " + run.err);
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void ServedBook::PutAsAnotherClient(const std::string& name, const std::string& card) const {
    // This file lies beside the server's own folders, not in them, so CardFiles() does not count
    // it. The next call overwrites it.
    const auto file = folder_ / "put.vcf";
    WriteText(file, card);
    const testing::ProgramRun run =
        RunProgram({"/usr/bin/python3", KELVO_CARDS_ON_SERVER, "put", BookUrl(), user_, password_,
                    setup_.tls ? caFile().string() : "-", name, file.string()});
    if (run.exitCode != 0) throw std::runtime_error("cards_on_server.py put: " + run.err);
}

}  // namespace kelvo::carddav_test

#include "handheld/remote/server.h"

#include <gtest/gtest.h>
#include <kelvo/testing/temp_folder.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "handheld/testing/served_handheld.h"
#include "kelvo/base/unique_fd.h"
#include "kelvo/wire/frame_io.h"

namespace handheld::remote {

using kelvo::base::UniqueFd;

namespace {

namespace wire = kelvo::wire;
using std::chrono::seconds;

// A bare client speaking the wire format by hand, to break it on purpose.
class RawClient {
public:
    explicit RawClient(const std::filesystem::path& socketPath) {
        fd_.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and one byte is held back, so the path stays terminated even when
        // it is cut to fit.
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        connected_ =
            connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    bool connected() const { return connected_; }
    int fd() const { return fd_.get(); }

    bool Send(const wire::OutFrame& frame) {
        return wire::SendFrame(fd_.get(), frame, Deadline()) == wire::IoResult::Ok;
    }
    // MSG_NOSIGNAL makes sending to a closed session return an error instead of killing the test
    // process. A partial send counts as failure.
    bool SendRaw(std::span<const std::uint8_t> bytes) {
        return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    bool Hello(wire::Purpose purpose = wire::Purpose::Session,
               std::uint16_t version = wire::kProtocolVersion) {
        wire::OutFrame frame;
        wire::EncodeHello(wire::Hello{version, purpose}, frame);
        return Send(frame);
    }
    // Empty both when no frame arrives in time and when the frame is not a greeting.
    std::optional<wire::Greeting> Greeting() {
        if (wire::ReceiveFrame(fd_.get(), payload_, wire::kMaxFramePayload, Deadline()) !=
            wire::IoResult::Ok)
            return std::nullopt;
        return wire::DecodeGreeting(payload_);
    }
    bool Request(std::uint32_t sequence, const wire::Request& request) {
        wire::OutFrame frame;
        wire::EncodeRequest(sequence, request, frame);
        return Send(frame);
    }
    // The reply's data views payload_, so it holds only until the next receive on this client.
    std::optional<wire::Reply> Reply() {
        if (wire::ReceiveFrame(fd_.get(), payload_, wire::kMaxFramePayload, Deadline()) !=
            wire::IoResult::Ok)
            return std::nullopt;
        return wire::DecodeReply(payload_);
    }
    // True when the server closed the session (nothing more to read).
    bool ClosedByServer() {
        // A frame that arrives or a timeout gives false, so a server that answers or merely stays
        // silent does not pass for one that closed.
        return wire::ReceiveFrame(fd_.get(), payload_, wire::kMaxFramePayload, Deadline()) ==
               wire::IoResult::Closed;
    }

private:
    // Computed anew for each call, so each send or receive has its own ten seconds.
    static wire::Clock::time_point Deadline() { return wire::Clock::now() + seconds(10); }
    UniqueFd fd_;
    bool connected_ = false;
    std::vector<std::uint8_t> payload_;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(); }
    void TearDown() override { served_.Stop(); }
    // A failed ASSERT here leaves only this helper, not the test that called it.
    void StartServer(std::chrono::milliseconds delay = {}) {
        std::string error;
        ASSERT_TRUE(served_.Serve(delay, &error)) << error;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the client is
    // returned even when the greeting failed.
    std::unique_ptr<RawClient> Session() {
        auto client = std::make_unique<RawClient>(socket_);
        EXPECT_TRUE(client->connected());
        EXPECT_TRUE(client->Hello());
        auto greeting = client->Greeting();
        EXPECT_TRUE(greeting && greeting->result == wire::kGreetingOk);
        return client;
    }
    // A full session still works: the server kept serving.
    void ExpectServerStillServes() {
        // Numbering begins at 1 on each connection, whatever earlier sessions sent.
        auto client = Session();
        ASSERT_TRUE(client->Request(1, wire::GetFileAttributesRequest{u"\\Windows"}));
        auto reply = client->Reply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->sequence, 1u);
    }

    // Must stay ahead of the paths below, which are initialised from it in order of declaration.
    handheld::testing::ServedHandheld served_{"kelvo-remote"};
    // Holds the handheld folder and the socket, nothing of the handheld's.
    const std::filesystem::path base_ = served_.base().path();
    const std::filesystem::path dir_ = served_.dir();
    const std::filesystem::path socket_ = served_.socket();
};

// Every session taken: a new one is greeted "busy" in the client's own
// version (an older one too) and closed, probes are still answered, and a
// session whose client hangs up is free again for the next.
TEST_F(ServerTest, AFullServerGreetsBusyAndAnswersProbes) {
    std::vector<std::unique_ptr<RawClient>> sessions;
    for (;;) {
        auto client = std::make_unique<RawClient>(socket_);
        ASSERT_TRUE(client->Hello());
        const auto greeting = client->Greeting();
        ASSERT_TRUE(greeting);
        if (greeting->result != wire::kGreetingOk) {
            EXPECT_EQ(greeting->result, wire::kGreetingBusy);
            EXPECT_TRUE(client->ClosedByServer());
            break;
        }
        sessions.push_back(std::move(client));
        ASSERT_LE(sessions.size(), 1000u);
    }
    RawClient older(socket_);
    ASSERT_TRUE(older.Hello(wire::Purpose::Session, wire::kOldestProtocolVersion));
    const auto refused = older.Greeting();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->version, wire::kOldestProtocolVersion);
    EXPECT_EQ(refused->result, wire::kGreetingBusy);

    RawClient probe(socket_);
    ASSERT_TRUE(probe.Hello(wire::Purpose::Probe));
    const auto answered = probe.Greeting();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->result, wire::kGreetingOk);
    EXPECT_EQ(answered->deviceId, DeviceIdFor(dir_));

    sessions.pop_back();  // hangs up
    std::unique_ptr<RawClient> next;
    for (int tries = 0; tries < 100; ++tries) {
        next = std::make_unique<RawClient>(socket_);
        ASSERT_TRUE(next->Hello());
        const auto greeting = next->Greeting();
        ASSERT_TRUE(greeting);
        if (greeting->result == wire::kGreetingOk) break;
        next.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(next) << "the session given up was not free again";
}

TEST_F(ServerTest, ProbeAnswersTheDeviceIdAndEnds) {
    RawClient client(socket_);
    ASSERT_TRUE(client.Hello(wire::Purpose::Probe));
    auto greeting = client.Greeting();
    ASSERT_TRUE(greeting);
    // The id is the one derived from the folder; a probe is answered without opening the handheld.
    EXPECT_EQ(greeting->deviceId, DeviceIdFor(dir_));
    EXPECT_NE(greeting->deviceId, 0u);
    EXPECT_TRUE(client.ClosedByServer());
    EXPECT_EQ(served_.server()->sessionsStarted(), 0u) << "a probe is no session";
}

// A client of the first version is served as before; one newer than the
// server is told which version the server speaks.
TEST_F(ServerTest, OlderClientsAreServedInTheirVersionNewerOnesRefused) {
    struct Case {
        std::uint16_t version;
        std::uint32_t result;
        std::uint16_t answered;
    };
    // An accepted client gets its own version back, while a refused one gets the server's: version
    // 0 is answered with kProtocolVersion, not with 0.
    for (const Case& c :
         {Case{1, wire::kGreetingOk, 1},
          Case{wire::kProtocolVersion, wire::kGreetingOk, wire::kProtocolVersion},
          Case{wire::kProtocolVersion + 1, wire::kGreetingVersionMismatch, wire::kProtocolVersion},
          Case{0, wire::kGreetingVersionMismatch, wire::kProtocolVersion}}) {
        SCOPED_TRACE(c.version);
        RawClient client(socket_);
        ASSERT_TRUE(client.Hello(wire::Purpose::Session, c.version));
        const std::optional<wire::Greeting> greeting = client.Greeting();
        ASSERT_TRUE(greeting);
        EXPECT_EQ(greeting->result, c.result);
        EXPECT_EQ(greeting->version, c.answered);
        // The server ends the connection after a mismatch, so only accepted clients go on to send
        // a request.
        if (c.result != wire::kGreetingOk) continue;
        ASSERT_TRUE(client.Request(1, wire::GetFileAttributesRequest{u"\\Windows"}));
        EXPECT_TRUE(client.Reply());
    }
}

TEST_F(ServerTest, ProtocolBreachesEndTheSessionAndTheServerServesOn) {
    struct Breach {
        const char* name;
        std::function<void(RawClient&)> send;
        // Whether the greeting is exchanged first, so that the breach meets the request loop
        // rather than the hello check.
        bool afterHello;
    };
    const std::vector<std::uint8_t> oversizedHeader = {0x01, 0x10, 0x10, 0x00};
    const std::vector<std::uint8_t> emptyFrame = {0, 0, 0, 0};
    // Announces three bytes and delivers them, so the frame itself is sound; after the type byte
    // only two are left where a four-byte sequence belongs.
    const std::vector<std::uint8_t> garbage = {3, 0, 0, 0, 0x10, 0xFF, 0xFF};
    // Several of these are valid messages sent at the wrong time. A close request before the hello
    // fails to decode as a hello, and a second hello fails to decode as a request.
    const std::vector<Breach> breaches = {
        {"request before hello", [](RawClient& c) { c.Request(1, wire::CloseHandleRequest{1}); },
         false},
        {"oversized hello", [&](RawClient& c) { c.SendRaw(oversizedHeader); }, false},
        {"oversized request", [&](RawClient& c) { c.SendRaw(oversizedHeader); }, true},
        {"empty frame", [&](RawClient& c) { c.SendRaw(emptyFrame); }, true},
        {"malformed request", [&](RawClient& c) { c.SendRaw(garbage); }, true},
        {"sequence starts at 2", [](RawClient& c) { c.Request(2, wire::CloseHandleRequest{1}); },
         true},
        {"second hello", [](RawClient& c) { c.Hello(); }, true},
        {"a reply sent to the server",
         [](RawClient& c) {
             wire::OutFrame frame;
             wire::EncodeReply(wire::Reply{wire::Op::ReadFile, 1, 0, 0, 0, {}}, frame);
             c.Send(frame);
         },
         true},
    };
    for (const Breach& breach : breaches) {
        SCOPED_TRACE(breach.name);
        std::unique_ptr<RawClient> client;
        if (breach.afterHello) {
            client = Session();
        } else {
            client = std::make_unique<RawClient>(socket_);
        }
        breach.send(*client);
        // The breach must get no answer at all: an error reply would arrive as a frame and fail
        // this check.
        EXPECT_TRUE(client->ClosedByServer());
        ExpectServerStillServes();
    }
}

TEST_F(ServerTest, RepeatedSequenceNumberEndsTheSession) {
    auto client = Session();
    ASSERT_TRUE(client->Request(1, wire::GetFileAttributesRequest{u"\\Windows"}));
    ASSERT_TRUE(client->Reply());
    // After one answered request the server expects 2, so a sound request numbered 1 still ends
    // the session.
    ASSERT_TRUE(client->Request(1, wire::GetFileAttributesRequest{u"\\Windows"}));
    EXPECT_TRUE(client->ClosedByServer());
}

TEST_F(ServerTest, AClientThatVanishesFreesItsHandles) {
    // A file open for writing is locked against every other opener; once the
    // session that held it is gone, another session can open it again.
    auto first = Session();
    ASSERT_TRUE(first->Request(
        1, wire::CreateFileRequest{u"\\Windows\\Tolvane.exe", GENERIC_WRITE, 0, CREATE_ALWAYS, 0}));
    auto opened = first->Reply();
    ASSERT_TRUE(opened && opened->error == 0);

    auto second = Session();
    ASSERT_TRUE(second->Request(
        1, wire::CreateFileRequest{u"\\Windows\\Tolvane.exe", GENERIC_WRITE, 0, CREATE_ALWAYS, 0}));
    auto refused = second->Reply();
    ASSERT_TRUE(refused);
    // A sharing violation is an ordinary reply, not a breach, so the second session stays open for
    // the retries below.
    EXPECT_EQ(refused->error, ERROR_SHARING_VIOLATION);

    first.reset();  // gone without closing anything
    // The first session's thread frees the file as it unwinds, which takes
    // its time on a loaded machine: retry with a generous bound.
    std::optional<wire::Reply> retried;
    const auto giveUp = wire::Clock::now() + seconds(30);
    // Continues from 2 because the refused attempt used 1. The number must rise with each retry,
    // or the server would end the session for being out of order.
    for (std::uint32_t sequence = 2;; ++sequence) {
        ASSERT_TRUE(
            second->Request(sequence, wire::CreateFileRequest{u"\\Windows\\Tolvane.exe",
                                                              GENERIC_WRITE, 0, CREATE_ALWAYS, 0}));
        retried = second->Reply();
        ASSERT_TRUE(retried);
        // Leaves the loop on success or when time is up; the check after it tells the two apart.
        if (retried->error == 0 || wire::Clock::now() >= giveUp) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(retried->error, 0u);
}

TEST_F(ServerTest, SecondServerOnALiveSocketIsRefusedAndAStaleOneReplaced) {
    std::string error;
    // The fixture's server is listening on this path, so the second start must fail and say why.
    EXPECT_FALSE(Server::Start(ServerOptions{dir_, socket_, {}}, &error));
    EXPECT_NE(error.find("another server"), std::string::npos) << error;

    // A socket file nobody listens on, as a killed server leaves it.
    served_.Stop();
    UniqueFd stale(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Closing a bound socket leaves its file behind, and with no listener a connection to it is
    // refused.
    stale.Reset();
    StartServer();
    ExpectServerStillServes();

    const auto notSocket = base_ / "plain";
    std::ofstream(notSocket) << "x";
    EXPECT_FALSE(Server::Start(ServerOptions{dir_, notSocket, {}}, &error));
    // An ordinary file at the socket path must survive; only a dead socket may be replaced.
    EXPECT_TRUE(std::filesystem::exists(notSocket));
}

// Whoever waits for the socket file to appear can connect at once: the path
// shows only when the server listens, and no passing name is left beside it.
TEST_F(ServerTest, TheSocketAppearsOnlyWhenItAcceptsConnections) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof(address.sun_path) - 1);
    // The moment between the path appearing and the server listening would be very short, so the
    // start is repeated many times to have a chance of hitting it.
    for (int round = 0; round < 200; ++round) {
        served_.Stop();
        ASSERT_FALSE(std::filesystem::exists(socket_));
        // Connects over and over while the server starts: "no such file" until
        // the path shows, and from then on never "refused".
        std::atomic<bool> started{false};
        // Plain variables are enough: the watcher alone touches them while it runs, and the main
        // thread reads them only after join.
        int refused = 0;
        bool connected = false;
        std::thread watcher([&] {
            while (!connected) {
                // Read before connecting, so the final attempt begins after the server has
                // started. Checking the flag afterwards could end the loop on an attempt made too
                // early.
                const bool last = started;
                UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                if (connect(probe.get(), reinterpret_cast<const sockaddr*>(&address),
                            sizeof(address)) == 0)
                    connected = true;
                else if (errno == ECONNREFUSED)
                    ++refused;
                if (last) break;
            }
        });
        StartServer();
        // Reached even when the start failed, because the ASSERT in StartServer returns only from
        // that helper; the watcher therefore always gets to stop.
        started = true;
        watcher.join();
        EXPECT_TRUE(connected) << "round " << round;
        EXPECT_EQ(refused, 0) << "round " << round;
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base_))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // The exact list shows that no temporary name is left next to the socket.
    EXPECT_EQ(names, (std::vector<std::string>{"handheld", "handheld.sock"}));
}

TEST_F(ServerTest, StoppingEndsSessionsAndRemovesTheSocket) {
    auto client = Session();
    // The session is idle at this point, waiting for a request without a deadline, so stopping has
    // to wake it rather than wait for the client.
    served_.Stop();
    EXPECT_TRUE(client->ClosedByServer());
    EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST_F(ServerTest, PeersOfAnotherUserAreNotServed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to run a client as another user";
    // A socket the other user can reach, so that only the peer check stops it.
    kelvo::testing::TempFolder reachable("kelvo-peer");
    std::filesystem::permissions(reachable.path(), std::filesystem::perms::all);
    const std::filesystem::path open = reachable / "handheld.sock";
    std::string error;
    auto server = Server::Start(ServerOptions{dir_, open, {}}, &error);
    ASSERT_TRUE(server) << error;
    std::filesystem::permissions(open, std::filesystem::perms::all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setresuid(65534, 65534, 65534) != 0) _exit(3);
        RawClient client(open);
        if (!client.connected()) _exit(4);
        client.Hello();
        _exit(client.ClosedByServer() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4)
        GTEST_SKIP() << "cannot connect as another user here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user was served";
}

TEST(ServerStart, RefusesAFolderThatIsNoHandheld) {
    const kelvo::testing::TempFolder folder("kelvo-remote");
    std::string error;
    EXPECT_FALSE(
        Server::Start(ServerOptions{"/nonexistent/handheld", folder / "never.sock", {}}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace handheld::remote

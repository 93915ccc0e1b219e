#include "kelvo/wire/frame_io.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <numeric>
#include <thread>

namespace kelvo::wire {
namespace {

class SocketPair : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
    }
    void TearDown() override {
        for (int fd : fds_)
            if (fd >= 0) close(fd);
    }
    void CloseEnd(int index) {
        close(fds_[index]);
        fds_[index] = -1;
    }
    int fds_[2] = {-1, -1};
};

TEST_F(SocketPair, BigFrameWithTailArrivesWhole) {
    std::vector<std::uint8_t> block(kMaxTransferBytes);
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    OutFrame frame;
    EncodeRequest(1, WriteFileRequest{5, block}, frame);
    // Larger than the socket buffer: the sender must wait for the reader.
    std::thread sender([&] {
        EXPECT_EQ(SendFrame(fds_[0], frame, Clock::now() + std::chrono::seconds(10)), IoResult::Ok);
    });
    std::vector<std::uint8_t> payload;
    ASSERT_EQ(
        ReceiveFrame(fds_[1], payload, kMaxFramePayload, Clock::now() + std::chrono::seconds(10)),
        IoResult::Ok);
    sender.join();
    auto request = DecodeRequest(payload);
    ASSERT_TRUE(request);
    auto& write = std::get<WriteFileRequest>(request->request);
    EXPECT_TRUE(std::equal(write.data.begin(), write.data.end(), block.begin(), block.end()));
}

TEST_F(SocketPair, OversizedAndEmptyFramesAreRefusedBeforeReading) {
    const std::uint8_t oversized[4] = {0x01, 0x10, 0x10, 0x00};  // 1,052,673 bytes announced
    ASSERT_EQ(write(fds_[0], oversized, 4), 4);
    std::vector<std::uint8_t> payload;
    EXPECT_EQ(ReceiveFrame(fds_[1], payload, kMaxFramePayload, kNoDeadline), IoResult::TooLarge);
    const std::uint8_t empty[4] = {0, 0, 0, 0};
    ASSERT_EQ(write(fds_[0], empty, 4), 4);
    EXPECT_EQ(ReceiveFrame(fds_[1], payload, kMaxFramePayload, kNoDeadline), IoResult::Malformed);
}

TEST_F(SocketPair, PeerGoneEndsBothDirections) {
    const std::uint8_t partial[6] = {10, 0, 0, 0, 1, 2};  // 10 announced, 2 sent
    ASSERT_EQ(write(fds_[0], partial, 6), 6);
    CloseEnd(0);
    std::vector<std::uint8_t> payload;
    EXPECT_EQ(ReceiveFrame(fds_[1], payload, kMaxFramePayload, kNoDeadline), IoResult::Closed);
    OutFrame frame;
    EncodeRequest(1, CloseHandleRequest{1}, frame);
    EXPECT_EQ(SendFrame(fds_[1], frame, kNoDeadline), IoResult::Closed);
}

TEST_F(SocketPair, SilentPeerRunsIntoTheDeadline) {
    std::vector<std::uint8_t> payload;
    EXPECT_EQ(ReceiveFrame(fds_[1], payload, kMaxFramePayload,
                           Clock::now() + std::chrono::milliseconds(20)),
              IoResult::Timeout);
}

}  // namespace
}  // namespace kelvo::wire

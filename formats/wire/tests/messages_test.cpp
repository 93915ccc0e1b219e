#include "kelvo/wire/messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo::wire {
namespace {

std::vector<std::uint8_t> Payload(const OutFrame& frame) {
    std::vector<std::uint8_t> bytes(frame.head.begin() + kFrameHeaderBytes, frame.head.end());
    bytes.insert(bytes.end(), frame.tail.begin(), frame.tail.end());
    return bytes;
}

std::vector<std::uint8_t> EncodedRequest(std::uint32_t sequence, const Request& request) {
    OutFrame frame;
    EncodeRequest(sequence, request, frame);
    // The length prefix counts everything after itself.
    const std::uint32_t announced = static_cast<std::uint32_t>(
        frame.head[0] | (frame.head[1] << 8) | (frame.head[2] << 16) | (frame.head[3] << 24));
    EXPECT_EQ(announced, frame.size() - kFrameHeaderBytes);
    return Payload(frame);
}

const std::vector<std::uint8_t> kBlock = {1, 2, 3, 0, 255};

std::vector<Request> EveryRequest() {
    return {
        GetFileAttributesRequest{u"\\Windows\\Tolvane.exe"},
        CreateFileRequest{u"\\Windows\\x.cvs", 0x40000000u, 0, 2, 0x80},
        ReadFileRequest{7, kMaxTransferBytes},
        WriteFileRequest{7, kBlock},
        CloseHandleRequest{7},
        DeleteFileRequest{u"\\Windows\\\u0416.txt"},
        CreateProcessRequest{u"\\Windows\\Tolvane.exe", u"BackupAll"},
        RegCreateKeyRequest{0x80000002u, u"SOFTWARE\\KelvoAssistant"},
        RegOpenKeyRequest{3, u"System\\State\\Phone"},
        RegQueryValueRequest{3, u"Status", 4},
        RegSetValueRequest{3, u"CurItem", 4, kBlock},
        RegCloseKeyRequest{3},
        RegWaitForChangeRequest{3, u"BackupFlag", kMaxWaitMs, kBlock},
    };
}

TEST(Messages, EveryRequestSurvivesTheRoundTrip) {
    std::uint32_t sequence = 1;
    for (const Request& request : EveryRequest()) {
        SCOPED_TRACE(static_cast<int>(OpOf(request)));
        const std::vector<std::uint8_t> payload = EncodedRequest(sequence, request);
        std::optional<NumberedRequest> decoded = DecodeRequest(payload);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->sequence, sequence);
        EXPECT_EQ(OpOf(decoded->request), OpOf(request));
        EXPECT_EQ(EncodedRequest(sequence, decoded->request), payload);
        ++sequence;
    }
}

TEST(Messages, EveryCutOfARequestIsRefused) {
    for (const Request& request : EveryRequest()) {
        const std::vector<std::uint8_t> payload = EncodedRequest(1, request);
        for (std::size_t length = 0; length < payload.size(); ++length)
            EXPECT_FALSE(DecodeRequest(std::span(payload.data(), length)))
                << "op " << int(payload[0]) << " cut at " << length;
        std::vector<std::uint8_t> longer = payload;
        longer.push_back(0);
        EXPECT_FALSE(DecodeRequest(longer)) << "trailing byte after op " << int(payload[0]);
    }
}

TEST(Messages, LimitsAreEnforced) {
    const std::vector<std::uint8_t> block(kMaxTransferBytes + 1, 0);
    const std::u16string longText(kMaxTextBytes / 2 + 1, u'a');
    const std::vector<std::uint8_t> bigValue(kMaxValueBytes + 1, 0);
    const std::vector<Request> tooLarge = {
        ReadFileRequest{1, kMaxTransferBytes + 1},
        WriteFileRequest{1, block},
        GetFileAttributesRequest{longText},
        RegQueryValueRequest{1, u"Status", kMaxValueBytes + 1},
        RegSetValueRequest{1, u"v", 3, bigValue},
        RegWaitForChangeRequest{1, u"BackupFlag", kMaxWaitMs + 1, kBlock},
        RegWaitForChangeRequest{1, u"BackupFlag", 200, bigValue},
    };
    for (const Request& request : tooLarge)
        EXPECT_FALSE(DecodeRequest(EncodedRequest(1, request))) << "op " << int(OpOf(request));
}

TEST(Messages, OddTextLengthAndUnknownTypesAreRefused) {
    std::vector<std::uint8_t> payload = EncodedRequest(1, GetFileAttributesRequest{u"ab"});
    // type, sequence, then the text's byte count: make it odd and drop a byte.
    payload[5] = 3;
    payload.pop_back();
    EXPECT_FALSE(DecodeRequest(payload));

    for (std::uint8_t type : {std::uint8_t{0x00}, std::uint8_t{0x01}, std::uint8_t{0x17},
                              std::uint8_t{0x7F}, std::uint8_t{0x90}}) {
        std::vector<std::uint8_t> unknown = EncodedRequest(1, CloseHandleRequest{1});
        unknown[0] = type;
        EXPECT_FALSE(DecodeRequest(unknown)) << int(type);
    }
}

TEST(Messages, HelloGreetingAndReplyRoundTrip) {
    OutFrame frame;
    EncodeHello(Hello{kProtocolVersion, Purpose::Probe}, frame);
    std::optional<Hello> hello = DecodeHello(Payload(frame));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->purpose, Purpose::Probe);
    EXPECT_FALSE(DecodeRequest(Payload(frame))) << "a hello is not a request";

    EncodeGreeting(Greeting{kProtocolVersion, kGreetingOk, 0xABCD}, frame);
    std::optional<Greeting> greeting = DecodeGreeting(Payload(frame));
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->deviceId, 0xABCDu);

    Reply reply{Op::ReadFile, 9, 0, 5, 0, kBlock};
    EncodeReply(reply, frame);
    const std::vector<std::uint8_t> payload = Payload(frame);
    std::optional<Reply> decoded = DecodeReply(payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->op, Op::ReadFile);
    EXPECT_EQ(decoded->sequence, 9u);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded->data.begin(), decoded->data.end()), kBlock);
}

TEST(Messages, HelloWithWrongMagicIsRefused) {
    OutFrame frame;
    EncodeHello(Hello{}, frame);
    std::vector<std::uint8_t> payload = Payload(frame);
    payload[2] ^= 0x20;
    EXPECT_FALSE(DecodeHello(payload));
}

}  // namespace
}  // namespace kelvo::wire

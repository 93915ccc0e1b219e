// Messages of the remote API between the desktop's adapter and the
// handheld's server. The layout is described in formats/wire/PROTOCOL.md;
// this header and messages.cpp are its only encoder and decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kelvo::wire {

inline constexpr std::array<std::uint8_t, 4> kMagic = {'K', 'L', 'V', 'R'};
// Version 2 added RegWaitForChange; a server still takes version 1 hellos.
inline constexpr std::uint16_t kProtocolVersion = 2;
inline constexpr std::uint16_t kOldestProtocolVersion = 1;

// The largest block one read or write moves, and the largest frame payload
// (a block plus room for the fields around it).
inline constexpr std::uint32_t kMaxTransferBytes = 1'048'576;
inline constexpr std::uint32_t kMaxFramePayload = kMaxTransferBytes + 4096;
inline constexpr std::uint32_t kMaxTextBytes = 2048;        // paths, names, command lines
inline constexpr std::uint32_t kMaxValueBytes = 64 * 1024;  // registry value data
inline constexpr std::size_t kFrameHeaderBytes = 4;
inline constexpr std::uint32_t kMaxWaitMs = 5000;  // well inside the adapter's reply limit

enum class Purpose : std::uint8_t { Session = 0, Probe = 1 };

enum class Op : std::uint8_t {
    Hello = 0x01,
    GetFileAttributes = 0x10,
    CreateFile = 0x11,
    ReadFile = 0x12,
    WriteFile = 0x13,
    CloseHandle = 0x14,
    DeleteFile = 0x15,
    CreateProcess = 0x16,
    FindProcesses = 0x17,
    RegCreateKey = 0x20,
    RegOpenKey = 0x21,
    RegQueryValue = 0x22,
    RegSetValue = 0x23,
    RegCloseKey = 0x24,
    RegWaitForChange = 0x25,
};
inline constexpr std::uint8_t kReplyBit = 0x80;

// Result codes of the greeting.
inline constexpr std::uint32_t kGreetingOk = 0;
inline constexpr std::uint32_t kGreetingVersionMismatch = 1;
inline constexpr std::uint32_t kGreetingDeviceUnavailable = 2;
// Every session the server serves at once is taken; a client of any version
// may be told so (one that knows no result 3 takes it as any other refusal).
inline constexpr std::uint32_t kGreetingBusy = 3;

struct Hello {
    std::uint16_t version = kProtocolVersion;
    Purpose purpose = Purpose::Session;
};

struct Greeting {
    std::uint16_t version = kProtocolVersion;
    std::uint32_t result = kGreetingOk;
    std::uint32_t deviceId = 0;
};

struct GetFileAttributesRequest {
    std::u16string path;
};
struct CreateFileRequest {
    std::u16string path;
    std::uint32_t access = 0;
    std::uint32_t share = 0;
    std::uint32_t disposition = 0;
    std::uint32_t flags = 0;
};
struct ReadFileRequest {
    std::uint32_t handle = 0;
    std::uint32_t count = 0;
};
struct WriteFileRequest {
    std::uint32_t handle = 0;
    std::span<const std::uint8_t> data;
};
struct CloseHandleRequest {
    std::uint32_t handle = 0;
};
struct DeleteFileRequest {
    std::u16string path;
};
struct CreateProcessRequest {
    std::u16string image;
    std::u16string commandLine;
};
// The handheld's live processes whose image file name is exactly `image`.
struct FindProcessesRequest {
    std::u16string image;
};
struct RegCreateKeyRequest {
    std::uint32_t parent = 0;
    std::u16string subkey;
};
struct RegOpenKeyRequest {
    std::uint32_t parent = 0;
    std::u16string subkey;
};
struct RegQueryValueRequest {
    std::uint32_t key = 0;
    std::u16string name;
    std::uint32_t capacity = 0;
};
struct RegSetValueRequest {
    std::uint32_t key = 0;
    std::u16string name;
    std::uint32_t type = 0;
    std::span<const std::uint8_t> data;
};
struct RegCloseKeyRequest {
    std::uint32_t key = 0;
};
// Answered once the value `name` of `key` no longer holds `seen` (another
// value, removed, unreadable), or after `longestMs` when it still does.
struct RegWaitForChangeRequest {
    std::uint32_t key = 0;
    std::u16string name;
    std::uint32_t longestMs = 0;
    std::span<const std::uint8_t> seen;
};

using Request =
    std::variant<GetFileAttributesRequest, CreateFileRequest, ReadFileRequest, WriteFileRequest,
                 CloseHandleRequest, DeleteFileRequest, CreateProcessRequest, FindProcessesRequest,
                 RegCreateKeyRequest, RegOpenKeyRequest, RegQueryValueRequest, RegSetValueRequest,
                 RegCloseKeyRequest, RegWaitForChangeRequest>;

Op OpOf(const Request& request);

struct NumberedRequest {
    std::uint32_t sequence = 0;
    Request request;
};

// Every reply has the same shape; PROTOCOL.md says what `value`, `extra`
// and `data` hold for each call. `data` views the received payload.
struct Reply {
    Op op = Op::Hello;
    std::uint32_t sequence = 0;
    std::uint32_t error = 0;  // Win32 error code, 0 on success
    std::uint32_t value = 0;
    std::uint32_t extra = 0;
    std::span<const std::uint8_t> data;
};

// A frame ready to send: `head` holds the length prefix and every field but
// a trailing block of bytes, which stays in `tail` so that large blocks are
// sent from where they lie without a copy.
struct OutFrame {
    std::vector<std::uint8_t> head;
    std::span<const std::uint8_t> tail;
    std::size_t size() const { return head.size() + tail.size(); }
};

// The data of a FindProcesses reply: for each process, in the order they
// were started, u32 process id and text command line.
struct ProcessListEntry {
    std::uint32_t processId = 0;
    std::u16string commandLine;
    bool operator==(const ProcessListEntry&) const = default;
};
std::vector<std::uint8_t> EncodeProcessList(std::span<const ProcessListEntry> processes);
std::optional<std::vector<ProcessListEntry>> DecodeProcessList(std::span<const std::uint8_t> data);

void EncodeHello(const Hello& hello, OutFrame& out);
void EncodeGreeting(const Greeting& greeting, OutFrame& out);
void EncodeRequest(std::uint32_t sequence, const Request& request, OutFrame& out);
void EncodeReply(const Reply& reply, OutFrame& out);

// Decoders take one frame's payload (without the length prefix). Empty when
// the payload is not exactly one well-formed message of that kind.
std::optional<Hello> DecodeHello(std::span<const std::uint8_t> payload);
std::optional<Greeting> DecodeGreeting(std::span<const std::uint8_t> payload);
std::optional<NumberedRequest> DecodeRequest(std::span<const std::uint8_t> payload);
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> payload);

}  // namespace kelvo::wire

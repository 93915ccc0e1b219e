#include "kelvo/wire/messages.h"

#include <type_traits>

#include "kelvo/wire/bytes.h"

namespace kelvo::wire {
namespace {

template <class>
inline constexpr bool kAlwaysFalse [[maybe_unused]] = false;

// Starts a frame: room for the length prefix, then the message type.
ByteWriter BeginFrame(OutFrame& out, std::uint8_t type) {
    out.head.clear();
    out.tail = {};
    ByteWriter writer(out.head);
    writer.U32(0);
    writer.U8(type);
    return writer;
}

// Sends `bytes` as the frame's last field without copying it.
void TailBytes(ByteWriter& writer, OutFrame& out, std::span<const std::uint8_t> bytes) {
    writer.U32(static_cast<std::uint32_t>(bytes.size()));
    out.tail = bytes;
}

void EndFrame(ByteWriter& writer, OutFrame& out) {
    writer.PatchU32(0, static_cast<std::uint32_t>(out.size() - kFrameHeaderBytes));
}

bool ReadMagic(ByteReader& reader) {
    for (std::uint8_t expected : kMagic)
        if (reader.U8() != expected) return false;
    return reader.ok();
}

void WriteMagic(ByteWriter& writer) {
    for (std::uint8_t byte : kMagic) writer.U8(byte);
}

}  // namespace

Op OpOf(const Request& request) {
    return std::visit(
        [](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, GetFileAttributesRequest>)
                return Op::GetFileAttributes;
            else if constexpr (std::is_same_v<T, CreateFileRequest>)
                return Op::CreateFile;
            else if constexpr (std::is_same_v<T, ReadFileRequest>)
                return Op::ReadFile;
            else if constexpr (std::is_same_v<T, WriteFileRequest>)
                return Op::WriteFile;
            else if constexpr (std::is_same_v<T, CloseHandleRequest>)
                return Op::CloseHandle;
            else if constexpr (std::is_same_v<T, DeleteFileRequest>)
                return Op::DeleteFile;
            else if constexpr (std::is_same_v<T, CreateProcessRequest>)
                return Op::CreateProcess;
            else if constexpr (std::is_same_v<T, FindProcessesRequest>)
                return Op::FindProcesses;
            else if constexpr (std::is_same_v<T, RegCreateKeyRequest>)
                return Op::RegCreateKey;
            else if constexpr (std::is_same_v<T, RegOpenKeyRequest>)
                return Op::RegOpenKey;
            else if constexpr (std::is_same_v<T, RegQueryValueRequest>)
                return Op::RegQueryValue;
            else if constexpr (std::is_same_v<T, RegSetValueRequest>)
                return Op::RegSetValue;
            else if constexpr (std::is_same_v<T, RegCloseKeyRequest>)
                return Op::RegCloseKey;
            else if constexpr (std::is_same_v<T, RegWaitForChangeRequest>)
                return Op::RegWaitForChange;
            else
                static_assert(kAlwaysFalse<T>);
        },
        request);
}

void EncodeHello(const Hello& hello, OutFrame& out) {
    ByteWriter writer = BeginFrame(out, static_cast<std::uint8_t>(Op::Hello));
    WriteMagic(writer);
    writer.U16(hello.version);
    writer.U8(static_cast<std::uint8_t>(hello.purpose));
    EndFrame(writer, out);
}

void EncodeGreeting(const Greeting& greeting, OutFrame& out) {
    ByteWriter writer = BeginFrame(out, static_cast<std::uint8_t>(Op::Hello) | kReplyBit);
    WriteMagic(writer);
    writer.U16(greeting.version);
    writer.U32(greeting.result);
    writer.U32(greeting.deviceId);
    EndFrame(writer, out);
}

void EncodeRequest(std::uint32_t sequence, const Request& request, OutFrame& out) {
    ByteWriter writer = BeginFrame(out, static_cast<std::uint8_t>(OpOf(request)));
    writer.U32(sequence);
    std::visit(
        [&](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, GetFileAttributesRequest> ||
                          std::is_same_v<T, DeleteFileRequest>) {
                writer.Text(r.path);
            } else if constexpr (std::is_same_v<T, CreateFileRequest>) {
                writer.Text(r.path);
                writer.U32(r.access);
                writer.U32(r.share);
                writer.U32(r.disposition);
                writer.U32(r.flags);
            } else if constexpr (std::is_same_v<T, ReadFileRequest>) {
                writer.U32(r.handle);
                writer.U32(r.count);
            } else if constexpr (std::is_same_v<T, WriteFileRequest>) {
                writer.U32(r.handle);
                TailBytes(writer, out, r.data);
            } else if constexpr (std::is_same_v<T, CloseHandleRequest>) {
                writer.U32(r.handle);
            } else if constexpr (std::is_same_v<T, CreateProcessRequest>) {
                writer.Text(r.image);
                writer.Text(r.commandLine);
            } else if constexpr (std::is_same_v<T, FindProcessesRequest>) {
                writer.Text(r.image);
            } else if constexpr (std::is_same_v<T, RegCreateKeyRequest> ||
                                 std::is_same_v<T, RegOpenKeyRequest>) {
                writer.U32(r.parent);
                writer.Text(r.subkey);
            } else if constexpr (std::is_same_v<T, RegQueryValueRequest>) {
                writer.U32(r.key);
                writer.Text(r.name);
                writer.U32(r.capacity);
            } else if constexpr (std::is_same_v<T, RegSetValueRequest>) {
                writer.U32(r.key);
                writer.Text(r.name);
                writer.U32(r.type);
                TailBytes(writer, out, r.data);
            } else if constexpr (std::is_same_v<T, RegCloseKeyRequest>) {
                writer.U32(r.key);
            } else if constexpr (std::is_same_v<T, RegWaitForChangeRequest>) {
                writer.U32(r.key);
                writer.Text(r.name);
                writer.U32(r.longestMs);
                TailBytes(writer, out, r.seen);
            } else {
                static_assert(kAlwaysFalse<T>);
            }
        },
        request);
    EndFrame(writer, out);
}

std::vector<std::uint8_t> EncodeProcessList(std::span<const ProcessListEntry> processes) {
    std::vector<std::uint8_t> data;
    ByteWriter writer(data);
    for (const ProcessListEntry& process : processes) {
        // The rest would not fit in one reply; the first ones are what counts.
        if (data.size() + 8 + 2 * process.commandLine.size() > kMaxTransferBytes) break;
        writer.U32(process.processId);
        writer.Text(process.commandLine.substr(0, kMaxTextBytes / 2));
    }
    return data;
}

std::optional<std::vector<ProcessListEntry>> DecodeProcessList(std::span<const std::uint8_t> data) {
    ByteReader reader(data);
    std::vector<ProcessListEntry> processes;
    while (!reader.AtEnd()) {
        ProcessListEntry process;
        process.processId = reader.U32();
        process.commandLine = reader.Text(kMaxTextBytes);
        if (!reader.ok()) return std::nullopt;
        processes.push_back(std::move(process));
    }
    return processes;
}

void EncodeReply(const Reply& reply, OutFrame& out) {
    ByteWriter writer =
        BeginFrame(out, static_cast<std::uint8_t>(static_cast<std::uint8_t>(reply.op) | kReplyBit));
    writer.U32(reply.sequence);
    writer.U32(reply.error);
    writer.U32(reply.value);
    writer.U32(reply.extra);
    TailBytes(writer, out, reply.data);
    EndFrame(writer, out);
}

std::optional<Hello> DecodeHello(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    if (reader.U8() != static_cast<std::uint8_t>(Op::Hello) || !ReadMagic(reader))
        return std::nullopt;
    Hello hello;
    hello.version = reader.U16();
    const std::uint8_t purpose = reader.U8();
    if (!reader.AtEnd() || purpose > static_cast<std::uint8_t>(Purpose::Probe)) return std::nullopt;
    hello.purpose = static_cast<Purpose>(purpose);
    return hello;
}

std::optional<Greeting> DecodeGreeting(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    if (reader.U8() != (static_cast<std::uint8_t>(Op::Hello) | kReplyBit) || !ReadMagic(reader))
        return std::nullopt;
    Greeting greeting;
    greeting.version = reader.U16();
    greeting.result = reader.U32();
    greeting.deviceId = reader.U32();
    if (!reader.AtEnd()) return std::nullopt;
    return greeting;
}

std::optional<NumberedRequest> DecodeRequest(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    const auto op = static_cast<Op>(reader.U8());
    NumberedRequest numbered;
    numbered.sequence = reader.U32();
    switch (op) {
        case Op::GetFileAttributes:
            numbered.request = GetFileAttributesRequest{reader.Text(kMaxTextBytes)};
            break;
        case Op::DeleteFile:
            numbered.request = DeleteFileRequest{reader.Text(kMaxTextBytes)};
            break;
        case Op::CreateFile: {
            CreateFileRequest r;
            r.path = reader.Text(kMaxTextBytes);
            r.access = reader.U32();
            r.share = reader.U32();
            r.disposition = reader.U32();
            r.flags = reader.U32();
            numbered.request = std::move(r);
            break;
        }
        case Op::ReadFile: {
            ReadFileRequest r;
            r.handle = reader.U32();
            r.count = reader.U32();
            if (r.count > kMaxTransferBytes) return std::nullopt;
            numbered.request = r;
            break;
        }
        case Op::WriteFile: {
            WriteFileRequest r;
            r.handle = reader.U32();
            r.data = reader.Bytes(kMaxTransferBytes);
            numbered.request = r;
            break;
        }
        case Op::CloseHandle:
            numbered.request = CloseHandleRequest{reader.U32()};
            break;
        case Op::CreateProcess: {
            CreateProcessRequest r;
            r.image = reader.Text(kMaxTextBytes);
            r.commandLine = reader.Text(kMaxTextBytes);
            numbered.request = std::move(r);
            break;
        }
        case Op::FindProcesses:
            numbered.request = FindProcessesRequest{reader.Text(kMaxTextBytes)};
            break;
        case Op::RegCreateKey:
        case Op::RegOpenKey: {
            const std::uint32_t parent = reader.U32();
            std::u16string subkey = reader.Text(kMaxTextBytes);
            if (op == Op::RegCreateKey)
                numbered.request = RegCreateKeyRequest{parent, std::move(subkey)};
            else
                numbered.request = RegOpenKeyRequest{parent, std::move(subkey)};
            break;
        }
        case Op::RegQueryValue: {
            RegQueryValueRequest r;
            r.key = reader.U32();
            r.name = reader.Text(kMaxTextBytes);
            r.capacity = reader.U32();
            if (r.capacity > kMaxValueBytes) return std::nullopt;
            numbered.request = std::move(r);
            break;
        }
        case Op::RegSetValue: {
            RegSetValueRequest r;
            r.key = reader.U32();
            r.name = reader.Text(kMaxTextBytes);
            r.type = reader.U32();
            r.data = reader.Bytes(kMaxValueBytes);
            numbered.request = std::move(r);
            break;
        }
        case Op::RegCloseKey:
            numbered.request = RegCloseKeyRequest{reader.U32()};
            break;
        case Op::RegWaitForChange: {
            RegWaitForChangeRequest r;
            r.key = reader.U32();
            r.name = reader.Text(kMaxTextBytes);
            r.longestMs = reader.U32();
            r.seen = reader.Bytes(kMaxValueBytes);
            if (r.longestMs > kMaxWaitMs) return std::nullopt;
            numbered.request = std::move(r);
            break;
        }
        default:
            return std::nullopt;
    }
    if (!reader.AtEnd()) return std::nullopt;
    return numbered;
}

std::optional<Reply> DecodeReply(std::span<const std::uint8_t> payload) {
    ByteReader reader(payload);
    const std::uint8_t type = reader.U8();
    if ((type & kReplyBit) == 0) return std::nullopt;
    Reply reply;
    reply.op = static_cast<Op>(type & 0x7Fu);
    if (reply.op == Op::Hello) return std::nullopt;
    reply.sequence = reader.U32();
    reply.error = reader.U32();
    reply.value = reader.U32();
    reply.extra = reader.U32();
    reply.data = reader.Bytes(kMaxTransferBytes);
    if (!reader.AtEnd()) return std::nullopt;
    return reply;
}

}  // namespace kelvo::wire

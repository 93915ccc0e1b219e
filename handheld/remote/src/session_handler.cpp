#include "session_handler.h"

#include <algorithm>
#include <thread>
#include <type_traits>
#include <variant>

namespace handheld::remote {
namespace wire = kelvo::wire;
namespace {

constexpr std::uint32_t kErrorTooManyOpenFiles = 4;
constexpr std::uint32_t kRegCreatedNewKey = 1;
constexpr std::uint32_t kRegOpenedExistingKey = 2;

bool IsHive(std::uint32_t handle) {
    return handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER;
}

// Relies on the platform's dispositions being consecutive, from CREATE_NEW (1) to
// TRUNCATE_EXISTING (5), so 0 and 6 are both refused.
bool IsKnownDisposition(std::uint32_t disposition) {
    return disposition >= CREATE_NEW && disposition <= TRUNCATE_EXISTING;
}

}  // namespace

SessionHandler::SessionHandler(Handheld& device, Pause pause)
    : device_(device), pause_(std::move(pause)) {
    if (!pause_)
        pause_ = [](std::chrono::microseconds time) {
            std::this_thread::sleep_for(time);
            return true;
        };
}

wire::Reply SessionHandler::Handle(const wire::Request& request) {
    // The overload is picked at compile time for each alternative of the variant; a new request
    // type without an On that accepts it does not build.
    const Result result = std::visit([this](const auto& r) { return On(r); }, request);
    // The sequence is left for the session loop, which copies it from the request before encoding.
    wire::Reply reply;
    reply.op = wire::OpOf(request);
    reply.error = result.error;
    reply.value = result.value;
    reply.extra = result.extra;
    reply.data = result.data;
    return reply;
}

SessionHandler::Result SessionHandler::On(const wire::GetFileAttributesRequest& r) {
    // The attribute call gives no reason for a failure, so each failure becomes
    // ERROR_FILE_NOT_FOUND, with INVALID_FILE_ATTRIBUTES still passed on as the value.
    const std::uint32_t attributes = device_.fileSystem().Attributes(r.path);
    return {attributes == INVALID_FILE_ATTRIBUTES ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS,
            attributes};
}

SessionHandler::Result SessionHandler::On(const wire::CreateFileRequest& r) {
    // Only the two generic rights are accepted, alone or together. GENERIC_READ | 1 masks down to
    // GENERIC_READ, differs from what was asked and is refused rather than silently narrowed.
    const std::uint32_t access = r.access & (GENERIC_READ | GENERIC_WRITE);
    if (access == 0 || access != r.access || !IsKnownDisposition(r.disposition))
        return {ERROR_INVALID_PARAMETER};
    std::uint32_t error = ERROR_SUCCESS;
    std::optional<File> file = device_.fileSystem().Open(r.path, access, r.disposition, &error);
    // A failed open that left no error code still has to reach the client as a failure; otherwise
    // it would read success with handle 0.
    if (!file) return {error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND};
    std::optional<std::uint32_t> handle = files_.Add(std::move(*file));
    if (!handle) return {kErrorTooManyOpenFiles};
    return {ERROR_SUCCESS, *handle};
}

SessionHandler::Result SessionHandler::On(const wire::ReadFileRequest& r) {
    File* file = files_.Find(r.handle);
    if (file == nullptr) return {ERROR_INVALID_HANDLE};
    if (readRoom_ < r.count) {
        readBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(r.count);
        readRoom_ = r.count;
    }
    std::size_t count = 0;
    if (!file->Read(std::span(readBuffer_.get(), r.count), count)) return {file->LastError()};
    return {ERROR_SUCCESS, static_cast<std::uint32_t>(count), 0,
            std::span(readBuffer_.get(), count)};
}

SessionHandler::Result SessionHandler::On(const wire::WriteFileRequest& r) {
    File* file = files_.Find(r.handle);
    if (file == nullptr) return {ERROR_INVALID_HANDLE};
    std::size_t count = 0;
    // A failed write still reports the count it was given, so the client can tell how far it got.
    if (!file->Write(r.data, count)) return {file->LastError(), static_cast<std::uint32_t>(count)};
    return {ERROR_SUCCESS, static_cast<std::uint32_t>(count)};
}

SessionHandler::Result SessionHandler::On(const wire::CloseHandleRequest& r) {
    return {files_.Remove(r.handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE};
}

SessionHandler::Result SessionHandler::On(const wire::DeleteFileRequest& r) {
    return {device_.fileSystem().DeleteFile(r.path)};
}

SessionHandler::Result SessionHandler::On(const wire::CreateProcessRequest& r) {
    std::uint32_t error = ERROR_SUCCESS;
    // The caller never waits on the process; the handle goes when this returns
    // and the process runs on by itself.
    std::optional<ProcessHandle> process =
        device_.processes().Start(r.image, r.commandLine, &error);
    if (!process) return {error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND};
    return {ERROR_SUCCESS, process->processId()};
}

SessionHandler::Result SessionHandler::On(const wire::FindProcessesRequest& r) {
    std::vector<wire::ProcessListEntry> found;
    for (const ProcessEntry& process : device_.processes().Snapshot())
        if (process.imageName == r.image) found.push_back({process.processId, process.commandLine});
    // Encoded into a member because the result only views the bytes; a local vector would be gone
    // before the reply is sent.
    processList_ = wire::EncodeProcessList(found);
    return {ERROR_SUCCESS, static_cast<std::uint32_t>(found.size()), 0, processList_};
}

SessionHandler::Result SessionHandler::OpenSubkey(std::uint32_t parent, std::u16string_view subkey,
                                                  bool create) {
    RegKey opened;
    bool created = false;
    std::uint32_t error = ERROR_SUCCESS;
    // A hive goes through the device's registry, any other parent must be a key this session
    // opened, and an unknown number fails before anything is created.
    if (IsHive(parent)) {
        error = create ? device_.registry().CreateKey(parent, subkey, opened, &created)
                       : device_.registry().OpenKey(parent, subkey, opened);
    } else if (const RegKey* key = keys_.Find(parent)) {
        error = create ? key->CreateKey(subkey, opened, &created) : key->OpenKey(subkey, opened);
    } else {
        return {ERROR_INVALID_HANDLE};
    }
    if (error != ERROR_SUCCESS) return {error};
    std::optional<std::uint32_t> handle = keys_.Add(std::move(opened));
    if (!handle) return {kErrorTooManyOpenFiles};
    // `created` stays false on the plain open path, so the extra value then says existing key;
    // only a create that made the key reports a new one.
    return {ERROR_SUCCESS, *handle, created ? kRegCreatedNewKey : kRegOpenedExistingKey};
}

SessionHandler::Result SessionHandler::On(const wire::RegCreateKeyRequest& r) {
    return OpenSubkey(r.parent, r.subkey, true);
}

SessionHandler::Result SessionHandler::On(const wire::RegOpenKeyRequest& r) {
    return OpenSubkey(r.parent, r.subkey, false);
}

// The result points either at the caller's scratch or into the key table, so it must not be used
// after scratch goes or the table changes.
const RegKey* SessionHandler::KeyFor(std::uint32_t handle, RegKey& scratch, std::uint32_t& error) {
    if (IsHive(handle)) {
        error = device_.registry().OpenKey(handle, u"", scratch);
        return error == ERROR_SUCCESS ? &scratch : nullptr;
    }
    const RegKey* key = keys_.Find(handle);
    error = key != nullptr ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    return key;
}

SessionHandler::Result SessionHandler::On(const wire::RegQueryValueRequest& r) {
    RegKey scratch;
    std::uint32_t error = ERROR_SUCCESS;
    const RegKey* key = KeyFor(r.key, scratch, error);
    if (key == nullptr) return {error};
    // Starts from an empty value so nothing of an earlier query lingers. It is a member because
    // the reply's data views it.
    queried_ = RegValue{};
    error = key->QueryValue(r.name, queried_);
    if (error != ERROR_SUCCESS) return {error};
    const auto size = static_cast<std::uint32_t>(queried_.data.size());
    // Like the platform: the type and the size needed, and no data when the
    // caller's buffer is too small.
    if (size > r.capacity) return {ERROR_MORE_DATA, queried_.type, size};
    // An exact fit succeeds: a 4-byte value with capacity 4 is returned whole, while capacity 2
    // gets ERROR_MORE_DATA and 4 as the size needed.
    return {ERROR_SUCCESS, queried_.type, size, queried_.data};
}

SessionHandler::Result SessionHandler::On(const wire::RegSetValueRequest& r) {
    RegKey scratch;
    std::uint32_t error = ERROR_SUCCESS;
    const RegKey* key = KeyFor(r.key, scratch, error);
    if (key == nullptr) return {error};
    return {key->SetValue(r.name, r.type, r.data)};
}

SessionHandler::Result SessionHandler::On(const wire::RegWaitForChangeRequest& r) {
    RegKey scratch;
    std::uint32_t error = ERROR_SUCCESS;
    const RegKey* key = KeyFor(r.key, scratch, error);
    if (key == nullptr) return {error};
    using Clock = std::chrono::steady_clock;
    using std::chrono::microseconds;
    const microseconds longest = std::chrono::milliseconds(r.longestMs);
    const Clock::time_point deadline = Clock::now() + longest;
    // Over when the clock or the pauses taken say so, whichever comes first.
    microseconds paused{0};
    for (;;) {
        RegValue now;
        // A value that cannot be read has changed too: the caller's reading
        // tells why.
        if (key->QueryValue(r.name, now) != ERROR_SUCCESS || !std::ranges::equal(now.data, r.seen))
            return {ERROR_SUCCESS, WAIT_OBJECT_0};
        const microseconds left =
            std::min(std::chrono::ceil<microseconds>(deadline - Clock::now()), longest - paused);
        if (left.count() <= 0) return {ERROR_SUCCESS, WAIT_TIMEOUT};
        const microseconds step = std::min(kWaitStep, left);
        if (!pause_(step)) return {ERROR_SUCCESS, WAIT_TIMEOUT};
        paused += step;
    }
}

SessionHandler::Result SessionHandler::On(const wire::RegCloseKeyRequest& r) {
    // Hives hold no table entry, so closing one succeeds without effect, however often it is done.
    if (IsHive(r.key)) return {ERROR_SUCCESS};
    return {keys_.Remove(r.key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE};
}

}  // namespace handheld::remote

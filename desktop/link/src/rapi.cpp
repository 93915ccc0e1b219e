/*
 * Turns file, registry and process calls into single wire requests over the process-wide
 * connection, and the replies into Win32-style results. Calls that take a handle or key unpack it
 * and check the arguments before anything is sent; Ask then sends the request, and a callback
 * fills the caller's outputs before the call returns. Opening something packs the connection's
 * generation into the new handle, and later calls pass it back so that Call can compare it. Such
 * requests need a session whose start-up has succeeded, so CeRapiInitEx and a completed
 * WaitForRapiEvent come first.
 */
#include <kelvo/link/rapi.h>

#include <cstring>

#include "remote_connection.h"

namespace kelvo::link {
namespace {

// One per thread, so an error must be read on the thread that made the call. Ask overwrites it
// each time, with 0 on success; the start-up, wait, probe and uninit calls leave it alone.
thread_local std::uint32_t lastError = 0;

using base::win32::ERROR_INVALID_HANDLE;
using base::win32::ERROR_INVALID_PARAMETER;
using base::win32::ERROR_NOT_CONNECTED;

// Handles carry the generation of their connection in the upper half and
// the server's number in the lower, so a handle from before a reconnect is
// refused instead of naming some other object of the new session.
struct Remote {
    // Zero means no particular connection: Call then skips its generation check and uses the
    // current session.
    std::uint32_t generation = 0;
    std::uint32_t number = 0;
};

// Widened before the shift, because shifting a 32-bit value by 32 is undefined. Generation 3 and
// number 5 give 0x0000000300000005.
std::uint64_t Pack(std::uint32_t generation, std::uint32_t number) {
    return (static_cast<std::uint64_t>(generation) << 32) | number;
}

std::optional<Remote> UnpackHandle(CeHandle handle) {
    if (handle <= 0) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(handle);
    Remote remote{static_cast<std::uint32_t>(bits >> 32),
                  static_cast<std::uint32_t>(bits & 0xFFFFFFFFu)};
    // A bare 5 would unpack to generation 0 and number 5, and generation 0 would pass Call's check
    // on any session, so it is refused here.
    if (remote.generation == 0 || remote.number == 0) return std::nullopt;
    return remote;
}

// Predefined keys go as they are, with no generation.
std::optional<Remote> UnpackKey(HKey key) {
    // Tested before the general unpacking: these constants were not handed out by a session, so
    // they hold across reconnects.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return Remote{0, static_cast<std::uint32_t>(key)};
    return UnpackHandle(static_cast<CeHandle>(key));
}

// CeRegWaitForChange checks its timeout against the public limit before sending, so both sides
// must agree. Call gives up on a reply after ten seconds, so a change to this limit has to be
// weighed against that one.
static_assert(kMaxRegWaitMs == wire::kMaxWaitMs);

RemoteConnection& Connection() { return RemoteConnection::Instance(); }

// One call; `onReply` runs only when a reply came back. False with the last
// error set when the call failed on the way or the handheld refused it.
bool Ask(std::uint32_t generation, const wire::Request& request,
         const std::function<void(const wire::Reply&, std::uint32_t)>& onReply = {}) {
    // Stands unless a reply arrives, so a missing session, an outdated generation and a connection
    // lost during the call all report the same error.
    std::uint32_t error = ERROR_NOT_CONNECTED;
    Connection().Call(generation, request,
                      [&](const wire::Reply& reply, std::uint32_t replyGeneration) {
                          // The handler also runs for replies that carry an error; one that must
                          // leave its output alone on failure has to test reply.error itself.
                          error = reply.error;
                          if (onReply) onReply(reply, replyGeneration);
                      });
    // Stored on success too, which clears an older error. The registry functions rely on this and
    // return lastError straight after Ask.
    lastError = error;
    return error == 0;
}

std::int32_t AsLong(std::uint32_t error) { return static_cast<std::int32_t>(error); }

}  // namespace

// Takes effect at the next probe or start-up; a session already open keeps its socket. An empty
// optional goes back to the default path lookup.
void SetDeviceSocketPath(std::optional<std::filesystem::path> path) {
    Connection().SetSocketPath(std::move(path));
}

// Uses a short connection of its own, so it works without a session. 0 means that no server gave a
// valid greeting.
std::uint32_t CeGetDeviceId() { return Connection().ProbeDeviceId(); }

// S_OK means only that the attempt was recorded, even when nobody listens; the outcome comes
// through WaitForRapiEvent. `init` must stay alive until the last such wait, which writes
// hrRapiInit into it. A failed attempt still counts as initialized, so CeRapiUninit has to come
// before a retry.
std::int32_t CeRapiInitEx(RapiInit* init) { return Connection().StartInit(init); }

// WAIT_OBJECT_0 says that the start-up has ended, not that it worked: check hrRapiInit. After a
// timeout the start-up goes on and can be waited for again.
std::uint32_t WaitForRapiEvent(RapiEvent event, std::uint32_t timeoutMs) {
    return Connection().WaitForInit(event, timeoutMs);
}

std::int32_t CeRapiUninit() {
    // May block: an idle session gets up to five seconds to end in order, while a running start-up
    // or call is cut off and then waited for. Without a session it returns at once.
    Connection().Shutdown();
    return S_OK;
}

std::uint32_t CeGetFileAttributes(std::u16string_view path) {
    std::uint32_t attributes = INVALID_FILE_ATTRIBUTES;
    Ask(0, wire::GetFileAttributesRequest{std::u16string(path)},
        [&](const wire::Reply& reply, std::uint32_t) {
            if (reply.error == 0) attributes = reply.value;
        });
    return attributes;
}

CeHandle CeCreateFile(std::u16string_view path, std::uint32_t access, std::uint32_t shareMode,
                      std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) {
    CeHandle handle = INVALID_HANDLE_VALUE;
    Ask(0,
        wire::CreateFileRequest{std::u16string(path), access, shareMode, creationDisposition,
                                flagsAndAttributes},
        [&](const wire::Reply& reply, std::uint32_t generation) {
            // The generation is that of the connection that replied, so the handle stays bound to
            // it even if a new session starts before the caller uses it.
            if (reply.error == 0) handle = static_cast<CeHandle>(Pack(generation, reply.value));
        });
    return handle;
}

bool CeReadFile(CeHandle file, void* buffer, std::uint32_t toRead, std::uint32_t* read) {
    if (read != nullptr) *read = 0;
    const std::optional<Remote> remote = UnpackHandle(file);
    if (!remote || (buffer == nullptr && toRead > 0) || toRead > wire::kMaxTransferBytes) {
        // A bad handle takes precedence: with both a bad handle and a null buffer the caller sees
        // ERROR_INVALID_HANDLE.
        lastError = remote ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        return false;
    }
    return Ask(remote->generation, wire::ReadFileRequest{remote->number, toRead},
               [&](const wire::Reply& reply, std::uint32_t) {
                   // Bounded by the caller's request, not by the reply: 10 bytes arriving for a
                   // toRead of 4 copy 4 and report 4. A null buffer passes the check above only
                   // with toRead 0, and then nothing is copied.
                   const std::size_t count = std::min<std::size_t>(reply.data.size(), toRead);
                   if (count > 0) std::memcpy(buffer, reply.data.data(), count);
                   if (read != nullptr) *read = static_cast<std::uint32_t>(count);
               });
}

bool CeWriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite, std::uint32_t* written) {
    if (written != nullptr) *written = 0;
    const std::optional<Remote> remote = UnpackHandle(file);
    if (!remote || (buffer == nullptr && toWrite > 0) || toWrite > wire::kMaxTransferBytes) {
        lastError = remote ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
        return false;
    }
    // Only a view of the caller's buffer; Ask is done with sending when it returns, so the buffer
    // need not outlive this call.
    const std::span<const std::uint8_t> data(static_cast<const std::uint8_t*>(buffer), toWrite);
    return Ask(remote->generation, wire::WriteFileRequest{remote->number, data},
               [&](const wire::Reply& reply, std::uint32_t) {
                   if (written != nullptr) *written = reply.value;
               });
}

// A handle from an earlier session unpacks well but is turned away by Call, so it yields
// ERROR_NOT_CONNECTED rather than ERROR_INVALID_HANDLE.
bool CeCloseHandle(CeHandle handle) {
    const std::optional<Remote> remote = UnpackHandle(handle);
    if (!remote) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    return Ask(remote->generation, wire::CloseHandleRequest{remote->number});
}

bool CeDeleteFile(std::u16string_view path) {
    return Ask(0, wire::DeleteFileRequest{std::u16string(path)});
}

bool CeCreateProcess(std::u16string_view imagePath, std::u16string_view commandLine,
                     ProcessInformation* info) {
    // Reset first so that a failed start cannot leave the id of an earlier process in a reused
    // record.
    if (info != nullptr) *info = ProcessInformation{};
    return Ask(0,
               wire::CreateProcessRequest{std::u16string(imagePath), std::u16string(commandLine)},
               [&](const wire::Reply& reply, std::uint32_t) {
                   // The handles are never waited on or used: only the id is real.
                   if (info != nullptr && reply.error == 0) info->dwProcessId = reply.value;
               });
}

bool CeFindProcesses(std::u16string_view imageName, std::vector<CeProcess>* found) {
    if (found != nullptr) found->clear();
    // Kept apart from Ask's result, which covers only the trip and the server's error code, not
    // whether the list could be read.
    bool decoded = false;
    const bool answered = Ask(0, wire::FindProcessesRequest{std::u16string(imageName)},
                              [&](const wire::Reply& reply, std::uint32_t) {
                                  if (reply.error != 0) return;
                                  const auto processes = wire::DecodeProcessList(reply.data);
                                  if (!processes) return;
                                  // Set before the null test, so a caller without a vector still
                                  // gets true. An empty list counts as success as well.
                                  decoded = true;
                                  if (found == nullptr) return;
                                  for (const wire::ProcessListEntry& process : *processes)
                                      found->push_back({process.processId, process.commandLine});
                              });
    // Ask has just stored 0 for this reply, so without this line a false result would come with no
    // error.
    if (answered && !decoded) lastError = ERROR_INVALID_PARAMETER;
    return answered && decoded;
}

namespace {

// Shared by opening and creating. The code is both returned and kept in lastError, and `*result`
// is 0 on every failure.
std::int32_t OpenOrCreateKey(HKey key, std::u16string_view subkey, HKey* result,
                             std::uint32_t* disposition, bool create) {
    if (result != nullptr) *result = 0;
    const std::optional<Remote> parent = UnpackKey(key);
    if (!parent || result == nullptr)
        return AsLong(lastError = parent ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    // Both arms are wrapped in wire::Request because the two request types differ and the
    // conditional needs one common type.
    wire::Request request =
        create ? wire::Request{wire::RegCreateKeyRequest{parent->number, std::u16string(subkey)}}
               : wire::Request{wire::RegOpenKeyRequest{parent->number, std::u16string(subkey)}};
    Ask(parent->generation, request, [&](const wire::Reply& reply, std::uint32_t generation) {
        if (reply.error != 0) return;
        *result = static_cast<HKey>(Pack(generation, reply.value));
        if (disposition != nullptr) *disposition = reply.extra;
    });
    return AsLong(lastError);
}

}  // namespace

std::int32_t CeRegCreateKeyEx(HKey key, std::u16string_view subkey, HKey* result,
                              std::uint32_t* disposition) {
    return OpenOrCreateKey(key, subkey, result, disposition, true);
}

std::int32_t CeRegOpenKeyEx(HKey key, std::u16string_view subkey, HKey* result) {
    return OpenOrCreateKey(key, subkey, result, nullptr, false);
}

std::int32_t CeRegQueryValueEx(HKey key, std::u16string_view name, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* size) {
    const std::optional<Remote> remote = UnpackKey(key);
    if (!remote) return AsLong(lastError = ERROR_INVALID_HANDLE);
    // With data or size null the capacity is 0, so the call asks only for the type and size.
    const std::uint32_t capacity = (data != nullptr && size != nullptr) ? *size : 0;
    if (capacity > wire::kMaxValueBytes) return AsLong(lastError = ERROR_INVALID_PARAMETER);
    Ask(remote->generation,
        wire::RegQueryValueRequest{remote->number, std::u16string(name), capacity},
        [&](const wire::Reply& reply, std::uint32_t) {
            // Type and size are written for error replies too, so `*size` can change on a failed
            // call; without a reply both stay as they were.
            if (type != nullptr) *type = reply.value;
            if (size != nullptr) *size = reply.extra;
            // Must use the saved capacity, since `*size` was just overwritten: with a buffer of 4
            // and a reported size of 10, `*size` becomes 10 but at most 4 bytes are copied.
            const std::size_t count = std::min<std::size_t>(reply.data.size(), capacity);
            if (count > 0) std::memcpy(data, reply.data.data(), count);
        });
    return AsLong(lastError);
}

std::int32_t CeRegSetValueEx(HKey key, std::u16string_view name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size) {
    const std::optional<Remote> remote = UnpackKey(key);
    if (!remote) return AsLong(lastError = ERROR_INVALID_HANDLE);
    if ((data == nullptr && size > 0) || size > wire::kMaxValueBytes)
        return AsLong(lastError = ERROR_INVALID_PARAMETER);
    Ask(remote->generation, wire::RegSetValueRequest{remote->number, std::u16string(name), type,
                                                     std::span(data, size)});
    return AsLong(lastError);
}

std::int32_t CeRegCloseKey(HKey key) {
    // Predefined keys were never opened by the session, so nothing is sent and lastError keeps its
    // value.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    const std::optional<Remote> remote = UnpackKey(key);
    if (!remote) return AsLong(lastError = ERROR_INVALID_HANDLE);
    Ask(remote->generation, wire::RegCloseKeyRequest{remote->number});
    return AsLong(lastError);
}

// Blocks until the reply comes, and Call holds its mutex all that time, so requests from other
// threads queue behind this wait.
std::uint32_t CeRegWaitForChange(HKey key, std::u16string_view name, const std::uint8_t* seen,
                                 std::uint32_t seenSize, std::uint32_t timeoutMs) {
    const std::optional<Remote> remote = UnpackKey(key);
    if (!remote) {
        lastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    if ((seen == nullptr && seenSize > 0) || seenSize > wire::kMaxValueBytes ||
        timeoutMs > kMaxRegWaitMs) {
        lastError = ERROR_INVALID_PARAMETER;
        return WAIT_FAILED;
    }
    std::uint32_t result = WAIT_FAILED;
    Ask(remote->generation,
        wire::RegWaitForChangeRequest{remote->number, std::u16string(name), timeoutMs,
                                      std::span(seen, seenSize)},
        [&](const wire::Reply& reply, std::uint32_t) {
            if (reply.error == 0) result = reply.value;
        });
    return result;
}

std::uint32_t CeGetLastError() { return lastError; }

}  // namespace kelvo::link

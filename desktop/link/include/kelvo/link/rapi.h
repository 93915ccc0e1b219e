// The desktop's remote API: the calls through which the desktop program
// reaches the cradled handheld. They keep the platform's shapes and results
// (-1 for a failed CeCreateFile, 0xFFFFFFFF for an absent file, error codes
// from the registry calls), so the code that uses them reads as it would
// against the real remote API.
//
// The connection is process-wide: CeRapiInitEx starts it, CeRapiUninit ends
// it, and every other call goes over it. Calls are serialised; a connection
// whose handheld went away, or that stopped answering, fails every call
// until it is made again. Handles and keys belong to one connection: after
// a new CeRapiInitEx the old ones are refused, never mistaken for new ones.
#pragma once

#include <kelvo/base/win32.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::link {

using CeHandle = std::intptr_t;
using HKey = std::uintptr_t;

// Handles, keys and the registry calls' result have the types of these
// calls; the other numbers are the handheld's own.
inline constexpr CeHandle INVALID_HANDLE_VALUE = -1;
using base::win32::INVALID_FILE_ATTRIBUTES;

inline constexpr HKey HKEY_CURRENT_USER = base::win32::HKEY_CURRENT_USER;
inline constexpr HKey HKEY_LOCAL_MACHINE = base::win32::HKEY_LOCAL_MACHINE;

using base::win32::CREATE_ALWAYS;
using base::win32::CREATE_NEW;
using base::win32::FILE_ATTRIBUTE_NORMAL;
using base::win32::GENERIC_READ;
using base::win32::GENERIC_WRITE;
using base::win32::OPEN_ALWAYS;
using base::win32::OPEN_EXISTING;

using base::win32::REG_DWORD;
inline constexpr std::int32_t ERROR_SUCCESS = static_cast<std::int32_t>(base::win32::ERROR_SUCCESS);

using base::win32::WAIT_FAILED;
using base::win32::WAIT_OBJECT_0;
using base::win32::WAIT_TIMEOUT;

// Start-up results (negative: failure).
inline constexpr std::int32_t S_OK = 0;
inline constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t E_INVALIDARG = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t CERAPI_E_ALREADYINITIALIZED = static_cast<std::int32_t>(0x80041001u);
// The handheld answered but serves as many sessions as it can (ERROR_BUSY).
inline constexpr std::int32_t CERAPI_E_BUSY = static_cast<std::int32_t>(0x800700AAu);

// The completion event of one start-up.
struct RapiEvent {
    std::uint64_t id = 0;
};

// The record's size field, as the platform's callers fill it in.
inline constexpr std::uint32_t kRapiInitSize = 12;

struct RapiInit {
    std::uint32_t cbSize = 0;     // must be kRapiInitSize
    RapiEvent heRapiInit;         // out: signalled when the start-up ends
    std::int32_t hrRapiInit = 0;  // out: 0 when the start-up succeeded
};

struct ProcessInformation {
    CeHandle hProcess = 0;
    CeHandle hThread = 0;
    std::uint32_t dwProcessId = 0;
    std::uint32_t dwThreadId = 0;
};

// Where the handheld's server listens. Unset: the shared default
// (KELVO_HANDHELD_SOCKET, then the per-user runtime folder).
void SetDeviceSocketPath(std::optional<std::filesystem::path> path);

// Non-zero when a handheld answers on the socket; needs no connection.
std::uint32_t CeGetDeviceId();

// Starts connecting. A non-negative return means the start-up runs: wait for
// `init->heRapiInit` with WaitForRapiEvent; once it is signalled the wait
// fills `init->hrRapiInit` (0 = connected). `init` must stay valid until
// that wait or CeRapiUninit.
std::int32_t CeRapiInitEx(RapiInit* init);
// WAIT_OBJECT_0 when the start-up ended, WAIT_TIMEOUT, or WAIT_FAILED for
// an event that no longer belongs to the current start-up.
std::uint32_t WaitForRapiEvent(RapiEvent event, std::uint32_t timeoutMs);
// Ends the connection, or a start-up still under way.
std::int32_t CeRapiUninit();

std::uint32_t CeGetFileAttributes(std::u16string_view path);
CeHandle CeCreateFile(std::u16string_view path, std::uint32_t access, std::uint32_t shareMode,
                      std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes);
// At most 1,048,576 bytes per call; a count of 0 read ends the file.
bool CeReadFile(CeHandle file, void* buffer, std::uint32_t toRead, std::uint32_t* read);
bool CeWriteFile(CeHandle file, const void* buffer, std::uint32_t toWrite, std::uint32_t* written);
bool CeCloseHandle(CeHandle handle);
bool CeDeleteFile(std::u16string_view path);
bool CeCreateProcess(std::u16string_view imagePath, std::u16string_view commandLine,
                     ProcessInformation* info);

// One of the handheld's live processes.
struct CeProcess {
    std::uint32_t processId = 0;
    std::u16string commandLine;
};
// The live processes whose image file name is exactly `imageName`, in the
// order they were started. False when the call failed.
bool CeFindProcesses(std::u16string_view imageName, std::vector<CeProcess>* found);

std::int32_t CeRegCreateKeyEx(HKey key, std::u16string_view subkey, HKey* result,
                              std::uint32_t* disposition = nullptr);
std::int32_t CeRegOpenKeyEx(HKey key, std::u16string_view subkey, HKey* result);
// `size` in: room in `data`; out: the value's size.
std::int32_t CeRegQueryValueEx(HKey key, std::u16string_view name, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* size);
std::int32_t CeRegSetValueEx(HKey key, std::u16string_view name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size);
std::int32_t CeRegCloseKey(HKey key);
// Waits on the handheld until the value `name` of `key` no longer holds the
// `seenSize` bytes at `seen` (another value, removed, unreadable), at most
// `timeoutMs` (up to kMaxRegWaitMs). WAIT_OBJECT_0 when it changed, WAIT_TIMEOUT,
// or WAIT_FAILED with the last error set. The status key's readers wait
// here rather than sleep, so they see an agent's end when it comes.
inline constexpr std::uint32_t kMaxRegWaitMs = 5000;
std::uint32_t CeRegWaitForChange(HKey key, std::u16string_view name, const std::uint8_t* seen,
                                 std::uint32_t seenSize, std::uint32_t timeoutMs);

// The error of the calling thread's last failed call (a Win32 code).
std::uint32_t CeGetLastError();

}  // namespace kelvo::link

// Answers the requests of one session against one handheld. No sockets
// here: the session loop hands it decoded requests and sends its replies.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "handheld/core/filesystem.h"
#include "handheld/core/handheld.h"
#include "handheld/core/registry.h"
#include "handle_table.h"
#include "kelvo/wire/messages.h"

namespace handheld::remote {

class SessionHandler {
public:
    // Waits up to the given time; false when the wait is to end at once
    // (the server is stopping).
    using Pause = std::function<bool(std::chrono::microseconds)>;

    // How often a waiting session looks at the value: on the handheld itself
    // a reading costs microseconds, where the desktop's costs a round trip,
    // and a job ends as soon as its end is seen.
    static constexpr std::chrono::microseconds kWaitStep{250};

    // `pause` paces RegWaitForChange; the default sleeps.
    explicit SessionHandler(Handheld& device, Pause pause = {});

    // The reply's data, when any, views a buffer of this handler that stays
    // valid until the next call.
    kelvo::wire::Reply Handle(const kelvo::wire::Request& request);

    std::size_t openFiles() const { return files_.size(); }
    std::size_t openKeys() const { return keys_.size(); }

private:
    struct Result {
        Result(std::uint32_t error_ = ERROR_SUCCESS, std::uint32_t value_ = 0,
               std::uint32_t extra_ = 0, std::span<const std::uint8_t> data_ = {})
            : error(error_), value(value_), extra(extra_), data(data_) {}
        std::uint32_t error;
        std::uint32_t value;
        std::uint32_t extra;
        std::span<const std::uint8_t> data;
    };
    Result On(const kelvo::wire::GetFileAttributesRequest& r);
    Result On(const kelvo::wire::CreateFileRequest& r);
    Result On(const kelvo::wire::ReadFileRequest& r);
    Result On(const kelvo::wire::WriteFileRequest& r);
    Result On(const kelvo::wire::CloseHandleRequest& r);
    Result On(const kelvo::wire::DeleteFileRequest& r);
    Result On(const kelvo::wire::CreateProcessRequest& r);
    Result On(const kelvo::wire::FindProcessesRequest& r);
    Result On(const kelvo::wire::RegCreateKeyRequest& r);
    Result On(const kelvo::wire::RegOpenKeyRequest& r);
    Result On(const kelvo::wire::RegQueryValueRequest& r);
    Result On(const kelvo::wire::RegSetValueRequest& r);
    Result On(const kelvo::wire::RegCloseKeyRequest& r);
    Result On(const kelvo::wire::RegWaitForChangeRequest& r);

    // Opens or creates `subkey` under a predefined hive or a session key.
    Result OpenSubkey(std::uint32_t parent, std::u16string_view subkey, bool create);
    // The open key a handle names: a session key, or a hive's root opened
    // into `scratch`. Null with `error` set when there is none.
    const RegKey* KeyFor(std::uint32_t handle, RegKey& scratch, std::uint32_t& error);

    Handheld& device_;
    Pause pause_;
    HandleTable<File> files_;
    HandleTable<RegKey> keys_;
    // Left uninitialised: a read of a small file into room for 1 MB touches
    // only the pages it fills.
    std::unique_ptr<std::uint8_t[]> readBuffer_;
    std::size_t readRoom_ = 0;
    std::vector<std::uint8_t> processList_;
    RegValue queried_;
};

}  // namespace handheld::remote

// Remote files and keys of a device link, closed by their destructors.
#pragma once

#include <kelvo/jobs/device_link.h>

#include <utility>

namespace kelvo::jobs {

// Owns one remote file handle. Copying is barred because two owners would close the same handle,
// and the device is kept by reference, so it must outlive this object.
class LinkFile {
public:
    LinkFile(IDeviceLink& device, CeHandle handle) : device_(device), handle_(handle) {}
    LinkFile(const LinkFile&) = delete;
    LinkFile& operator=(const LinkFile&) = delete;
    ~LinkFile() { Close(); }

    bool valid() const { return handle_ != link::INVALID_HANDLE_VALUE; }
    CeHandle get() const { return handle_; }
    void Close() {
        // The member is emptied before CloseHandle runs, so a later Close or the destructor does
        // nothing.
        if (valid()) device_.CloseHandle(std::exchange(handle_, link::INVALID_HANDLE_VALUE));
    }

private:
    IDeviceLink& device_;
    CeHandle handle_;
};

// The same ownership for a registry key, with 0 as the empty value, which RapiDeviceLink returns
// for a failed open.
class LinkKey {
public:
    LinkKey(IDeviceLink& device, HKey key) : device_(device), key_(key) {}
    LinkKey(const LinkKey&) = delete;
    LinkKey& operator=(const LinkKey&) = delete;
    ~LinkKey() { Close(); }

    bool valid() const { return key_ != 0; }
    HKey get() const { return key_; }
    void Close() {
        if (valid()) device_.CloseKey(std::exchange(key_, HKey{0}));
    }

private:
    IDeviceLink& device_;
    HKey key_;
};

}  // namespace kelvo::jobs

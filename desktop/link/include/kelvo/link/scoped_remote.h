// Remote file handles and registry keys closed by their destructors.
#pragma once

#include <kelvo/link/rapi.h>

#include <utility>

namespace kelvo::link {

// Each object owns one remote file handle or registry key and closes it over the remote API when
// destroyed, reset or assigned another. Objects can be moved but not copied; a moved-from object
// holds the empty value, so its destructor closes nothing.
class ScopedCeHandle {
public:
    ScopedCeHandle() = default;
    explicit ScopedCeHandle(CeHandle handle) : handle_(handle) {}
    ScopedCeHandle(ScopedCeHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    ScopedCeHandle& operator=(ScopedCeHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
        return *this;
    }
    ScopedCeHandle(const ScopedCeHandle&) = delete;
    ScopedCeHandle& operator=(const ScopedCeHandle&) = delete;
    ~ScopedCeHandle() { Reset(); }

    CeHandle get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes the held handle before storing the new one; without an argument the object ends up
    // empty, so the destructor makes no second close.
    void Reset(CeHandle handle = INVALID_HANDLE_VALUE) {
        if (handle_ != INVALID_HANDLE_VALUE) CeCloseHandle(handle_);
        handle_ = handle;
    }

private:
    CeHandle handle_ = INVALID_HANDLE_VALUE;
};

// Empty is 0 here, not -1 as for file handles.
class ScopedCeKey {
public:
    ScopedCeKey() = default;
    ScopedCeKey(ScopedCeKey&& other) noexcept : key_(std::exchange(other.key_, 0)) {}
    ScopedCeKey& operator=(ScopedCeKey&& other) noexcept {
        // Without this test a self-move would close the key and leave 0.
        if (this != &other) {
            Reset();
            key_ = std::exchange(other.key_, 0);
        }
        return *this;
    }
    ScopedCeKey(const ScopedCeKey&) = delete;
    ScopedCeKey& operator=(const ScopedCeKey&) = delete;
    ~ScopedCeKey() { Reset(); }

    HKey get() const { return key_; }
    // For the open and create calls to fill in; closes a key held before.
    HKey* out() {
        // Otherwise the call would overwrite a held key, leaving it unclosed.
        Reset();
        return &key_;
    }
    void Reset() {
        if (key_ != 0) CeRegCloseKey(key_);
        key_ = 0;
    }

private:
    HKey key_ = 0;
};

}  // namespace kelvo::link

// Named mutexes of the emulated handheld, shared by every process that uses
// the same handheld folder.
//
// Only existence matters (the agent's single-instance check): Create answers
// whether the name already existed, that is whether some other handle, in
// this or another process, holds it. A name exists as long as one handle to
// it is open and disappears when the last one is closed or its process ends.
// Held through lock files under DIR/mutexes/ that the system releases when a
// process dies; the handles are not inherited by started processes.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace handheld {

class NamedMutex {
public:
    NamedMutex() = default;
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    bool IsOpen() const { return fd_ >= 0; }
    bool AlreadyExisted() const { return alreadyExisted_; }
    void Close();

private:
    friend class Mutexes;
    NamedMutex(int fd, bool existed) : fd_(fd), alreadyExisted_(existed) {}
    int fd_ = -1;
    bool alreadyExisted_ = false;
};

class Mutexes {
public:
    explicit Mutexes(std::filesystem::path folder);

    // Names are case-sensitive, as on the platform. Empty optional when the
    // mutex cannot be created (an empty name, the folder unusable).
    std::optional<NamedMutex> Create(std::u16string_view name);

    // True while some handle to the name is open anywhere.
    bool Exists(std::u16string_view name);

private:
    std::filesystem::path folder_;
};

}  // namespace handheld

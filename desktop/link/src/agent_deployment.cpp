#include <fcntl.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/link/private_temp_dir.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/scoped_remote.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace kelvo::link {

using kelvo::base::UniqueFd;
// Gives null when memory runs out instead of throwing, so callers must check the result.
std::unique_ptr<std::uint8_t[]> AllocateTransferBuffer() {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kTransferBlockBytes]);
}

namespace {

// write may take only part of the bytes, so the rest is offered again until none is left. A result
// of zero counts as failure, which keeps the loop from spinning forever.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Returns zero at the end of the file and a negative value on an error; a read broken off by a
// signal is simply repeated.
ssize_t ReadSome(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t got = read(fd, into, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

enum class CopyEnd { Done, Failed, Cancelled };

// Steps 5 to 7: the handheld file, the temporary file and the copy loop.
CopyEnd CopyToHandheld(const std::filesystem::path& tempFile, std::uint8_t* buffer,
                       const std::atomic<bool>* cancel) {
    ScopedCeHandle device(
        CeCreateFile(kAgentDevicePath, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!device.valid()) return CopyEnd::Failed;
    UniqueFd local(open(tempFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!local.valid()) return CopyEnd::Failed;
    for (;;) {
        const ssize_t got = ReadSome(local.get(), buffer, kTransferBlockBytes);
        if (got < 0) return CopyEnd::Failed;
        if (got == 0) return CopyEnd::Done;
        const auto count = static_cast<std::uint32_t>(got);
        std::uint32_t written = 0;
        if (!CeWriteFile(device.get(), buffer, count, &written) || written != count)
            return CopyEnd::Failed;
        if (IsCancelled(cancel)) return CopyEnd::Cancelled;
    }
}

}  // namespace

bool WriteResourceToFile(const IResourceSource& resources, const std::filesystem::path& path,
                         int id, std::string_view type) {
    // Looked up before the unlink, so a missing resource leaves the old file in place.
    const std::optional<std::span<const std::uint8_t>> bytes = resources.Find(type, id);
    if (!bytes) return false;
    // A new file every time: whatever lay at the path (a link included) is
    // unlinked, not written through.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    // O_EXCL makes the open fail if something has appeared at the path since the unlink.
    UniqueFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return false;
    // Held in a variable so that the file is closed even when writing failed.
    const bool written = WriteAll(file.get(), *bytes);
    // A failed close can mean lost bytes.
    return close(file.Release()) == 0 && written;
}

bool IsAgentPresent(const IResourceSource& resources) {
    const std::optional<std::span<const std::uint8_t>> image =
        resources.Find(kAgentResourceType, kAgentResourceId);
    if (!image) return false;
    // A missing file fails the open: no question about it first.
    ScopedCeHandle device(
        CeCreateFile(kAgentDevicePath, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!device.valid()) return false;
    // Each read asks for one byte more than is left of the image, so a file
    // that holds the image and ends there answers in as few reads as the
    // image takes blocks: a read short of what it asked for is the file's
    // end, as a handheld's file reads.
    const std::span<const std::uint8_t> expected = *image;
    const std::size_t room = std::min<std::size_t>(expected.size() + 1, kTransferBlockBytes);
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[room]);
    if (!buffer) return false;
    std::size_t same = 0;
    for (;;) {
        const auto asked = static_cast<std::uint32_t>(std::min(expected.size() - same + 1, room));
        std::uint32_t read = 0;
        if (!CeReadFile(device.get(), buffer.get(), asked, &read)) return false;
        if (read > expected.size() - same ||
            std::memcmp(buffer.get(), expected.data() + same, read) != 0)
            return false;
        same += read;
        if (read < asked) return same == expected.size();
    }
}

bool DeployAgent(const IResourceSource& resources, const std::atomic<bool>* cancel) {
    if (IsCancelled(cancel)) return false;
    // The temporary copy lives in a folder made for this deployment alone and
    // goes with it on every way out.
    std::optional<PrivateTempDir> temp = PrivateTempDir::Create();
    if (!temp) return false;
    const std::filesystem::path tempFile = temp->path() / kAgentTempFileName;
    if (!WriteResourceToFile(resources, tempFile, kAgentResourceId, kAgentResourceType))
        return false;
    if (IsCancelled(cancel)) return false;
    std::unique_ptr<std::uint8_t[]> buffer = AllocateTransferBuffer();
    if (!buffer) return false;
    const CopyEnd end = CopyToHandheld(tempFile, buffer.get(), cancel);
    if (end == CopyEnd::Done) return true;
    // Never leave a partial agent for the next job to start.
    CeDeleteFile(kAgentDevicePath);
    return false;
}

bool EnsureAgent(const IResourceSource& resources, const std::atomic<bool>* cancel) {
    return IsAgentPresent(resources) || DeployAgent(resources, cancel);
}

// The result is dropped, so a failed delete is not reported.
void RemoveAgent() { CeDeleteFile(kAgentDevicePath); }

}  // namespace kelvo::link

/*
 * Serves the handheld's file calls from a folder of the host. Each device path is split, checked
 * and walked one folder at a time through open descriptors, matching names without case and
 * following no links below the root; the calls then act on the last folder's descriptor and the
 * entry's host name. Faults set for a path can delay an operation or make it fail. Sharing between
 * open files rests on flock locks, which last as long as a File keeps its descriptor. Host
 * failures are translated from errno to Win32 error numbers.
 */
#include "handheld/core/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "handheld/core/faults.h"
#include "handheld/core/text.h"
#include "handheld/core/win32.h"
#include "kelvo/base/unique_fd.h"

namespace handheld {

using kelvo::base::UniqueFd;

namespace {

bool RefusedChar(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'/' || c == u'|' ||
           c == u'?' || c == u'*';
}

// Parts are handed to the host's *at calls as single names, so refusing ".." here keeps a path
// from climbing above the root, and refusing "/" keeps one part from becoming two.
bool RefusedPart(std::u16string_view part) {
    if (part.empty()) return true;
    // ".", ".." and every all-dots name (Windows drops trailing dots, so
    // "..." would mean ".").
    if (std::all_of(part.begin(), part.end(), [](char16_t c) { return c == u'.'; })) return true;
    return std::any_of(part.begin(), part.end(), RefusedChar);
}

// Where a device path leads: the open folder that holds its last part, and
// that part's host spelling (the existing entry's, or the given one).
struct Resolved {
    UniqueFd parent;
    std::string name;          // empty for the root itself
    std::u16string canonical;  // "\A\b" in host spellings
    // False in a successful result means that the folder was found but holds no such entry, so the
    // name is free to create.
    bool exists = false;
    bool isDirectory = false;
};

// The host name of the entry in `dirFd` matching `part` without case.
std::optional<std::string> FindEntry(int dirFd, std::u16string_view part) {
    // The exact spelling goes first: it saves the scan, and when the host holds both "a.txt" and
    // "A.txt" it picks the one asked for. Otherwise the first match in folder order wins.
    const std::string exact = ToUtf8(part);
    struct stat st {};
    if (fstatat(dirFd, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    // closedir() closes the descriptor it was given, so the scan gets a duplicate and the caller's
    // stays open.
    const int copy = dup(dirFd);
    if (copy < 0) return std::nullopt;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return std::nullopt;
    }
    // A duplicate shares its read position with `dirFd`; without this, a scan after an earlier one
    // would start at the end and find nothing.
    rewinddir(dir);
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (EqualsNoCase(ToUtf16(name), part)) {
            found = std::string(name);
            break;
        }
    }
    closedir(dir);
    return found;
}

UniqueFd OpenRoot(const std::filesystem::path& root) {
    return UniqueFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Walks every part but the last through real folders only (no links).
// `error` is ERROR_PATH_NOT_FOUND or ERROR_FILE_NOT_FOUND when it fails.
std::optional<Resolved> Resolve(const std::filesystem::path& root, std::u16string_view devicePath,
                                std::uint32_t& error) {
    // Stands for a refused path, a root that cannot be opened and a link or special file in last
    // place. Only a failing folder on the way changes it: for "\A\b", a missing "A" gives
    // ERROR_PATH_NOT_FOUND, while a missing "b" is no failure at all.
    error = ERROR_FILE_NOT_FOUND;
    auto parts = SplitDevicePath(devicePath);
    if (!parts) return std::nullopt;
    Resolved out;
    out.parent = OpenRoot(root);
    if (!out.parent.valid()) return std::nullopt;
    // The root has no entry name, so `name` stays empty and `parent` is the root itself; callers
    // test for that before they use the name.
    if (parts->empty()) {
        out.exists = true;
        out.isDirectory = true;
        out.canonical = u"\\";
        return out;
    }
    for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
        auto name = FindEntry(out.parent.get(), (*parts)[i]);
        if (!name) {
            error = ERROR_PATH_NOT_FOUND;
            return std::nullopt;
        }
        // O_DIRECTORY turns away a plain file and O_NOFOLLOW a link, even one put there after
        // FindEntry looked.
        UniqueFd next(openat(out.parent.get(), name->c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            error = ERROR_PATH_NOT_FOUND;
            return std::nullopt;
        }
        out.parent = std::move(next);
        out.canonical += u"\\" + ToUtf16(*name);
    }
    const auto& last = parts->back();
    if (auto name = FindEntry(out.parent.get(), last)) {
        struct stat st {};
        if (fstatat(out.parent.get(), name->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        // Links and special files are not part of the handheld: refused like
        // missing ones, and nothing may be created over them.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
        out.name = *name;
        out.exists = true;
        out.isDirectory = S_ISDIR(st.st_mode);
    } else {
        out.name = ToUtf8(last);
    }
    out.canonical += u"\\" + ToUtf16(out.name);
    return out;
}

// One key for all spellings of a path: "\Temp\a.txt" and "temp\A.TXT" both give "\TEMP\A.TXT". The
// root gives "\", a refused path an empty key.
std::u16string NormalizedKey(std::u16string_view devicePath) {
    auto parts = SplitDevicePath(devicePath);
    if (!parts) return {};
    std::u16string key;
    for (const auto& part : *parts) key += u"\\" + FoldCase(part);
    return key.empty() ? u"\\" : key;
}

// The name of the fault "<prefix><device path>" set for this path, however
// its path is spelled.
std::optional<std::string> PathFaultName(Faults* faults, std::string_view prefix,
                                         std::u16string_view devicePath) {
    if (faults == nullptr) return std::nullopt;
    // Callers ask only after Resolve() accepted the path, so this key is not empty and a fault
    // whose own path is refused matches nothing.
    const std::u16string want = NormalizedKey(devicePath);
    for (auto& fault : faults->List()) {
        if (!fault.name.starts_with(prefix)) continue;
        if (NormalizedKey(ToUtf16(std::string_view(fault.name).substr(prefix.size()))) != want)
            continue;
        return std::move(fault.name);
    }
    return std::nullopt;
}

// Whether a fault "<prefix><device path>" is active for this path.
bool PathFault(Faults* faults, std::string_view prefix, std::u16string_view devicePath,
               bool timed) {
    const std::optional<std::string> name = PathFaultName(faults, prefix, devicePath);
    // Untimed faults count as long as they are set, whatever their value; timed ones also end when
    // their duration has run out.
    return name && (!timed || faults->Active(*name));
}

// Errors without a case of their own, such as ENOSPC, become ERROR_GEN_FAILURE, so that a failed
// host call is not taken for success.
std::uint32_t ErrnoToError(int err) {
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EWOULDBLOCK:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;  // ETXTBSY: a running image
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace

std::optional<std::vector<std::u16string>> SplitDevicePath(std::u16string_view path) {
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return std::nullopt;  // UNC
    return SplitBackslashPath(path, RefusedPart);
}

// The source keeps no descriptor: its destructor closes nothing, and its reads and writes fail
// with ERROR_INVALID_HANDLE.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      access_(other.access_),
      failReads_(other.failReads_),
      failWrites_(other.failWrites_),
      error_(other.error_),
      writeHoldFaults_(std::exchange(other.writeHoldFaults_, nullptr)),
      writeHold_(std::move(other.writeHold_)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test, assigning a File to itself would close its descriptor and release its
    // lock.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        access_ = other.access_;
        failReads_ = other.failReads_;
        failWrites_ = other.failWrites_;
        error_ = other.error_;
        writeHoldFaults_ = std::exchange(other.writeHoldFaults_, nullptr);
        writeHold_ = std::move(other.writeHold_);
    }
    return *this;
}

File::~File() { Close(); }

void File::Close() {
    if (fd_ >= 0) ::close(fd_);  // also releases the sharing lock
    fd_ = -1;
}

// Fills the buffer unless the file ends first, so true with a `count` of 0 for a non-empty buffer
// means the end of the file. After a host error `count` tells how much was read before it.
bool File::Read(std::span<std::uint8_t> buffer, std::size_t& count) {
    count = 0;
    if (fd_ < 0) return error_ = ERROR_INVALID_HANDLE, false;
    if ((access_ & GENERIC_READ) == 0) return error_ = ERROR_ACCESS_DENIED, false;
    if (failReads_) return error_ = ERROR_READ_FAULT, false;
    while (count < buffer.size()) {
        const ssize_t got = ::read(fd_, buffer.data() + count, buffer.size() - count);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return error_ = ErrnoToError(errno), false;
        if (got == 0) break;
        count += static_cast<std::size_t>(got);
    }
    return true;
}

// True only when all of `data` was written; after a host error `count` tells how much went out
// before it.
bool File::Write(std::span<const std::uint8_t> data, std::size_t& count) {
    count = 0;
    if (fd_ < 0) return error_ = ERROR_INVALID_HANDLE, false;
    if ((access_ & GENERIC_WRITE) == 0) return error_ = ERROR_ACCESS_DENIED, false;
    if (failWrites_) return error_ = ERROR_WRITE_FAULT, false;
    // The hold is asked for again every 10 ms, before the first byte is written, so a hold without
    // a duration lasts until the fault is removed.
    while (writeHoldFaults_ != nullptr && writeHoldFaults_->Active(writeHold_))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (count < data.size()) {
        const ssize_t put = ::write(fd_, data.data() + count, data.size() - count);
        if (put < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure too; going round again could loop without end.
        if (put <= 0) return error_ = ErrnoToError(errno), false;
        count += static_cast<std::size_t>(put);
    }
    return true;
}

std::optional<std::uint64_t> File::Size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::Seek(std::uint64_t position) {
    if (fd_ < 0) return error_ = ERROR_INVALID_HANDLE, false;
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
        return error_ = ErrnoToError(errno), false;
    return true;
}

FileSystem::FileSystem(std::filesystem::path fsRoot, Faults* faults)
    : root_(std::move(fsRoot)), faults_(faults) {}

// The order of the steps matters: arguments, path, faults and disposition are checked before the
// host file is opened, and an existing file is emptied last, so that a refused open leaves its
// contents alone.
std::optional<File> FileSystem::Open(std::u16string_view devicePath, std::uint32_t access,
                                     std::uint32_t disposition, std::uint32_t* error) {
    std::uint32_t ignored = 0;
    std::uint32_t& err = error != nullptr ? *error : ignored;
    err = ERROR_SUCCESS;
    if ((access & ~(GENERIC_READ | GENERIC_WRITE)) != 0 || disposition < CREATE_NEW ||
        disposition > TRUNCATE_EXISTING) {
        err = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    const bool write = (access & GENERIC_WRITE) != 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where) return std::nullopt;
    if (where->name.empty() || where->isDirectory) {
        err = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    // A held file answers only once the hold ends, however long that is.
    while (PathFault(faults_, "fs.hold:", devicePath, true))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (PathFault(faults_, "fs.busy:", devicePath, true)) {
        err = ERROR_SHARING_VIOLATION;
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from waiting should the entry have become a pipe since Resolve()
    // looked; it is taken off again once the descriptor proves to be a regular file.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    // An `access` of 0 also opens read-only, but the File then refuses both reads and writes.
    flags |= (access & GENERIC_READ) != 0 && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // O_TRUNC would empty the file before the lock is held, even under another user's open File;
    // the emptying is noted here and done after the lock.
    bool truncate = false;
    switch (disposition) {
        case CREATE_NEW:
            if (where->exists) return err = ERROR_FILE_EXISTS, std::nullopt;
            // O_EXCL lets the host refuse the file if it was created after Resolve() looked.
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT;
            truncate = where->exists;
            break;
        case OPEN_EXISTING:
            if (!where->exists) return err = ERROR_FILE_NOT_FOUND, std::nullopt;
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            if (!where->exists) return err = ERROR_FILE_NOT_FOUND, std::nullopt;
            if (!write) return err = ERROR_INVALID_PARAMETER, std::nullopt;
            truncate = true;
            break;
        default:
            break;
    }
    if (truncate && !write) {
        // CREATE_ALWAYS on an existing file replaces it, which needs write access.
        return err = ERROR_ACCESS_DENIED, std::nullopt;
    }
    // For an existing entry the name is its host spelling, so O_CREAT with "A.TXT" opens a present
    // "a.txt" instead of making a second file.
    UniqueFd fd(openat(where->parent.get(), where->name.c_str(), flags, 0644));
    if (!fd.valid()) {
        // ELOOP here means that the last part is a link, reported as missing just as Resolve()
        // does; ErrnoToError() would blame the path.
        err = errno == ELOOP ? ERROR_FILE_NOT_FOUND : ErrnoToError(errno);
        return std::nullopt;
    }
    // Checked again on the descriptor itself, since the entry may have been replaced between
    // Resolve() and the open.
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        err = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    if (fcntl(fd.get(), F_SETFL, 0) != 0) {
        err = ErrnoToError(errno);
        return std::nullopt;
    }
    // Readers share the lock, a writer needs it alone, and a conflict fails at once instead of
    // waiting. flock ties the lock to this one open, so two Files within the same process conflict
    // as well. An `access` of 0 takes no lock.
    if (access != 0 && flock(fd.get(), (write ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        err = ERROR_SHARING_VIOLATION;
        return std::nullopt;
    }
    if (truncate && ftruncate(fd.get(), 0) != 0) {
        err = ErrnoToError(errno);
        return std::nullopt;
    }
    // Read and write failures are settled at the open: setting or removing such a fault later does
    // not change this File. Of a write hold only the name is kept, and each write asks whether it
    // is still active.
    const bool failReads = PathFault(faults_, "fs.readfail:", devicePath, false);
    const bool failWrites = PathFault(faults_, "fs.writefail:", devicePath, false);
    File file(fd.Release(), access, failReads, failWrites);
    if (write) {
        if (std::optional<std::string> hold = PathFaultName(faults_, "fs.writehold:", devicePath)) {
            file.writeHoldFaults_ = faults_;
            file.writeHold_ = std::move(*hold);
        }
    }
    return file;
}

// Opens no file and takes no lock, so it also answers for a file that a writer holds.
std::uint32_t FileSystem::Attributes(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where || !where->exists) return INVALID_FILE_ATTRIBUTES;
    return where->isDirectory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

std::uint32_t FileSystem::DeleteFile(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where) return err;
    if (!where->exists) return ERROR_FILE_NOT_FOUND;
    if (where->isDirectory || where->name.empty()) return ERROR_ACCESS_DENIED;
    if (PathFault(faults_, "fs.busy:", devicePath, true)) return ERROR_SHARING_VIOLATION;
    // An open file cannot be deleted, as on the handheld.
    UniqueFd fd(openat(where->parent.get(), where->name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return ErrnoToError(errno);
    // A File opened for reading or writing holds a lock that makes this one fail. The lock is kept
    // until the name is gone, so no such open can succeed in between.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return ERROR_SHARING_VIOLATION;
    if (unlinkat(where->parent.get(), where->name.c_str(), 0) != 0) return ErrnoToError(errno);
    return ERROR_SUCCESS;
}

// Makes the last part only: a missing folder on the way fails with ERROR_PATH_NOT_FOUND. A file of
// that name, in any case, counts as existing too.
std::uint32_t FileSystem::CreateDirectory(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where) return err;
    if (where->exists) return ERROR_ALREADY_EXISTS;
    if (mkdirat(where->parent.get(), where->name.c_str(), 0755) != 0) return ErrnoToError(errno);
    return ERROR_SUCCESS;
}

// The host removes only empty folders; others give ERROR_DIR_NOT_EMPTY. The root, known by its
// empty name, is refused.
std::uint32_t FileSystem::RemoveDirectory(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where) return err;
    if (!where->exists) return ERROR_FILE_NOT_FOUND;
    if (!where->isDirectory || where->name.empty()) return ERROR_ACCESS_DENIED;
    if (unlinkat(where->parent.get(), where->name.c_str(), AT_REMOVEDIR) != 0)
        return ErrnoToError(errno);
    return ERROR_SUCCESS;
}

// Nothing for a missing path or a file; an empty folder gives an empty list.
std::optional<std::vector<DirectoryEntry>> FileSystem::List(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    if (!where || !where->exists || !where->isDirectory) return std::nullopt;
    UniqueFd folder = where->name.empty()
                          ? std::move(where->parent)
                          : UniqueFd(openat(where->parent.get(), where->name.c_str(),
                                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return std::nullopt;
    DIR* dir = fdopendir(folder.get());
    if (dir == nullptr) return std::nullopt;
    // Released only after fdopendir() succeeded: until then `folder` still has to close the
    // descriptor, afterwards closedir() does.
    const int dirFd = folder.Release();  // owned by `dir` now
    std::vector<DirectoryEntry> entries;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // An entry deleted since readdir() returned it is left out, not an error. Links and
        // special files are left out below, as Resolve() refuses them.
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            entries.push_back({ToUtf16(name), FILE_ATTRIBUTE_DIRECTORY, 0});
        } else if (S_ISREG(st.st_mode)) {
            entries.push_back(
                {ToUtf16(name), FILE_ATTRIBUTE_NORMAL, static_cast<std::uint64_t>(st.st_size)});
        }
    }
    closedir(dir);
    // readdir() promises no order. Names are sorted by their folds, and the exact spelling decides
    // between names that differ only in case, so the result does not depend on the host.
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        const auto fa = FoldCase(a.name);
        const auto fb = FoldCase(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return entries;
}

// All or nothing: a read that fails half-way gives no data, not the part read so far. An empty
// file gives an empty vector.
std::optional<std::vector<std::uint8_t>> FileSystem::ReadAll(std::u16string_view devicePath) {
    auto file = OpenRead(devicePath);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> block(65536);
    while (true) {
        std::size_t got = 0;
        if (!file->Read(block, got)) return std::nullopt;
        if (got == 0) break;
        data.insert(data.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return data;
}

// Not atomic: after a failed write the file keeps whatever was written before the error.
std::uint32_t FileSystem::WriteAll(std::u16string_view devicePath,
                                   std::span<const std::uint8_t> data) {
    std::uint32_t err = 0;
    auto file = CreateAlways(devicePath, &err);
    if (!file) return err;
    std::size_t put = 0;
    if (!file->Write(data, put)) return file->LastError();
    return ERROR_SUCCESS;
}

// Built from the host spellings, so that the result names the real entries on a host that tells
// case apart: "\TEMP\A.TXT" may give "Temp/a.txt" under the root.
std::optional<std::filesystem::path> FileSystem::HostPath(std::u16string_view devicePath) {
    auto canonical = CanonicalPath(devicePath);
    if (!canonical) return std::nullopt;
    std::filesystem::path host = root_;
    auto parts = SplitDevicePath(*canonical);
    for (const auto& part : *parts) host /= ToUtf8(part);
    return host;
}

std::optional<std::u16string> FileSystem::CanonicalPath(std::u16string_view devicePath) {
    std::uint32_t err = 0;
    auto where = Resolve(root_, devicePath, err);
    // Resolve() also succeeds for a name that could still be created; only an existing entry has a
    // host spelling to report.
    if (!where || !where->exists) return std::nullopt;
    return where->canonical;
}

}  // namespace handheld

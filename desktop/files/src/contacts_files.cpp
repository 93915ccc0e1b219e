/*
 * Streams contacts between backup files and vCard or CSV, one record at a time, through small
 * adapters over plain descriptors. An export reads its backup three times from one descriptor
 * (head, whole check, records) and rewinds in between. An import reads its source once, since it
 * may be a pipe, and sets SIM entries aside until the device section is written. Output for a
 * target path goes into a PendingFile, and Commit comes last, so an earlier return leaves the
 * target untouched. The adapters keep the first errno they meet, which the callers must ask for,
 * because a failed read looks like the end of the input.
 */
#include <fcntl.h>
#include <kelvo/backupfile/check.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/contacts_export/backup_stream.h>
#include <kelvo/contacts_export/contacts_reader.h>
#include <kelvo/contacts_export/contacts_writer.h>
#include <kelvo/contacts_export/limits.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/files/local_file.h>
#include <kelvo/files/pending_file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace kelvo::files {
namespace {

namespace bf = backupfile;
namespace ce = contacts_export;

constexpr const char* kNotRegular = "not a regular file (a device, FIFO or socket)";
// SIM entries of an import are kept in memory up to this, then in a file.
constexpr std::size_t kAsideMemoryBytes = 1 << 20;

// A descriptor read to its end, block by block; a read error is kept and
// ends the input as the end would.
class DescriptorSource final : public bf::ByteSource {
public:
    // The descriptor is borrowed: whoever opened it closes it, and several sources can follow each
    // other on it.
    explicit DescriptorSource(int fd) : fd_(fd) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size() && error_ == 0) {
            // A pipe may hand over less than was asked, so the loop goes on until the span is
            // full. A count below into.size() therefore means the end or an error, not a slow
            // writer.
            const ssize_t got = read(fd_, into.data() + done, into.size() - done);
            if (got > 0) {
                done += static_cast<std::size_t>(got);
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                // Once set, this makes each later Read return 0 without touching the descriptor.
                error_ = errno;
            }
        }
        return done;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// Writes a span whole or fails for good: after the first error each later call returns false, so a
// caller may go on for a while and still find the failure at the end. The descriptor is borrowed.
class DescriptorSink final : public bf::ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    bool Write(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty() && error_ == 0) {
            const ssize_t count = write(fd_, bytes.data(), bytes.size());
            if (count > 0)
                bytes = bytes.subspan(static_cast<std::size_t>(count));
            else if (count == 0)
                error_ = ENOSPC;
            else if (errno != EINTR)
                error_ = errno;
        }
        return error_ == 0;
    }
    // Changes bytes already written, at an offset from the start of the file. pwrite leaves the
    // file position alone, so the next Write carries on where the last one ended. It needs a
    // seekable descriptor; on a pipe it fails with ESPIPE.
    bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty() && error_ == 0) {
            const ssize_t count =
                pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (count > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(count));
                offset += static_cast<std::uint64_t>(count);
            } else if (count == 0) {
                // No progress and no errno: taken as a full disk, as otherwise the loop would spin
                // forever.
                error_ = ENOSPC;
            } else if (errno != EINTR) {
                error_ = errno;
            }
        }
        return error_ == 0;
    }
    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// The SIM entries of an import until the device section is written: in
// memory while they are few, else in a file of no name beside the target.
class FileAside final : public ce::AsideBytes {
public:
    explicit FileAside(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool Write(std::span<const std::uint8_t> bytes) override {
        // The bound is inclusive: 1,048,000 bytes held and 576 more make exactly 1,048,576 and
        // stay in memory, while one byte more opens the file. Once the file is open, later writes
        // go there however small they are.
        if (!file_.valid() && memory_.size() + bytes.size() <= kAsideMemoryBytes) {
            memory_.insert(memory_.end(), bytes.begin(), bytes.end());
            return true;
        }
        if (!file_.valid()) {
            if (!Open()) return false;
            // What memory held goes into the file before the new bytes, so that ReadBack returns
            // the entries in the order they were written.
            DescriptorSink sink(file_.get());
            const bool moved = sink.Write(memory_);
            memory_ = {};
            if (!moved) return Failed(sink.error());
        }
        // A new sink for each call is enough, as the descriptor itself keeps the position; the
        // error is carried over into error_.
        DescriptorSink sink(file_.get());
        return sink.Write(bytes) || Failed(sink.error());
    }

    // Copies everything set aside into `into`, from memory or from the start of the file. A false
    // with error() still 0 means that `into` refused the bytes, so its own error has to be asked.
    bool ReadBack(bf::ByteSink& into) override {
        if (!file_.valid()) return into.Write(memory_);
        if (lseek(file_.get(), 0, SEEK_SET) != 0) return Failed(errno);
        DescriptorSource source(file_.get());
        std::vector<std::uint8_t> block(256 * 1024);
        while (const std::size_t got = source.Read(block))
            if (!into.Write(std::span(block).first(got))) return false;
        // The loop stops at 0 bytes for the end and for a read error alike; without this test a
        // part of the entries would pass for all of them.
        return source.error() == 0 || Failed(source.error());
    }
    int error() const { return error_; }

private:
    bool Open() {
        // A target given as a bare name such as "out.cvs" has an empty parent path, which open
        // would not take as the current folder.
        const std::filesystem::path folder = folder_.empty() ? "." : folder_;
        file_ = base::UniqueFd(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (file_.valid()) return true;
        // A file system without nameless files: a name, gone at once.
        std::string name = (folder / ".kelvo-sim-entries.XXXXXX").string();
        file_ = base::UniqueFd(mkostemp(name.data(), O_CLOEXEC));
        if (!file_.valid()) return Failed(errno);
        // The open descriptor keeps the data reachable without its name, and the system frees it
        // on close, even when the process is killed.
        unlink(name.c_str());
        return true;
    }
    // Keeps the first error, as later ones tend to be its consequences, and returns false so that
    // callers can return it directly.
    bool Failed(int error) {
        if (error_ == 0) error_ = error;
        return false;
    }

    std::filesystem::path folder_;
    std::vector<std::uint8_t> memory_;
    base::UniqueFd file_;
    int error_ = 0;
};

// Compares device and inode, not paths, so a symbolic or hard link to the file read is found too.
// A target that does not exist yet gives false, which is the usual case of a new file.
bool SameFile(int fd, const std::filesystem::path& target) {
    struct stat read {};
    struct stat written {};
    return fstat(fd, &read) == 0 && stat(target.c_str(), &written) == 0 &&
           read.st_dev == written.st_dev && read.st_ino == written.st_ino;
}

// Why a file to read could not be opened, into the result.
template <typename Result>
Result NotOpened(int error) {
    Result result;
    result.problem = ContactsFileProblem::CannotRead;
    // OpenForReading sets EINVAL for a FIFO, device or socket; the system's text for it, "Invalid
    // argument", would tell the user nothing.
    result.special = error == EINVAL;
    result.why = result.special ? kNotRegular : std::strerror(error);
    return result;
}

// An error of 0 becomes EIO, so that a failure whose cause is not known is not explained as
// "Success".
template <typename Result>
Result CannotWrite(int error) {
    Result result;
    result.problem = ContactsFileProblem::CannotWrite;
    result.why = std::strerror(error != 0 ? error : EIO);
    return result;
}

// VCard4 leaves the switch for the return below, which also serves a value outside the enum.
// Without a default label, compilers can warn when a format is added and not handled here.
ce::ExportFormat FormatOf(ContactsFormat format) {
    switch (format) {
        case ContactsFormat::VCard3:
            return ce::ExportFormat::VCard3;
        case ContactsFormat::Csv:
            return ce::ExportFormat::Csv;
        case ContactsFormat::VCard4:
            break;
    }
    return ce::ExportFormat::VCard4;
}

// The backup checked whole first (its size and its head before the rest),
// then read again record by record into the writer.
ContactsExport ExportFrom(int fd, ContactsFormat format, ce::Sections sections, bf::ByteSink& out,
                          int outError) {
    // `outError` is the errno told when the writer fails, since a plain ByteSink gives no reason.
    // Both callers pass 0, which reads as EIO; ExportContacts then puts its own sink's reason in
    // place.
    ContactsExport result;
    const ce::ImportLimits limits;
    // Returns a copy of the result as it stands, so a refusal after the record loop still carries
    // the counts reached by then.
    const auto refuse = [&](ContactsFileProblem problem, std::string why) {
        result.problem = problem;
        result.why = std::move(why);
        return result;
    };
    struct stat info {};
    if (fstat(fd, &info) != 0) return refuse(ContactsFileProblem::CannotRead, std::strerror(errno));
    if (static_cast<std::uint64_t>(info.st_size) > limits.fileBytes)
        return refuse(
            ContactsFileProblem::CannotRead,
            "larger than " + ce::ByteCount(limits.fileBytes) + ", more than any address book");
    DescriptorSource head(fd);
    const std::uint32_t total = bf::ReadBackupHead(head).total;
    // A total its bytes cannot hold (a SIM entry takes 16 at least) says the
    // file is damaged, not large.
    if (total > limits.contacts && total > static_cast<std::uint64_t>(info.st_size) / 16)
        return refuse(ContactsFileProblem::NotABackup, {});
    // Reached only by a total the size could hold. For a file of 1,600 bytes the test above allows
    // 1600 / 16 = 100 entries, so a total over both 100 and the limit was already refused as
    // damaged.
    if (total > limits.contacts)
        return refuse(ContactsFileProblem::CannotRead, "more than " +
                                                           std::to_string(limits.contacts) +
                                                           " contacts, more than any address book");
    // Reading the head moved the position; the check has to see the file from its first byte.
    if (lseek(fd, 0, SEEK_SET) != 0)
        return refuse(ContactsFileProblem::CannotRead, std::strerror(errno));
    DescriptorSource checked(fd);
    const bf::FileCheck check = bf::CheckBackupFile(checked);
    // Asked before the check's verdict: a read error cuts the input short, and a good backup on a
    // failing disk would be called damaged.
    if (checked.error() != 0)
        return refuse(ContactsFileProblem::CannotRead, std::strerror(checked.error()));
    // A file whose only problem is Empty is not refused; it goes on to the writer like a whole
    // one.
    if (!check.whole() && check.problem != bf::FileProblem::Empty)
        return refuse(ContactsFileProblem::NotABackup, {});
    if (lseek(fd, 0, SEEK_SET) != 0)
        return refuse(ContactsFileProblem::CannotRead, std::strerror(errno));

    DescriptorSource source(fd);
    ce::BackupBookReader reader(source);
    ce::ContactsWriter writer(out, FormatOf(format));
    for (auto found = reader.Next(); found != ce::BackupBookReader::Found::End;
         found = reader.Next()) {
        // Records of a section not chosen are still read, to get past them, but neither written
        // nor counted.
        if (found == ce::BackupBookReader::Found::Device && sections.device) {
            writer.Add(reader.device());
            ++result.deviceCount;
        } else if (found == ce::BackupBookReader::Found::Sim && sections.sim) {
            writer.Add(reader.sim());
            ++result.simCount;
        }
    }
    // Has to come before Finish, as a read error in this last pass also ends the loop, and a
    // shortened export would be completed as if whole.
    if (source.error() != 0)
        return refuse(ContactsFileProblem::CannotRead, std::strerror(source.error()));
    if (!writer.Finish()) return CannotWrite<ContactsExport>(outError);
    result.streamsLeftOut = writer.csvCounts().streamsLeftOut;
    result.cellsCut = writer.csvCounts().cellsCut;
    return result;
}

ContactsImport ImportFrom(int fd, std::string_view name, const std::filesystem::path& target,
                          bool allOnSim, std::string_view charset) {
    ContactsImport result;
    const ce::ImportLimits limits;
    struct stat info {};
    // Only a regular file has a size to judge beforehand. For a pipe st_size says nothing, so
    // there the limits handed to the reader have to bound the input.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > limits.fileBytes) {
        // Judged before a byte is read.
        result.problem = ContactsFileProblem::Refused;
        result.report.error =
            ce::ImportError{ce::ImportProblem::FileTooLarge, 0, ce::ByteCount(limits.fileBytes)};
        return result;
    }
    // Without this, Commit would rename the new backup over the very file the contacts came from.
    if (SameFile(fd, target)) {
        result.problem = ContactsFileProblem::SameFile;
        return result;
    }
    std::optional<PendingFile> pending = PendingFile::CreateBeside(target);
    if (!pending) return CannotWrite<ContactsImport>(errno);
    DescriptorSink sink(pending->file().get());
    // The aside file goes beside the target, where the import needs room anyway.
    FileAside aside(target.parent_path());
    ce::BackupBookWriter writer(sink, aside);
    DescriptorSource source(fd);
    ce::ContactsReader reader(source, name, allOnSim, ce::InputKind::Guess, limits, charset);
    // Texts cut for the backup, by the contact they were cut from: as many
    // names as the report lists, so that memory stays flat however many.
    ce::ImportReport cuts;
    // Adds up cut texts over all contacts: one contact with two cut and another with one make
    // cutTexts 3. These counts stay apart from the reader's own report until the loop is over.
    const auto noteCut = [&cuts](std::string contact, std::size_t cut) {
        cuts.cutTexts += cut;
        cuts.NoteCut(std::move(contact), cut);
    };
    // Declared outside the loop because its last value is needed after it: Error refuses the
    // import, while the normal end lets it finish.
    ce::ContactsReader::Found found;
    while ((found = reader.Next()) == ce::ContactsReader::Found::Device ||
           found == ce::ContactsReader::Found::Sim) {
        if (found == ce::ContactsReader::Found::Device) {
            // The fit has to come before Add, which takes the same record from the reader. A
            // result of 0 means nothing was cut and nothing is noted.
            if (const std::size_t cut = ce::FitToBackup(reader.device()))
                noteCut(ce::ReportName(reader.device()), cut);
            writer.Add(reader.device());
        } else {
            if (const std::size_t cut = ce::FitToBackup(reader.sim()))
                noteCut(ce::ReportName(reader.sim()), cut);
            writer.Add(reader.sim());
        }
    }
    // A read that failed ends the input early: never an import of its part.
    if (source.error() != 0) {
        // Returning here drops `pending`, whose destructor removes the temporary file; the target
        // keeps its old content.
        result.problem = ContactsFileProblem::CannotRead;
        result.why = std::strerror(source.error());
        return result;
    }
    // Taken over before the Error test, so that a refused import carries the reader's error to the
    // caller.
    result.report = std::move(reader.report());
    if (found == ce::ContactsReader::Found::Error) {
        result.problem = ContactsFileProblem::Refused;
        return result;
    }
    // The reader's own count is kept and added to, while the list of contacts is replaced by the
    // one gathered here.
    result.report.cutTexts += cuts.cutTexts;
    result.report.cutContacts = std::move(cuts.cutContacts);
    // Both places can fail, and the sink is asked first: if it refuses bytes during ReadBack, the
    // aside has no error of its own. With neither set, the reason falls back to EIO.
    if (!writer.Finish())
        return CannotWrite<ContactsImport>(sink.error() ? sink.error() : aside.error());
    if (!pending->Commit()) return CannotWrite<ContactsImport>(errno);
    // Filled in after the commit, so a failed import reports 0 contacts written.
    result.deviceCount = writer.deviceCount();
    result.simCount = writer.simCount();
    return result;
}

}  // namespace

ContactsExport ExportContacts(const std::filesystem::path& backup, ContactsFormat format,
                              ce::Sections sections, const std::filesystem::path& target) {
    LocalFile file = LocalFile::OpenForReading(backup);
    if (!file.valid()) return NotOpened<ContactsExport>(errno);
    // Tested on the open descriptor, before a temporary file is made, so a refusal leaves nothing
    // to clean up.
    if (SameFile(file.get(), target)) {
        ContactsExport result;
        result.problem = ContactsFileProblem::SameFile;
        return result;
    }
    std::optional<PendingFile> pending = PendingFile::CreateBeside(target);
    if (!pending) return CannotWrite<ContactsExport>(errno);
    DescriptorSink sink(pending->file().get());
    // The 0 stands in until the sink has run; its errno is known only afterwards and is put into
    // `why` below.
    ContactsExport result = ExportFrom(file.get(), format, sections, sink, 0);
    if (result.problem == ContactsFileProblem::CannotWrite)
        result.why = std::strerror(sink.error());
    // Commit runs for a whole export alone. After any other problem the temporary file goes with
    // `pending`, and the result already says why.
    if (result.problem == ContactsFileProblem::None && !pending->Commit())
        return CannotWrite<ContactsExport>(errno);
    return result;
}

// With no target path there is nothing to compare or rename, so bytes go straight to `out`. The
// checks of the whole backup still come before the first record is written.
ContactsExport ExportContactsTo(const std::filesystem::path& backup, ContactsFormat format,
                                ce::Sections sections, bf::ByteSink& out) {
    LocalFile file = LocalFile::OpenForReading(backup);
    if (!file.valid()) return NotOpened<ContactsExport>(errno);
    return ExportFrom(file.get(), format, sections, out, 0);
}

ContactsImport ImportContacts(const std::filesystem::path& source,
                              const std::filesystem::path& target, bool allOnSim,
                              std::string_view charset) {
    LocalFile file = LocalFile::OpenForReading(source);
    if (!file.valid()) return NotOpened<ContactsImport>(errno);
    // Only the file name goes along, without its folders, as the name the reader gets for this
    // input.
    return ImportFrom(file.get(), source.filename().string(), target, allOnSim, charset);
}

ContactsImport ImportContactsFrom(int in, const std::filesystem::path& target, bool allOnSim,
                                  std::string_view charset) {
    // A descriptor has no file name, so the reader gets an empty one. `in` stays open for the
    // caller.
    return ImportFrom(in, {}, target, allOnSim, charset);
}

std::string ContactsAtTheLimit(const std::filesystem::path& backup) {
    LocalFile file = LocalFile::OpenForReading(backup);
    if (!file.valid()) return {};
    DescriptorSource source(file.get());
    ce::BackupBookReader reader(source);
    ce::ImportReport full;
    for (auto found = reader.Next(); found != ce::BackupBookReader::Found::End;
         found = reader.Next()) {
        if (found == ce::BackupBookReader::Found::Device) {
            if (const std::size_t count = ce::TextsAtTheLimit(reader.device()))
                full.NoteCut(ce::ReportName(reader.device()), count);
        } else if (const std::size_t count = ce::TextsAtTheLimit(reader.sim())) {
            // What is neither End nor Device is a SIM entry, so both kinds end up in one list in
            // file order.
            full.NoteCut(ce::ReportName(reader.sim()), count);
        }
    }
    // A list from a file read only in part would look complete, so a read error gives the empty
    // string instead.
    return source.error() != 0 ? std::string() : full.CutList();
}

// `why` may be null when the caller does not want the reason. Each failing return drops `pending`,
// and the temporary file with it.
bool ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                 std::string* why) {
    std::optional<PendingFile> pending = PendingFile::CreateBeside(target);
    if (!pending) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    if (!pending->file().WriteAll(bytes)) {
        // A failed write is told by the file's own LastError; the create and commit steps report
        // through errno, which has to be read before another call changes it.
        if (why) *why = std::strerror(pending->file().LastError());
        return false;
    }
    if (!pending->Commit()) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kelvo::files

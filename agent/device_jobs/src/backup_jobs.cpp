#include "kelvo/agent/backup_jobs.h"

#include "kelvo/agent/device_file.h"

namespace kelvo::agent {
namespace {

using backupfile::BackupFileWriter;
using backupfile::Section;

// A file whose bytes could not all be written would be fetched as a good
// backup; it is removed instead, as when it could not be made at all.
void CloseBackupFile(Device& device, BackupFileWriter& writer, handheld::File& file) {
    device.cutTexts = writer.cutTexts();
    const bool written = writer.Finish();
    file.Close();
    if (written) return;
    device.files.DeleteFile(base::kBackupFilePath);
    device.NoteFailure(base::JobResult::FileNotWritten);
}

void PrepareForRead(PhonebookEntry& entry) {
    entry = PhonebookEntry{};
    entry.addressType = 2;
    entry.numberingPlan = 4;
}

}  // namespace

std::uint32_t WriteDeviceSection(ContactCollection& contacts, std::uint32_t count,
                                 BackupFileWriter& file, Progress& progress) {
    file.BeginSection(Section::Device, count);
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; i <= count; ++i) {
        const std::unique_ptr<backupfile::ContactItem> item = contacts.Item(i);
        if (!item) continue;
        backupfile::WriteDeviceContactRecord(*item, file);
        ++written;
        progress.Advance();
    }
    return written;
}

std::uint32_t WriteSimSection(SimPhonebook& sim, const PhonebookStatus& status,
                              BackupFileWriter& file, Progress& progress) {
    file.BeginSection(Section::Sim, status.used);
    PhonebookEntry entry;
    std::uint32_t written = 0;
    for (std::uint32_t place = 1; written < status.used && place <= status.places; ++place) {
        PrepareForRead(entry);
        if (!sim.ReadEntry(place, entry)) continue;
        backupfile::WriteSimEntryRecord(
            {entry.addressType, entry.numberingPlan, entry.text, entry.address}, file);
        ++written;
        progress.Advance();
    }
    return written;
}

std::uint32_t BackupDeviceContacts(Device& device, StatusKey& key, bool replaceOldFile) {
    if (replaceOldFile) device.files.DeleteFile(base::kBackupFilePath);

    const std::unique_ptr<ContactCollection> contacts =
        device.stores.OpenContacts(StoreUse::Backup);
    const std::optional<std::uint32_t> count = contacts ? contacts->Count() : std::nullopt;
    if (!count) {
        device.NoteFailure(base::JobResult::ContactStoreNotOpened);
        return 0;
    }

    BeginProgress(key, base::kBackupFlag, *count);

    std::optional<handheld::File> file =
        OpenWithRetry(device, base::kBackupFilePath, OpenMode::CreateAlways);
    if (!file) {
        device.NoteFailure(base::JobResult::FileNotOpened);
        return 0;
    }
    DeviceFileSink sink(*file);
    BackupFileWriter writer(sink);
    writer.WriteLeadingTotal(*count);
    Progress progress(key);
    const std::uint32_t written = WriteDeviceSection(*contacts, *count, writer, progress);
    CloseBackupFile(device, writer, *file);
    return written;
}

void BackupSimContacts(Device& device, StatusKey& key, bool replaceOldFile) {
    if (replaceOldFile) device.files.DeleteFile(base::kBackupFilePath);

    std::optional<handheld::File> file =
        OpenWithRetry(device, base::kBackupFilePath, OpenMode::CreateAlways);
    if (!file) {
        device.NoteFailure(base::JobResult::FileNotOpened);
        return;
    }
    // Declared after the file: the SIM Manager is deinitialised before the
    // file is closed on every way out.
    std::unique_ptr<SimPhonebook> sim = device.stores.InitialiseSim();
    const std::optional<PhonebookStatus> status = sim ? sim->Status() : std::nullopt;
    if (!status) {
        device.NoteFailure(base::JobResult::SimNotOpened);
        return;
    }

    BeginProgress(key, base::kBackupFlag, status->used);

    DeviceFileSink sink(*file);
    BackupFileWriter writer(sink);
    writer.WriteLeadingTotal(status->used);
    Progress progress(key);
    WriteSimSection(*sim, *status, writer, progress);
    device.cutTexts = writer.cutTexts();
    const bool written = writer.Finish();
    sim.reset();
    file->Close();
    if (written) return;
    device.files.DeleteFile(base::kBackupFilePath);
    device.NoteFailure(base::JobResult::FileNotWritten);
}

std::uint32_t BackupAllContacts(Device& device, StatusKey& key) {
    device.files.DeleteFile(base::kBackupFilePath);

    std::unique_ptr<ContactCollection> contacts = device.stores.OpenContacts(StoreUse::Backup);
    const std::optional<std::uint32_t> counted = contacts ? contacts->Count() : std::nullopt;
    if (!counted) contacts.reset();
    const std::uint32_t deviceCount = counted.value_or(0);

    std::unique_ptr<SimPhonebook> sim = device.stores.InitialiseSim();
    const std::optional<PhonebookStatus> simStatus = sim ? sim->Status() : std::nullopt;
    if (!simStatus) sim.reset();

    // A SIM that cannot be read is the one part a combined backup may go
    // without (the user was warned before it started); the contact store is
    // not.
    if (!contacts) device.NoteFailure(base::JobResult::ContactStoreNotOpened);
    if (!contacts && !sim) return 0;

    const std::uint32_t total = deviceCount + (simStatus ? simStatus->used : 0);
    BeginProgress(key, base::kBackupFlag, total);

    std::optional<handheld::File> file =
        OpenWithRetry(device, base::kBackupFilePath, OpenMode::CreateAlways);
    if (!file) {
        device.NoteFailure(base::JobResult::FileNotOpened);
        // Given back in the order the sections would have used them, not in
        // the reverse of their declaration.
        contacts.reset();
        sim.reset();
        return 0;
    }
    DeviceFileSink sink(*file);
    BackupFileWriter writer(sink);
    writer.WriteLeadingTotal(total);
    Progress progress(key);

    std::uint32_t deviceWritten = 0;
    if (contacts) {
        deviceWritten = WriteDeviceSection(*contacts, deviceCount, writer, progress);
        contacts.reset();
    }
    if (sim) {
        WriteSimSection(*sim, *simStatus, writer, progress);
        sim.reset();
    }
    CloseBackupFile(device, writer, *file);
    return deviceWritten;
}

}  // namespace kelvo::agent
